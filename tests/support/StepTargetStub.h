// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/Steps.h"
#include "collection/CapCollection.h"

#include <string>
#include <vector>

namespace dovra::test {

// What a change acts on, without a window: a collection and the texts CountryBox would offer.
class StepTargetStub final : public StepTarget {
public:
    CapCollection& collection() override { return records; }
    int countryEntryCount() const override { return static_cast<int>(entries.size()); }
    void appendCountries(const std::vector<std::string>& countries) override {
        entries.insert(entries.end(), countries.begin(), countries.end());
    }
    void removeCountries(int entry, const std::vector<std::string>&) noexcept override {
        entries.resize(static_cast<std::size_t>(entry));
    }

    CapCollection records;
    std::vector<std::string> entries{"<alle>"};
};

} // namespace dovra::test
