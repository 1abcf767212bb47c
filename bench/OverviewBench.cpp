// SPDX-License-Identifier: GPL-3.0-or-later
// The overview's counts at a million caps: counting the whole collection, following one add
// and one delete, and making the lists the window shows. Also with every name its own, where
// each record is a group of its own and the groups are as many as the records.

#include "bench/CollectionGenerator.h"
#include "collection/CollectionOverview.h"

#include <benchmark/benchmark.h>
#include <string>

namespace dovra {
namespace {

constexpr std::int32_t capCount = 1'000'000;

CapCollection& generated(bool distinctNames) {
    static CapCollection usual = [] {
        CapCollection collection;
        bench::generateCollection(collection, capCount, 1);
        return collection;
    }();
    static CapCollection distinct = [] {
        CapCollection collection;
        bench::generateCollection(collection, capCount, 1);
        for (std::int32_t p = 0; p < collection.count(); ++p) {
            CapRecord& record = *collection.recordForBuilding(p);
            record.setName(std::string(record.name()) + ' ' + std::to_string(p));
        }
        collection.compactTexts();
        return collection;
    }();
    return distinctNames ? distinct : usual;
}

void CountEverything(benchmark::State& state) {
    const CapCollection& collection = generated(state.range(0) != 0);
    for (auto _ : state) {
        CollectionOverview overview(collection);
        benchmark::DoNotOptimize(overview.recordCount());
    }
}
BENCHMARK(CountEverything)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One cap added in the middle and deleted again, each followed by the overview.
void FollowAddAndDelete(benchmark::State& state) {
    CapCollection& collection = generated(state.range(0) != 0);
    CollectionOverview overview(collection);
    const std::int32_t middle = collection.count() / 2;
    for (auto _ : state) {
        CapRecord& record = collection.insertForBuilding(middle);
        record.setName("Pils");
        record.setCountry("Deutschland");
        record.setFoundDate("01.01.2000");
        overview.inserted(middle, 1);
        collection.removeAt(middle);
        overview.removed(middle, 1);
    }
}
BENCHMARK(FollowAddAndDelete)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void ListDoubles(benchmark::State& state) {
    const CollectionOverview overview(generated(state.range(0) != 0));
    for (auto _ : state) {
        DoublesList doubles = overview.doubles();
        benchmark::DoNotOptimize(doubles.size());
    }
}
BENCHMARK(ListDoubles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void ListCountriesAndYears(benchmark::State& state) {
    const CollectionOverview overview(generated(false));
    for (auto _ : state) {
        benchmark::DoNotOptimize(overview.countries().size() + overview.years().size());
    }
}
BENCHMARK(ListCountriesAndYears)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace dovra

BENCHMARK_MAIN();
