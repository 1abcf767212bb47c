// SPDX-License-Identifier: GPL-3.0-or-later
#include "CollectionGenerator.h"

#include "collection/CollectionWriter.h"
#include "collection/Windows1252.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace dovra::bench {
namespace {

// A generator of our own rather than <random>'s distributions, whose results differ between
// standard libraries: the same seed has to give the same collection everywhere.
class Random {
public:
    // The 32-bit seed starts the 64-bit state, so one seed always gives one sequence.
    explicit Random(std::uint32_t seed) : state_(seed) {}

    // Each call advances state_ by a fixed step and mixes only the returned copy, so every value
    // depends only on the seed and the number of calls so far.
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u); // splitmix64
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    // 0 .. bound-1
    std::uint32_t below(std::uint32_t bound) {
        // The top 32 bits are scaled by bound and the high half of the product is kept, which maps
        // into [0, bound) without division. With bound 10 and top bits 0x80000000, the result is
        // (2^31 * 10) >> 32 = 5.
        return static_cast<std::uint32_t>(((next() >> 32) * bound) >> 32);
    }
    std::int32_t between(std::int32_t low, std::int32_t high) {
        // Both ends are inclusive: between(20, 60) calls below(41) and yields 20 to 60.
        return low + static_cast<std::int32_t>(below(static_cast<std::uint32_t>(high - low + 1)));
    }
    bool oneIn(std::uint32_t n) { return below(n) == 0; }

private:
    std::uint64_t state_;
};

// The word lists are written in UTF-8 and turned into Windows-1252 once per run.
std::vector<std::string> windows1252(std::initializer_list<std::string_view> utf8) {
    std::vector<std::string> texts;
    for (std::string_view text : utf8) {
        texts.push_back(windows1252FromUtf8(text));
    }
    return texts;
}

// from must not be empty, since below(0) returns 0 and would index past the end.
template <typename T> const T& pick(Random& random, const std::vector<T>& from) {
    return from[random.below(static_cast<std::uint32_t>(from.size()))];
}

