// SPDX-License-Identifier: GPL-3.0-or-later
// The similar-names index at a million caps: building it, answering each keystroke of some
// typed names, following single changes, and its memory. Run by hand:
//   name_index_bench [caps]
// Twice: on the generated collection, whose names repeat, and with a made-up word added to
// each name, so that nearly every name is its own and the vocabulary holds tens of thousands
// of words.

#include "bench/CollectionGenerator.h"
#include "collection/NameIndex.h"
#include "collection/Windows1252.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace dovra {
namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// What a collector types into the form, with the country chosen there; each is answered once
// per keystroke, from its first letter on.
struct Typed {
    const char* nameUtf8;
    const char* countryUtf8;
};
const Typed typedNames[] = {
    {"Bitburger Pils", ""},
    {"bitbruger pils", "Deutschland"},
    {"Würzburger Hofbräu Märzen", "Deutschland"},
    {"Wuerzburger Hofbraeu", ""},
    {"Pils Kulmbacher", ""},
    {"Kloster Andechs Doppelbock", "Deutschland"},
    {"Brasserie Saint-Remy Tripel", "Belgien"},
    {"Pivovar Zatec Lager", "Tschechien"},
    {"Löwenbräu Weißbier", "Österreich"},
    {"Harbour Brewing Stout", "Irland"},
};

void answerKeystrokes(const NameIndex& index) {
    std::vector<double> all;
    std::printf("  %-30s %9s %9s %8s\n", "typed, letter by letter", "median", "max", "answers");
    for (const Typed& typed : typedNames) {
        const std::string name = windows1252FromUtf8(typed.nameUtf8);
        const std::string country = windows1252FromUtf8(typed.countryUtf8);
        std::vector<double> times;
        std::size_t answers = 0;
        for (std::size_t length = 1; length <= name.size(); ++length) {
            const Clock::time_point start = Clock::now();
            answers = index.similar(name.substr(0, length), country).size();
            times.push_back(millisecondsSince(start));
        }
        all.insert(all.end(), times.begin(), times.end());
        std::printf("  %-30s %6.2f ms %6.2f ms %8zu\n", typed.nameUtf8, median(times),
                    *std::max_element(times.begin(), times.end()), answers);
    }
    std::printf("  %-30s %6.2f ms %6.2f ms\n", "every keystroke", median(all),
                *std::max_element(all.begin(), all.end()));
}

void followChanges(CapCollection& collection, NameIndex& index) {
    collection.subscribe(&index);
    std::vector<double> inserts;
    std::vector<double> changes;
    std::vector<double> removes;
    for (int i = 0; i < 20; ++i) {
        const std::int32_t middle = collection.count() / 2 + i;
        CapCollection::Detached record = collection.makeDetached(
            CapFields{.name = "Neue Brauerei " + std::to_string(i), .country = "Deutschland"});
        Clock::time_point start = Clock::now();
        collection.attachAt(middle, record);
        inserts.push_back(millisecondsSince(start));
        start = Clock::now();
        collection.assign(middle, CapFields{.name = "Bitburger Pils", .country = "Belgien"});
        changes.push_back(millisecondsSince(start));
        start = Clock::now();
        collection.removeAt(middle);
        removes.push_back(millisecondsSince(start));
    }
    collection.unsubscribe(&index);
    std::printf("  insert in the middle %.2f ms, change %.3f ms, remove %.2f ms (medians, with "
                "the collection's own work)\n",
                median(inserts), median(changes), median(removes));
}

void measure(const char* what, CapCollection& collection) {
    std::printf("%s: %d caps\n", what, collection.count());
    const double residentBefore = residentMegabytes();
    Clock::time_point start = Clock::now();
    NameIndex index(collection);
    const double firstBuild = millisecondsSince(start);
    const double residentAfter = residentMegabytes();
    std::vector<double> builds;
    for (int i = 0; i < 3; ++i) {
        start = Clock::now();
        index.rebuild();
        builds.push_back(millisecondsSince(start));
    }
    std::printf("  build %.0f ms first, %.0f ms median of 3 rebuilds\n", firstBuild,
                median(builds));
    std::printf("  memory %.1f MB counted, resident grew by %.1f MB\n",
                static_cast<double>(index.memoryBytes()) / (1024.0 * 1024.0),
                residentAfter - residentBefore);
    answerKeystrokes(index);
    followChanges(collection, index);
}

// Two to four made-up syllables, so that the words are many and still look like words.
std::string madeUpWord(std::uint64_t& state) {
    static const char* const syllables[] = {"ka",  "ber", "lin", "sto",  "mar", "ten",
                                            "ru",  "hof", "wei", "gen",  "dor", "pil",
                                            "bit", "sa",  "ner", "quel", "zan", "tro"};
    state = state * 6364136223846793005u + 1442695040888963407u;
    std::uint64_t bits = state >> 20;
    const int count = 2 + static_cast<int>(bits % 3);
    std::string word;
    for (int i = 0; i < count; ++i) {
        bits /= 3 + static_cast<std::uint64_t>(i);
        word += syllables[bits % std::size(syllables)];
    }
    word[0] = static_cast<char>(word[0] - 'a' + 'A');
    return word;
}

} // namespace
} // namespace dovra

int main(int argc, char** argv) {
    using namespace dovra;
    const std::int32_t caps = argc > 1 ? std::atoi(argv[1]) : 1'000'000;
    CapCollection collection;
    Clock::time_point start = Clock::now();
    bench::generateCollection(collection, caps, 1);
    std::printf("generating the collection: %.0f ms\n\n", millisecondsSince(start));
    measure("names as generated", collection);

    std::uint64_t state = 1;
    for (std::int32_t p = 0; p < collection.count(); ++p) {
        CapRecord& record = *collection.recordForBuilding(p);
        record.setName(std::string(record.name()) + ' ' + madeUpWord(state));
    }
    collection.compactTexts();
    std::printf("\n");
    measure("a made-up word added to each name", collection);
    return 0;
}
