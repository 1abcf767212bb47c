// SPDX-License-Identifier: GPL-3.0-or-later
// Its own program, as it replaces operator new for every test in it.
#include "NameReference.h"
#include "collection/NameIndex.h"
#include "support/FailingAllocations.h"

#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <string>

namespace dovra {
namespace {

CapFields cap(const std::string& name, const char* country) {
    CapFields fields;
    fields.name = name;
    fields.country = country;
    return fields;
}

// Wherever memory runs out in a change, the index never answers wrongly: it is right, or stale
// and silent; and the next change brings it back.
TEST(NameIndexMemory, ALackOfMemoryNeverGivesWrongAnswers) {
    using Change = std::function<void(CapCollection&)>;
    const Change changes[] = {
        [](CapCollection& c) {
            CapCollection::Detached record = c.makeDetached(cap("Bitburger Neu", "Belgien"));
            c.attachAt(1, record);
        },
        [](CapCollection& c) { c.assign(2, cap("Bitbuger Spezial", "Deutschland")); },
        [](CapCollection& c) { c.removeAt(0); },
    };
    const char* const typed[] = {"Bitburger", "Pils Bitb", "Spezial"};
    int stale = 0;
    for (std::size_t which = 0; which < std::size(changes); ++which) {
        for (long after = 0; after < 40; ++after) {
            SCOPED_TRACE("change " + std::to_string(which) + ", allocation " +
                         std::to_string(after));
            CapCollection collection;
            for (int i = 0; i < 200; ++i) {
                collection.insertForBuilding(i).assign(
                    cap("Bitburger Pils " + std::to_string(i % 30), i % 3 ? "Deutschland" : "USA"));
            }
            NameIndex index(collection);
            collection.subscribe(&index);
            try {
                test::failAllocationAfter(after);
                changes[which](collection);
            } catch (const std::bad_alloc&) {
                // The collection itself had no room: nothing changed.
            }
            test::failAllocationAfter(-1);
            stale += index.stale() ? 1 : 0;
            for (const char* name : typed) {
                EXPECT_EQ(index.similar(name, "USA"),
                          index.stale() ? std::vector<NameIndex::Similar>{}
                                        : reference::similarNames(collection, name, "USA"));
            }
            collection.assign(5, cap("Kloster Pils", "USA"));
            EXPECT_FALSE(index.stale());
            for (const char* name : typed) {
                EXPECT_EQ(index.similar(name, "USA"),
                          reference::similarNames(collection, name, "USA"));
            }
            collection.unsubscribe(&index);
        }
    }
    EXPECT_GE(stale, 10); // most countdowns hit the index rather than the collection
}

} // namespace
} // namespace dovra
