// SPDX-License-Identifier: GPL-3.0-or-later
#include "Statistics.h"

#include "NumberText.h"
#include "Windows1252.h"

namespace dovra {

StatisticsFigures computeStatistics(const CapCollection& collection) {
    // Starting from zero figures and adding every record at the end gives the figures the tally's
    // adds are meant to match.
    StatisticsTally tally({});
    for (const CapRecord& record : collection) {
        tally.addAtEnd(record);
    }
    return tally.figures();
}

void StatisticsTally::addAtFront(std::int32_t setNumber, std::int32_t capNumber, bool damaged) {
    // The count, highest set and damage count do not depend on where the record goes.
    countCommon(setNumber, damaged);
    // Now the walk meets this record first, so it wins a tie with the old biggest cap; a cap of
    // 0 or below never counts, as the walk starts from 0.
    if (capNumber > 0 && capNumber >= figures_.biggestCap) {
        // For example, with the biggest cap 7 in set 2, a front record with cap 7 in set 5 makes
        // biggestCapSet 5, since the walk now meets it first.
        figures_.biggestCap = capNumber;
        figures_.biggestCapSet = setNumber;
    }
}

void StatisticsTally::addAtFront(const CapRecord& record) {
    // A record counts as damaged when its damage text is not empty.
    addAtFront(record.setNumber(), record.capNumber(), !record.damage().empty());
}

void StatisticsTally::addAtEnd(const CapRecord& record) {
    addAtEnd(record.setNumber(), record.capNumber(), !record.damage().empty());
}

std::int32_t countCountryEntries(const std::vector<std::string>& entryTexts) {
    // An empty list gives 0, and an entry that appears twice is counted twice.
    std::int32_t count = 0;
    for (const std::string& text : entryTexts) {
        if (text != allCountries && text != unknownCountry) {
            ++count;
        }
    }
    return count;
}

StatisticsTexts statisticsTexts(const StatisticsFigures& figures, std::int32_t countryEntryCount) {
    // The labels with umlauts are converted from UTF-8 to Windows-1252 once, on the first call.
    // The plain ASCII labels below are used as they are.
    static const std::string countries = windows1252FromUtf8("Anzahl Länder: ");
    static const std::string sets = windows1252FromUtf8("Anzahl Sätze: ");
    static const std::string damaged = windows1252FromUtf8("Anzahl Beschädigte: ");
    static const std::string biggest = windows1252FromUtf8("Größter Satz: (");
    static const std::string countryLabel = windows1252FromUtf8("Länder: ");
    static const std::string setLabel = windows1252FromUtf8("Sätze: ");

    StatisticsTexts texts;
    texts.lines[0] = "Gesamtanzahl: " + textFromNumber(figures.recordCount);
    texts.lines[1] = countries + textFromNumber(countryEntryCount);
    texts.lines[2] = sets + textFromNumber(figures.highestSet);
    texts.lines[3] = damaged + textFromNumber(figures.damagedCount);
    // Reads, for example, "Größter Satz: (3) Kronkorken: 120".
    texts.lines[4] = biggest + textFromNumber(figures.biggestCapSet) +
                     ") Kronkorken: " + textFromNumber(figures.biggestCap);
    texts.totalLabel = "Gesamt: " + textFromNumber(figures.recordCount);
    texts.countryLabel = countryLabel + textFromNumber(countryEntryCount);
    texts.setLabel = setLabel + textFromNumber(figures.highestSet);
    return texts;
}

} // namespace dovra
