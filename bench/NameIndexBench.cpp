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
#include <ctime>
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

// The text and blanks to fill a column of that many characters, whatever its UTF-8 bytes.
std::string padded(const char* utf8, std::size_t width) {
    std::string text = utf8;
    std::size_t characters = 0;
    for (const char c : text) {
        characters += (static_cast<unsigned char>(c) & 0xC0) == 0x80 ? 0 : 1;
    }
    text.append(width > characters ? width - characters : 0, ' ');
    return text;
}

// The processor time of the program, which runs one thread: on a shared machine the clock on
// the wall also counts the time others had the processor.
double processorMilliseconds() {
    return static_cast<double>(std::clock()) * 1000.0 / CLOCKS_PER_SEC;
}

void answerKeystrokes(const NameIndex& index) {
    std::vector<double> allWall;
    std::vector<double> allProcessor;
    std::printf("  %-30s %21s %21s %8s\n", "typed, letter by letter", "wall median / max",
                "processor median / max", "answers");
    const auto row = [](const char* what, const std::vector<double>& wall,
                        const std::vector<double>& processor) {
        std::printf("  %s %7.2f / %6.2f ms %7.2f / %6.2f ms", padded(what, 30).c_str(),
                    median(wall), *std::max_element(wall.begin(), wall.end()), median(processor),
                    *std::max_element(processor.begin(), processor.end()));
    };
    for (const Typed& typed : typedNames) {
        const std::string name = windows1252FromUtf8(typed.nameUtf8);
        const std::string country = windows1252FromUtf8(typed.countryUtf8);
        std::vector<double> wall;
        std::vector<double> processor;
        std::size_t answers = 0;
        for (std::size_t length = 1; length <= name.size(); ++length) {
            const Clock::time_point start = Clock::now();
            const double processorStart = processorMilliseconds();
            answers = index.similar(name.substr(0, length), country).size();
            processor.push_back(processorMilliseconds() - processorStart);
            wall.push_back(millisecondsSince(start));
        }
        allWall.insert(allWall.end(), wall.begin(), wall.end());
        allProcessor.insert(allProcessor.end(), processor.begin(), processor.end());
        row(typed.nameUtf8, wall, processor);
        std::printf(" %8zu\n", answers);
    }
    row("every keystroke", allWall, allProcessor);
    std::printf("\n");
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
    std::vector<double> buildsProcessor;
    for (int i = 0; i < 3; ++i) {
        start = Clock::now();
        const double processorStart = processorMilliseconds();
        index.rebuild();
        buildsProcessor.push_back(processorMilliseconds() - processorStart);
        builds.push_back(millisecondsSince(start));
    }
    std::printf("  build %.0f ms first, %.0f ms median of 3 rebuilds (processor %.0f ms)\n",
                firstBuild, median(builds), median(buildsProcessor));
    std::printf("  %u distinct names, %u distinct words\n", index.nameCount(), index.wordCount());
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
