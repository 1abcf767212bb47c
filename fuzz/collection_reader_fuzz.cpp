// SPDX-License-Identifier: GPL-3.0-or-later
// The collection file reader: cutting a file into blocks of any size gives the same lines, the
// one-pass scan of lines and fields gives what splitting the lines and then their fields gives,
// and reading the lines, writing the records and reading them again gives the same records.
#include "collection/CapCollection.h"
#include "collection/RecordLineScanner.h"
#include "reference/LineSplitter.h"
#include "reference/RecordLines.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Split {
    std::vector<std::string> lines;
    std::vector<std::uint64_t> consumed;

    bool operator==(const Split&) const = default;
};

// Feeds the file in blocks whose sizes come from `sizes` in turn, each 1 to `largest` bytes;
// no sizes stand for one block of everything.
template <class Feed>
void inBlocks(std::string_view file, std::string_view sizes, std::size_t largest, Feed&& feed) {
    std::size_t at = 0;
    std::size_t turn = 0;
    while (at < file.size()) {
        std::size_t size = file.size() - at;
        if (!sizes.empty()) {
            size = std::min<std::size_t>(
                size, 1 + static_cast<unsigned char>(sizes[turn++ % sizes.size()]) % largest);
        }
        feed(file.substr(at, size));
        at += size;
    }
}

Split split(std::string_view file, std::string_view sizes) {
    Split out;
    dovra::reference::LineSplitter splitter;
    const auto take = [&](std::string_view line) {
        out.lines.emplace_back(line);
        out.consumed.push_back(splitter.consumed());
    };
    inBlocks(file, sizes, 17, [&](std::string_view block) { splitter.feed(block, take); });
    splitter.finish(take);
    if (splitter.consumed() != file.size()) {
        std::abort(); // the end of the file ends the last line
    }
    return out;
}

// Field by field, so that a change of the record's layout shows here.
bool sameFields(const dovra::CapFields& a, const dovra::CapFields& b) {
    return a.setNumber == b.setNumber && a.capNumber == b.capNumber &&
           a.totalNumber == b.totalNumber && a.name == b.name && a.foundDate == b.foundDate &&
           a.country == b.country && a.damage == b.damage && a.imagePath == b.imagePath;
}

std::vector<dovra::CapFields> records(const std::vector<std::string>& lines) {
    std::vector<dovra::CapFields> out(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        dovra::reference::readRecordLine(lines[i], out[i]);
    }
    return out;
}

// The scanner's lines as records, fed in blocks of up to 97 bytes from `sizes`.
Split scan(std::string_view file, std::string_view sizes, std::vector<dovra::CapFields>& fields) {
    Split out;
    dovra::RecordLineScanner scanner;
    const auto take = [&](std::string_view line, const dovra::RecordLine& found) {
        out.lines.emplace_back(line);
        out.consumed.push_back(scanner.consumed());
        fields.push_back(dovra::reference::capFieldsOf(found));
    };
    inBlocks(file, sizes, 97, [&](std::string_view block) { scanner.feed(block, take); });
    scanner.finish(take);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first bytes choose the block sizes, the rest is the file.
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t chooser = std::min<std::size_t>(size, 4);
    const std::string_view sizes = input.substr(0, chooser);
    const std::string_view file = input.substr(chooser);

    const Split whole = split(file, {});
    if (split(file, sizes) != whole || split(file, "\x00") != whole) {
        std::abort();
    }
    const std::vector<dovra::CapFields> read = records(whole.lines);
    for (const std::string_view sizesOfScan : {sizes, std::string_view()}) {
        std::vector<dovra::CapFields> scanned;
        if (scan(file, sizesOfScan, scanned) != whole ||
            !std::equal(scanned.begin(), scanned.end(), read.begin(), read.end(), sameFields)) {
            std::abort();
        }
    }
    // The collection's own store must hold exactly what a plain record holds, line for line.
    dovra::CapCollection stored;
    for (const std::string& line : whole.lines) {
        dovra::reference::readRecordLine(line, stored.insertForBuilding(stored.count()));
    }
    for (std::size_t i = 0; i < read.size(); ++i) {
        if (!sameFields(stored.recordAt(static_cast<std::int32_t>(i))->fields(), read[i])) {
            std::abort();
        }
    }
    std::string written;
    for (const dovra::CapFields& record : read) {
        dovra::reference::appendRecordLine(record, written);
    }
    const Split again = split(written, sizes);
    if (again.lines.size() != read.size()) {
        std::abort();
    }
    const std::vector<dovra::CapFields> reread = records(again.lines);
    for (std::size_t i = 0; i < read.size(); ++i) {
        if (!sameFields(read[i], reread[i])) {
            std::abort();
        }
    }
    return 0;
}
