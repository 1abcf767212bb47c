// SPDX-License-Identifier: GPL-3.0-or-later
#include "collection/RecordLineScanner.h"

#include "reference/LineSplitter.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace dovra {
namespace {

using reference::LineSplitter;

using namespace std::string_literals;

// What a line gives, with the texts copied out and whether each is missing from the line.
struct ScannedLine {
    std::string line;
    std::int32_t numbers[3];
    std::string texts[5];
    bool missing[5];
    std::uint64_t consumed;

    bool operator==(const ScannedLine&) const = default;
};

void PrintTo(const ScannedLine& line, std::ostream* os) {
    *os << testing::PrintToString(line.line) << "@" << line.consumed;
}

ScannedLine scanned(std::string_view line, const RecordLine& fields, std::uint64_t consumed) {
    ScannedLine out{std::string(line),
                    {fields.setNumber, fields.capNumber, fields.totalNumber},
                    {},
                    {},
                    consumed};
    for (const TextField field : textFields) {
        const auto k = static_cast<std::size_t>(field);
        out.texts[k] = std::string(fields.texts[field]);
        out.missing[k] = fields.texts[field].data() == nullptr;
    }
    return out;
}

// The plain way: the lines by the line splitter, each split on its own.
std::vector<ScannedLine> plainWay(const std::string& bytes) {
    std::vector<ScannedLine> lines;
    LineSplitter splitter;
    const auto onLine = [&](std::string_view line) {
        lines.push_back(scanned(line, splitRecordLine(line), splitter.consumed()));
    };
    splitter.feed(bytes, onLine);
    splitter.finish(onLine);
    return lines;
}

// The scanner, fed in blocks cut at the given places, each followed by an empty block as a
// read at the end of a file may give.
std::vector<ScannedLine> scannerWay(const std::string& bytes,
                                    const std::vector<std::size_t>& cuts) {
    std::vector<ScannedLine> lines;
    RecordLineScanner scanner;
    const auto onLine = [&](std::string_view line, const RecordLine& fields) {
        lines.push_back(scanned(line, fields, scanner.consumed()));
    };
    std::size_t from = 0;
    for (const std::size_t cut : cuts) {
        scanner.feed(std::string_view(bytes).substr(from, cut - from), onLine);
        scanner.feed(std::string_view(), onLine);
        from = cut;
    }
    scanner.feed(std::string_view(bytes).substr(from), onLine);
    scanner.finish(onLine);
    return lines;
}

// Bytes drawn mostly from the ones that matter: separators, every kind of break, digits, signs,
// blanks and high bytes, in lines short and long (past one 64-byte stretch).
std::string someBytes(std::mt19937& random, std::size_t longest) {
    const std::string alphabet = ";;;;\r\n\r\n\0"s + "0123456789+- \tAz\xE4\xFF";
    const auto length = std::uniform_int_distribution<std::size_t>(0, longest)(random);
    const int special = std::uniform_int_distribution<int>(0, 100)(random);
    std::string bytes(length, 'x');
    for (char& c : bytes) {
        if (std::uniform_int_distribution<int>(0, 99)(random) < special) {
            c = alphabet[std::uniform_int_distribution<std::size_t>(0,
                                                                    alphabet.size() - 1)(random)];
        }
    }
    return bytes;
}

TEST(RecordLineScanner, SameAsSplittingLinesThenFields) {
    std::mt19937 random(5);
    for (int round = 0; round < 3000; ++round) {
        const std::string bytes = someBytes(random, 400);
        const std::size_t length = bytes.size();
        std::vector<std::size_t> cuts;
        const int cutCount = std::uniform_int_distribution<int>(0, 6)(random);
        for (int i = 0; i < cutCount && length > 0; ++i) {
            cuts.push_back(std::uniform_int_distribution<std::size_t>(0, length)(random));
        }
        std::sort(cuts.begin(), cuts.end());
        SCOPED_TRACE(testing::PrintToString(bytes) + " cut at " + testing::PrintToString(cuts));
        ASSERT_EQ(scannerWay(bytes, cuts), plainWay(bytes));
    }
}

TEST(RecordLineScanner, BreaksAtEveryPlaceOfALongLine) {
    // A break right before, at and after each 64-byte boundary, with a CR LF cut between blocks.
    for (std::size_t at = 55; at < 140; ++at) {
        for (const std::string& brk : {"\r\n"s, "\r"s, "\n"s, "\0"s, "\n\r"s}) {
            std::string bytes = "1;2;3;" + std::string(at, 'n') + brk + "4;5;6;a;b;c;d;e;f;g";
            SCOPED_TRACE(testing::Message() << "break after " << at);
            const std::vector<ScannedLine> expected = plainWay(bytes);
            ASSERT_EQ(scannerWay(bytes, {}), expected);
            ASSERT_EQ(scannerWay(bytes, {6 + at + 1}), expected);
        }
    }
}

// Blocks of every size, each followed by an empty one, put every byte of a line at the end of a
// block once: a CR held over, a CR LF cut in two, a line that spans many blocks or that ends
// right at one.
TEST(RecordLineScanner, SameAsTheReferenceInBlocksOfEverySize) {
    std::vector<std::string> inputs = {
        "\r",
        "\r\n",
        "\n\r",
        "\0"s,
        "A\r\r\nB\n\n\rC\r\0\nD"s,
        ";;;;;;;;;;;;",
        "1;2;3;a;b;c;d;e;f;g\r\n4;5;6\r7;8",
        "-7;+8;x9;\xE4;\"q\";\t;;\xFF\r\n99999999999;-2147483649;2147483647;;\r",
        std::string(62, 'a') + "\r\n" + std::string(64, ';') + "\r" + std::string(65, 'b') + "\n" +
            std::string(63, '7') + ";1",
    };
    std::mt19937 random(23);
    for (int round = 0; round < 80; ++round) {
        inputs.push_back(someBytes(random, 150));
    }
    for (const std::string& bytes : inputs) {
        const std::vector<ScannedLine> expected = plainWay(bytes);
        for (std::size_t blockSize = 1; blockSize <= bytes.size() + 1; ++blockSize) {
            std::vector<std::size_t> cuts;
            for (std::size_t cut = blockSize; cut < bytes.size(); cut += blockSize) {
                cuts.push_back(cut);
            }
            ASSERT_EQ(scannerWay(bytes, cuts), expected)
                << testing::PrintToString(bytes) << " in blocks of " << blockSize;
        }
    }
}

} // namespace
} // namespace dovra
