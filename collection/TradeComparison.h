// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CapCollection.h"
#include "DoublesList.h"
#include "TradeList.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dovra {

// Two collectors' caps are the same when their names and their countries fold to the same
// letters (NameFolding.h) with blanks and punctuation taken out: "Bräu-Pils" on one list is
// "Braeu Pils" on the other. The words keep their order: a list copied from a cap's print keeps
// it too, and "Pils Export" and "Export Pils" may well be two caps.
//
// Writes into `key`, replacing what it held, the bytes two such caps share: the folded name, a
// "|", the folded country.
void writeTradeKey(std::string_view name, std::string_view country, std::string& key);

// What a partner's list and my collection make of a trade.
struct TradeComparison {
    // A cap of theirs that I lack: its first line on their list, and how many lines name it.
    struct Missing {
        std::uint32_t line = 0;
        std::uint32_t count = 0;
        bool operator==(const Missing&) const = default;
    };
    // Their caps that fold to nothing in my collection, one per cap, in the order of their list.
    // Lines with neither a name nor a country that folds to a letter are left out.
    std::vector<Missing> missing;
    // My groups of doubles whose cap is not on their list, as indexes into my doubles list, in
    // its order; a group with nothing to fold is among them, as no line of theirs can name it.
    std::vector<std::size_t> doublesTheyLack;
};

// One pass over my records against a table of their caps: a million records cost a fold and a
// lookup each, with one buffer for every key.
TradeComparison compareTradeList(const TradeList& theirs, const CapCollection& mine,
                                 const DoublesList& myDoubles);

} // namespace dovra
