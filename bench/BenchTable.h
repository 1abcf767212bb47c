// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace dovra::bench {

// Of the values that are not negative (a negative one stands for a run that failed); -1 if none.
double median(std::vector<double> values);

// What an operation is measured against: a figure of the same unit measured in the same run
// (e.g. "memchr line count", 14.8) or a fixed one (empty `what`), and the largest ratio to it
// that meets the target.
struct Limit {
    std::string what;
    double value = 0;
    double maxRatio = 1;
};

enum class Unit { Milliseconds, Megabytes, Bytes };

// The table the benchmark prints: per operation the median of its runs, its ratio to its limit,
// whether that meets the target, and the peak resident memory of the process that did it.
class Table {
public:
    // Runs with a negative figure failed and do not count; with none left, `failure` is shown.
    void add(const std::string& operation, int records, const std::vector<double>& runs, Unit unit,
             const Limit& limit, double peakMegabytes, const std::string& failure = "failed");
    // An operation without a figure, such as a picture the program refuses to show.
    void addWithout(const std::string& operation, int records, const std::string& why,
                    const Limit& limit, Unit unit);
    void print(int runs) const;

private:
    struct Row {
        std::string operation;
        int records;
        std::string value;
        std::string limit;
        std::string ratio;
        std::string target;
        std::string met;
        std::string peak;
    };
    std::vector<Row> rows_;
};

} // namespace dovra::bench
