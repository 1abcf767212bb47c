// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchTable.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace dovra::bench {

// The vector is taken by value so it can drop negatives and sort its own copy. For example, {3,
// -1, 1, 2} becomes {1, 2, 3}, n = 3 is odd, and the result is 2. {4, 1, 3, 2} gives (2 + 3) / 2 =
// 2.5.
double median(std::vector<double> values) {
    std::erase_if(values, [](double value) { return value < 0; });
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    if (n == 0) {
        return -1;
    }
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

namespace {

std::string format(const char* pattern, double value) {
    char text[64];
    // snprintf truncates to the 63 characters the buffer holds, and the pattern must take exactly
    // one double.
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string withUnit(double value, Unit unit) {
    switch (unit) {
    case Unit::Milliseconds:
        return format("%.1f ms", value);
    case Unit::Megabytes:
        return format("%.1f MB", value);
    case Unit::Bytes:
        break;
    }
    // Bytes leaves the switch and lands here, and so would any value outside the three
    // enumerators.
    return format("%.0f bytes", value);
}

std::string limitText(const Limit& limit, Unit unit) {
    const std::string figure = withUnit(limit.value, unit);
    // A fixed limit shows only its figure, such as "10000.0 ms". A named one is prefixed, such as
    // "memchr line count 14.8 ms".
    return limit.what.empty() ? figure : limit.what + " " + figure;
}

std::string targetText(const Limit& limit) {
    // %g drops trailing zeros, so a maxRatio of 1 prints as "≤ 1 ×".
    return format("≤ %g ×", limit.maxRatio);
}

} // namespace

void Table::add(const std::string& operation, int records, const std::vector<double>& runs,
                Unit unit, const Limit& limit, double peakMegabytes, const std::string& failure) {
    // Runs are filtered here as well as in median, because the difference in counts gives the
    // number of failed runs.
    std::vector<double> counted;
    std::copy_if(runs.begin(), runs.end(), std::back_inserter(counted),
                 [](double run) { return run >= 0; });
    if (counted.empty()) {
        addWithout(operation, records, failure, limit, unit);
        return;
    }
    const double value = median(counted);
    Row row{operation,
            records,
            withUnit(value, unit),
            limitText(limit, unit),
            "",
            targetText(limit),
            "",
            peakMegabytes >= 0 ? format("%.1f MB", peakMegabytes) : ""};
    // With runs {5, -1, 7}, the median of {5, 7} is 6, shown as "6.0 ms (1 runs failed)".
    if (counted.size() < runs.size()) {
        row.value += format(" (%g runs failed)", static_cast<double>(runs.size() - counted.size()));
    }
    // A limit of zero or less leaves ratio and met empty. With value 12000 against 10000, the
    // ratio is 1.20, which is over a maxRatio of 1, so met is "no".
    if (limit.value > 0) {
        const double ratio = value / limit.value;
        row.ratio = format("%.2f", ratio);
        row.met = ratio <= limit.maxRatio ? "yes" : "no";
    }
    std::string each;
    // Every run is listed, failed ones as -1.0. This progress line goes to stderr, so stdout
    // carries only the Markdown table that print writes.
    for (const double run : runs) {
        each += format(" %.1f", run);
    }
    std::fprintf(stderr, "  %-52s %9d %12s %8s  runs:%s\n", operation.c_str(), records,
                 row.value.c_str(), row.ratio.c_str(), each.c_str());
    rows_.push_back(row);
}

void Table::addWithout(const std::string& operation, int records, const std::string& why,
                       const Limit& limit, Unit unit) {
    // A row without a figure is always marked "no", with ratio and peak left empty.
    rows_.push_back(
        {operation, records, why, limitText(limit, unit), "", targetText(limit), "no", ""});
    std::fprintf(stderr, "  %-52s %9d %12s\n", operation.c_str(), records, why.c_str());
}

void Table::print(int runs) const {
    // The run count in the header is whatever the caller passes. The rows do not carry their own
    // counts.
    std::printf("| operation | N | median of %d runs | measured against | ratio | target | met | "
                "peak memory |\n",
                runs);
    std::printf("|---|---:|---:|---|---:|---|---|---:|\n");
    for (const Row& row : rows_) {
        std::printf("| %s | %d | %s | %s | %s | %s | %s | %s |\n", row.operation.c_str(),
                    row.records, row.value.c_str(), row.limit.c_str(), row.ratio.c_str(),
                    row.target.c_str(), row.met.c_str(), row.peak.c_str());
    }
}

} // namespace dovra::bench
