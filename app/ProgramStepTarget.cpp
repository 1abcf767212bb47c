// SPDX-License-Identifier: GPL-3.0-or-later
#include "Program.h"

#include <new>

namespace dovra {

CapCollection& ProgramStepTarget::collection() {
    return program_.collection;
}

int ProgramStepTarget::countryEntryCount() const {
    return program_.toolkit.entryCount(Control::CountryBox);
}

void ProgramStepTarget::appendCountries(const std::vector<std::string>& countries) {
    // The entry index where the appended countries start, so a failure can cut CountryBox back to
    // exactly the entries it had.
    const int before = countryEntryCount();
    try {
        for (const std::string& country : countries) {
            // The set is filled before the entry is added, so the rollback's erase also covers a
            // country whose addEntry threw.
            program_.countryEntries.insert(country);
            program_.toolkit.addEntry(Control::CountryBox, -1, country);
        }
    } catch (const std::bad_alloc&) {
        // The rollback is noexcept, and the rethrow still hands the memory failure to the caller,
        // which sees nothing appended.
        removeCountries(before, countries);
        throw;
    }
}

void ProgramStepTarget::removeCountries(int entry,
                                        const std::vector<std::string>& countries) noexcept {
    toolkit::Toolkit& tk = program_.toolkit;
    // An entry that goes can no longer be the country the list is narrowed to.
    if (tk.currentEntry(Control::CountryBox) >= entry) {
        tk.selectEntry(Control::CountryBox, 0);
    }
    // Removes entry and every entry after it, matching the single block appendCountries adds at
    // the end.
    tk.removeEntriesFrom(Control::CountryBox, entry);
    for (const std::string& country : countries) {
        program_.countryEntries.erase(country);
    }
}

} // namespace dovra