// The lists are converted once per generateCollection call and are shared by every record in it.
struct Words {
    // Countries repeat by weight, so about four sets in ten come from Deutschland.
    std::vector<std::string> countries = windows1252({
        "Deutschland",    "Deutschland",  "Deutschland", "Deutschland",
        "Deutschland",    "Deutschland",  "Deutschland", "Deutschland",
        "Deutschland",    "Deutschland",  "Deutschland", "Deutschland",
        "Deutschland",    "Deutschland",  "Deutschland", "Deutschland",
        "Österreich",     "Österreich",   "Österreich",  "Belgien",
        "Belgien",        "Belgien",      "Tschechien",  "Tschechien",
        "Tschechien",     "Schweiz",      "Schweiz",     "Niederlande",
        "Niederlande",    "Dänemark",     "Polen",       "Frankreich",
        "Italien",        "Spanien",      "Portugal",    "Luxemburg",
        "Großbritannien", "Irland",       "Schweden",    "Norwegen",
        "Finnland",       "Ungarn",       "Slowakei",    "Slowenien",
        "Kroatien",       "Griechenland", "Türkei",      "Rumänien",
        "Bulgarien",      "Litauen",      "Estland",     "USA",
        "Kanada",         "Mexiko",       "Brasilien",   "Japan",
        "China",          "Australien",   "Südafrika",
    });
    // The places are combined with breweries for sets from German-speaking countries.
    std::vector<std::string> places = windows1252({
        "Würzburger",   "Bamberger",    "Kulmbacher",    "Münchner",       "Dortmunder",
        "Kölner",       "Düsseldorfer", "Einbecker",     "Flensburger",    "Rostocker",
        "Görlitzer",    "Zwickauer",    "Fürther",       "Lübecker",       "Nürnberger",
        "Regensburger", "Passauer",     "Füssener",      "Tölzer",         "Günzburger",
        "Mühlheimer",   "Straubinger",  "Schweinfurter", "Höchstädter",    "Kärntner",
        "Grazer",       "Zürcher",      "Eichstätter",   "Gößweinsteiner", "Bayreuther",
    });
    std::vector<std::string> breweries = windows1252({
        "Hofbräu",
        "Bürgerbräu",
        "Löwenbräu",
        "Altbräu",
        "Brauhaus",
        "Schlossbrauerei",
        "Stadtbrauerei",
        "Privatbrauerei",
        "Brauerei",
        "Bräustüberl",
        "Adlerbräu",
        "Hirschbräu",
        "Sternbräu",
        "Ritterbräu",
        "Felsenbräu",
    });
    std::vector<std::string> foreignBreweries = windows1252({
        "Brasserie du Moulin",
        "Brouwerij De Molen",
        "Pivovar Žatec",
        "Browar Zamkowy",
        "Birrificio Alpino",
        "Cervecería del Norte",
        "Bryggeri Nordstjärnan",
        "Panimo Järvi",
        "Sörház Duna",
        "Cervejaria Açores",
        "Old Mill Brewery",
        "Harbour Brewing Co.",
        "Cervecería Río Bravo",
        "Brasserie Saint-Rémy",
        "Pivovara Sava",
        "Ølbryggeriet Fjord",
    });
    std::vector<std::string> monasteries = windows1252({
        "Kloster Andechs",
        "Klosterbräu Ettal",
        "Klosterbrauerei Weltenburg",
        "Kloster Scheyern",
        "Klosterbrauerei Reutberg",
        "Kloster Mallersdorf",
    });
    std::vector<std::string> beers = windows1252({
        "Pils",       "Export",      "Weißbier",    "Hefeweizen", "Märzen",        "Bock",
        "Doppelbock", "Dunkel",      "Hell",        "Radler",     "Kellerbier",    "Zwickl",
        "Landbier",   "Festbier",    "Schwarzbier", "Rauchbier",  "Spezial",       "Urtyp",
        "Maibock",    "Alkoholfrei", "Lager",       "Premium",    "Jubiläumsbier", "Weiße",
    });
    std::vector<std::string> foreignBeers = windows1252({
        "Lager",
        "Pilsner",
        "Blonde",
        "Ambrée",
        "Tripel",
        "Stout",
        "Pale Ale",
        "Bière Blanche",
        "Premium",
        "Export",
        "Light",
        "Special",
        "Cerveza Clara",
    });
    std::vector<std::string> damages = windows1252({
        "Rost am Rand",
        "leicht verbogen",
        "Lack zerkratzt",
        "Dichtung fehlt",
        "Zacke abgebrochen",
        "verblasst",
        "Kratzer auf der Oberseite",
        "Delle in der Mitte",
        "Flecken auf der Innenseite",
        "Öffnerspuren",
        "stark gebogen",
        "Farbe abgeplatzt",
        "Rückseite rostig",
        "geknickt",
    });
};

bool speaksGerman(const std::string& country) {
    // The stored country names are Windows-1252, so Österreich has to be converted before
    // comparing. The other two names are ASCII and match as literals.
    return country == "Deutschland" || country == "Schweiz" ||
           country == windows1252FromUtf8("Österreich");
}

int daysIn(int month, int year) {
    constexpr std::array<int, 12> days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Month runs from 1 to 12. For example, 1900 is divisible by 100 but not by 400, so February
    // has 28 days, while 2000 gives 29.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[static_cast<std::size_t>(month - 1)];
}

struct Set {
    std::int32_t number = 0;
    // size starts at 0, so on the first record capNumber 0 equals size and set number 1 is begun.
    std::int32_t size = 0;
    std::string country;
    std::string brewery;
    bool german = true;
    int year = 0;
};

std::string breweryFor(Random& random, const Words& words, bool german) {
    if (!german) {
        return pick(random, words.foreignBreweries);
    }
    if (random.oneIn(4)) { // "Altbräu Pils" without a town in front
        return pick(random, words.breweries);
    }
    // Three sets in four get a town before the brewery, such as "Bamberger Hofbräu".
    return pick(random, words.places) + ' ' + pick(random, words.breweries);
}

