// SPDX-License-Identifier: GPL-3.0-or-later
// The trade list reader: cutting a file into blocks of any size reads the same list or refuses
// it for the same reason, a refused file leaves no line behind, a list written back as the
// program's CSV export reads as the same list, and every cap of a list is found in a collection
// made of that list.
#include "collection/CapCollection.h"
#include "collection/CollectionOverview.h"
#include "collection/CsvLineCodec.h"
#include "collection/TradeComparison.h"
#include "collection/TradeList.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Lines = std::vector<std::pair<std::string, std::string>>;

Lines linesOf(const dovra::TradeList& list) {
    Lines lines;
    for (std::size_t i = 0; i < list.size(); ++i) {
        lines.emplace_back(list.name(i), list.country(i));
    }
    return lines;
}

// Fed in blocks whose sizes come from `sizes` in turn, each 1 to 64 bytes.
dovra::TradeListRead inBlocks(std::string_view file, std::string_view sizes) {
    dovra::TradeListReader reader;
    std::size_t turn = 0;
    for (std::size_t at = 0; at < file.size();) {
        const std::size_t size = std::min<std::size_t>(
            file.size() - at, 1 + static_cast<unsigned char>(sizes[turn++ % sizes.size()]) % 64);
        if (!reader.feed(file.substr(at, size))) {
            break;
        }
        at += size;
    }
    return reader.finish();
}

std::string asExport(const dovra::TradeList& list) {
    std::string file(dovra::csvTableStart());
    for (std::size_t i = 0; i < list.size(); ++i) {
        dovra::RecordLine line;
        line.texts[dovra::TextField::Name] = list.name(i);
        line.texts[dovra::TextField::Country] = list.country(i);
        const std::size_t at = file.size();
        file.resize(at + dovra::longestCsvLine(line));
        file.resize(
            static_cast<std::size_t>(dovra::putCsvLine(line, file.data() + at) - file.data()));
    }
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first bytes choose the block sizes, the rest is the file.
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t chooser = std::min<std::size_t>(size, 4);
    const std::string_view sizes = chooser > 0 ? input.substr(0, chooser) : "\x07";
    const std::string_view file = input.substr(chooser);

    const dovra::TradeListRead whole = dovra::readTradeList(file);
    const dovra::TradeListRead pieces = inBlocks(file, sizes);
    if (pieces.problem != whole.problem || pieces.line != whole.line ||
        linesOf(pieces.list) != linesOf(whole.list)) {
        std::abort();
    }
    if (whole.problem != dovra::TradeListProblem::None) {
        if (!whole.list.empty()) {
            std::abort();
        }
        return 0;
    }

    // NULs are left out of the export as spreadsheets drop them; none can be in a list.
    const Lines lines = linesOf(whole.list);
    const dovra::TradeListRead again = dovra::readTradeList(asExport(whole.list));
    if (again.problem != dovra::TradeListProblem::None || linesOf(again.list) != lines) {
        std::abort();
    }

    dovra::CapCollection mine;
    for (const auto& [name, country] : lines) {
        dovra::CapRecord& record = mine.insertForBuilding(mine.count());
        record.setName(name);
        record.setCountry(country);
    }
    const dovra::DoublesList doubles = dovra::CollectionOverview(mine).doubles();
    const dovra::TradeComparison comparison = dovra::compareTradeList(whole.list, mine, doubles);
    if (!comparison.missing.empty()) {
        std::abort(); // I hold every cap they have
    }
    // They hold mine too, but for doubles with nothing to fold, which no line can name.
    std::string key;
    for (const std::size_t group : comparison.doublesTheyLack) {
        const dovra::CapRecord* first = mine.recordAt(doubles.first(group));
        dovra::writeTradeKey(first->name(), first->country(), key);
        if (key != "|") {
            std::abort();
        }
    }
    return 0;
}
