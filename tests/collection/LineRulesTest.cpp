// SPDX-License-Identifier: GPL-3.0-or-later
// The reading rules of lines, for the program's scanner and for the plain splitter that tests
// and fuzzers check it against alike.
#include "collection/RecordLineScanner.h"
#include "reference/LineSplitter.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace dovra {
namespace {

using namespace std::string_literals;

// The scanner seen as a splitter of lines only.
class ScannedLines {
public:
    // Passes the scanner off as a line splitter by dropping the parsed RecordLine, so the same
    // templates can run it and reference::LineSplitter against identical expectations.
    template <class OnLine> void feed(std::string_view block, OnLine&& onLine) {
        scanner_.feed(block, [&](std::string_view line, const RecordLine&) { onLine(line); });
    }
    template <class OnLine> void finish(OnLine&& onLine) {
        scanner_.finish([&](std::string_view line, const RecordLine&) { onLine(line); });
    }
    std::uint64_t consumed() const { return scanner_.consumed(); }

private:
    RecordLineScanner scanner_;
};

struct Line {
    std::string text;
    // Taken inside the callback, so it shows how far the splitter had read when the line was
    // reported, including the break that ended it.
    std::uint64_t consumed; // consumed() while the line is reported

    // The defaulted comparison checks both the text and the progress.
    bool operator==(const Line&) const = default;
};

// googletest finds this through argument-dependent lookup and prints failing lines as
// text@consumed.
void PrintTo(const Line& line, std::ostream* os) {
    *os << testing::PrintToString(line.text) << "@" << line.consumed;
}

// Feeds the bytes in blocks of the given size, with an empty block after each one, as a read
// at the end of a file may give.
template <class Splitter>
std::vector<Line> splitInBlocks(const std::string& bytes, std::size_t blockSize) {
    std::vector<Line> lines;
    Splitter splitter;
    auto onLine = [&](std::string_view line) {
        lines.push_back({std::string(line), splitter.consumed()});
    };
    for (std::size_t at = 0; at < bytes.size(); at += blockSize) {
        splitter.feed(std::string_view(bytes).substr(at, blockSize), onLine);
        // An empty block must neither end a line nor report anything.
        splitter.feed(std::string_view(), onLine);
    }
    // finish reports a last line that has no break after it.
    splitter.finish(onLine);
    return lines;
}

struct SplitCase {
    const char* what;
    std::string bytes;
    std::vector<Line> lines;
};

template <class Splitter> void expectReadingRulesInBlocksOfEverySize() {
    const SplitCase cases[] = {
        {"an empty file gives no line", "", {}},
        {"the end of the file ends the last line", "AB", {{"AB", 2}}},
        {"CR LF is one break; a final break gives no extra line",
         "AB\r\nC\r\n",
         {{"AB", 4}, {"C", 7}}},
        {"LF alone ends a line", "AB\nC", {{"AB", 3}, {"C", 4}}},
        {"CR alone ends a line", "AB\rC\r", {{"AB", 3}, {"C", 5}}},
        {"CR LF alone is one empty line", "\r\n", {{"", 2}}},
        {"a lone CR is one empty line", "\r", {{"", 1}}},
        {"a CR as the last byte ends the last line", "A\r", {{"A", 2}}},
        {"a NUL after the last break is an empty line", "A\r\n\0"s, {{"A", 3}, {"", 4}}},
        {"LF CR is two breaks at the end", "A\n\r", {{"A", 2}, {"", 3}}},
        {"LF CR is two breaks in the middle", "A\n\rB", {{"A", 2}, {"", 3}, {"B", 4}}},
        {"CR CR LF is two breaks", "A\r\r\nB", {{"A", 2}, {"", 4}, {"B", 5}}},
        {"empty lines in the middle",
         "A\n\nB\r\n\r\nC",
         {{"A", 2}, {"", 3}, {"B", 6}, {"", 8}, {"C", 9}}},
        {"a NUL ends a line and belongs to none", "A\0B"s, {{"A", 2}, {"B", 3}}},
        {"a NUL alone is one empty line", "\0"s, {{"", 1}}},
        {"two NULs are two empty lines", "\0\0"s, {{"", 1}, {"", 2}}},
        {"NUL LF is two breaks", "A\0\nB"s, {{"A", 2}, {"", 3}, {"B", 4}}},
        {"CR NUL is two breaks", "A\r\0B"s, {{"A", 2}, {"", 3}, {"B", 4}}},
        {"every other byte belongs to the line",
         "1;\tx\xE4\x80\x7F\x0B\x0C \"q\";\xFF\n",
         {{"1;\tx\xE4\x80\x7F\x0B\x0C \"q\";\xFF", 16}}},
    };
    for (const SplitCase& c : cases) {
        // Going from 1 to size + 1 covers every split point, including a single block that holds
        // all bytes. In "AB\r\nC\r\n" with blocks of 1, AB must still be reported at 4, not 3, so
        // the splitter holds a line back after a CR until it sees whether an LF follows.
        for (std::size_t blockSize = 1; blockSize <= c.bytes.size() + 1; ++blockSize) {
            SCOPED_TRACE(testing::Message() << c.what << ", blocks of " << blockSize);
            const std::vector<Line> lines = splitInBlocks<Splitter>(c.bytes, blockSize);
            EXPECT_EQ(lines, c.lines);
            if (!lines.empty()) {
                // The last line is reported with every byte consumed, so progress reaches the file
                // size.
                EXPECT_EQ(lines.back().consumed, c.bytes.size()) << "progress ends below 100%";
            }
        }
    }
}

// The scanner looks at eight or 64 bytes at a time: a break is found at every place of a word,
// also next to low bytes that are no break.
template <class Splitter> void expectBreaksAtEveryPlaceOfAWord() {
    // The first filler spans five eight-byte words. The second mixes tab, other control bytes,
    // 0x7F and high bytes, none of which may count as a break.
    const std::string fillers[] = {std::string(40, 'k'),
                                   "ab\tcd\x01"
                                   "efg\x0Bhij\x0Ckl\x0Emnop\x7Fqrstuv\x80\xFFwx\x8Dyz!"};
    for (const std::string& filler : fillers) {
        for (const std::string& brk : {"\r"s, "\n"s, "\r\n"s, "\0"s}) {
            for (std::size_t at = 0; at <= filler.size(); ++at) {
                const std::string bytes = filler.substr(0, at) + brk + filler.substr(at);
                // The first line's progress includes its break, so a CR LF break counts 2. When
                // the break is the last byte, no second line follows.
                std::vector<Line> expected{{filler.substr(0, at), at + brk.size()}};
                if (at < filler.size()) {
                    expected.push_back({filler.substr(at), bytes.size()});
                }
                for (const std::size_t blockSize : {std::size_t{3}, std::size_t{8}, bytes.size()}) {
                    ASSERT_EQ(splitInBlocks<Splitter>(bytes, blockSize), expected)
                        << testing::PrintToString(bytes) << " in blocks of " << blockSize;
                }
            }
        }
    }
}

template <class Splitter> void expectLinesLongerThanManyBlocks() {
    std::string longLine(300'000, 'x');
    for (std::size_t i = 0; i < longLine.size(); i += 997) {
        longLine[i] = ';';
    }
    // The third line ends with a lone CR, so its progress is 3 + 2 * 300000 + 2 + 1, the third
    // number below. With blocks of 4096, each long line spans about 74 blocks, while a block of 1
    // MiB holds the whole input.
    const std::string bytes = "A\r\n" + longLine + "\r\n" + longLine + "\rB";
    const std::vector<Line> expected = {
        {"A", 3},
        {longLine, 3 + longLine.size() + 2},
        {longLine, 3 + 2 * longLine.size() + 3},
        {"B", bytes.size()},
    };
    for (std::size_t blockSize : {4096u, 65536u, 1u << 20}) {
        SCOPED_TRACE(blockSize);
        EXPECT_EQ(splitInBlocks<Splitter>(bytes, blockSize), expected);
    }
}

TEST(LineSplitter, ReadingRulesInBlocksOfEverySize) {
    expectReadingRulesInBlocksOfEverySize<reference::LineSplitter>();
}
TEST(LineSplitter, BreaksAtEveryPlaceOfAWord) {
    expectBreaksAtEveryPlaceOfAWord<reference::LineSplitter>();
}
TEST(LineSplitter, LinesLongerThanManyBlocks) {
    expectLinesLongerThanManyBlocks<reference::LineSplitter>();
}

TEST(RecordLineScanner, ReadingRulesInBlocksOfEverySize) {
    expectReadingRulesInBlocksOfEverySize<ScannedLines>();
}
TEST(RecordLineScanner, BreaksAtEveryPlaceOfAWord) {
    expectBreaksAtEveryPlaceOfAWord<ScannedLines>();
}
TEST(RecordLineScanner, LinesLongerThanManyBlocks) {
    expectLinesLongerThanManyBlocks<ScannedLines>();
}

} // namespace
} // namespace dovra