Set newSet(Random& random, const Words& words, std::int32_t number) {
    Set set;
    set.number = number;
    // The order of the draws is fixed. Reordering them changes every later record produced from
    // the same seed.
    set.size = random.between(20, 60);
    set.country = pick(random, words.countries);
    set.german = speaksGerman(set.country);
    set.brewery = breweryFor(random, words, set.german);
    set.year = random.between(1975, 2024);
    return set;
}

std::string nameFor(Random& random, const Words& words, const Set& set) {
    // One name in a hundred is a monastery beer, whatever the set's country. Of the rest, one in
    // eight names a different brewery.
    if (random.oneIn(100)) {
        return pick(random, words.monasteries) + ' ' + pick(random, words.beers);
    }
    const std::string& beer = pick(random, set.german ? words.beers : words.foreignBeers);
    if (random.oneIn(8)) { // a stray cap of another brewery in the set
        return breweryFor(random, words, set.german) + ' ' + beer;
    }
    return set.brewery + ' ' + beer;
}

std::string dateFor(Random& random, const Set& set) {
    // The year is the set's year or the one after, so it falls between 1975 and 2025. The day is
    // bounded by that month in that year.
    const int year = set.year + random.between(0, 1);
    const int month = random.between(1, 12);
    const int day = random.between(1, daysIn(month, year));
    char text[40]; // room for any int, so the compiler need not warn
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", day, month, year);
    return text;
}

std::string damageFor(Random& random, const Words& words) {
    // About one cap in three is damaged. One in four of those gets a second damage after a CRLF,
    // as in the stored texts.
    if (!random.oneIn(3)) {
        return {};
    }
    std::string damage = pick(random, words.damages);
    if (random.oneIn(4)) {
        damage += "\r\n";
        damage += pick(random, words.damages);
    }
    return damage;
}

std::string picturePathFor(std::int32_t totalNumber) {
    char path[64];
    // The number is zero-padded to six digits, so 42 becomes …/000042.png. Totals above 999,999
    // simply get more digits.
    std::snprintf(path, sizeof path, "/home/sammler/Bilder/kk/%06d.png", totalNumber);
    return path;
}

} // namespace

void generateCollection(CapCollection& collection, std::int32_t count, std::uint32_t seed) {
    const Words words;
    Random random(seed);
    Set set;
    std::int32_t capNumber = 0;
    // Total numbers start at 1 and run without gaps across sets. Each set is filled to its size
    // before the next one starts.
    for (std::int32_t total = 1; total <= count; ++total) {
        if (capNumber == set.size) {
            set = newSet(random, words, set.number + 1);
            capNumber = 0;
        }
        // The record is inserted at the current count, so it is appended after the existing
        // records.
        CapRecord& record = collection.insertForBuilding(collection.count());
        record.setSetNumber(set.number);
        record.setCapNumber(++capNumber);
        record.setTotalNumber(total);
        CapFields texts;
        texts.name = nameFor(random, words, set);
        texts.foundDate = dateFor(random, set);
        texts.country = set.country;
        texts.damage = damageFor(random, words);
        texts.imagePath = picturePathFor(total);
        // All five texts are gathered in CapFields and stored in one call.
        record.setTexts(texts.texts());
    }
}

bool writeGeneratedFile(const std::string& file, std::int32_t records,
                        const std::vector<std::string>& imagePaths) {
    CapCollection collection;
    // The seed is always 1, so equal record counts give identical files.
    generateCollection(collection, records, 1);
    // Only the first min(records, imagePaths.size()) records get the given paths. An empty list
    // leaves all generated paths in place.
    const std::int32_t shown = std::min<std::int32_t>(records, std::ssize(imagePaths));
    for (std::int32_t i = 0; i < shown; ++i) {
        collection.recordForBuilding(i)->setImagePath(imagePaths[i]);
    }
    // Binary mode keeps the CRLF inside damage texts byte for byte.
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) {
        return false;
    }
    const bool written = writeCollection(collection, [&](std::string_view block) {
        // The sink reports false when fwrite writes fewer bytes than the block holds.
        return std::fwrite(block.data(), 1, block.size(), out) == block.size();
    });
    // The file is closed even when writing failed, and the result is true only if both the writing
    // and the close succeed.
    return std::fclose(out) == 0 && written;
}

} // namespace dovra::bench
