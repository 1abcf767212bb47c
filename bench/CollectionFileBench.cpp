// SPDX-License-Identifier: GPL-3.0-or-later
// Writing and reading a collection of a million caps, the size a long-time collector reaches.
#include "collection/CollectionReader.h"
#include "collection/CollectionWriter.h"
#include "collection/CsvWriter.h"
#include "collection/RecordLineScanner.h"
#include "reference/LineSplitter.h"
#include "reference/RecordLines.h"

#include <array>
#include <benchmark/benchmark.h>
#include <numeric>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace dovra {
namespace {

constexpr std::int32_t recordCount = 1'000'000;

CapCollection& bigCollection() {
    static CapCollection collection = [] {
        const std::array<const char*, 6> names = {"Pils",
                                                  "Export Hell",
                                                  "M\xFCnchner Weisse",
                                                  "Landbier",
                                                  "Kellerbier naturtr\xFC"
                                                  "b",
                                                  "Alkoholfrei"};
        const std::array<const char*, 5> countries = {"Belgien", "Deutschland", "\xD6sterreich",
                                                      "Tschechien", ""};
        CapCollection c;
        for (std::int32_t i = 0; i < recordCount; ++i) {
            CapRecord& r = c.insertForBuilding(i);
            r.setSetNumber(i / 40 + 1);
            r.setCapNumber(i % 40 + 1);
            r.setTotalNumber(i + 1);
            r.setName(std::string(names[i % names.size()]) + " " + std::to_string(i % 977));
            r.setFoundDate(std::to_string(10 + i % 18) + ".0" + std::to_string(1 + i % 9) + "." +
                           std::to_string(1990 + i % 35));
            r.setCountry(countries[i % countries.size()]);
            if (i % 11 == 0) {
                r.setDamage(i % 22 == 0 ? "Kratzer am Rand" : "leicht verbogen\r\nRost");
            }
            r.setImagePath("C:\\Bilder\\Satz" + std::to_string(r.setNumber()) + "\\" +
                           std::to_string(r.capNumber()) + ".png");
        }
        return c;
    }();
    return collection;
}

std::string writtenFile() {
    std::string file;
    writeCollection(bigCollection(), [&](std::string_view block) {
        file += block;
        return true;
    });
    return file;
}

// The sink appends to a string whose memory is touched before the clock runs, so the figure is
// the formatting, not the first-touch cost of 80 MiB.
void BM_WriteCollection(benchmark::State& state) {
    CapCollection& collection = bigCollection();
    std::string file = writtenFile();
    for (auto _ : state) {
        file.clear();
        writeCollection(collection, [&](std::string_view block) {
            file += block;
            return true;
        });
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["MiB"] = static_cast<double>(file.size()) / (1 << 20);
}

// The export's CSV table of every record, in collection order: the same texts turned into
// UTF-8 and quoted where they must be.
void BM_WriteCsvTable(benchmark::State& state) {
    CapCollection& collection = bigCollection();
    std::vector<std::int32_t> positions(static_cast<std::size_t>(collection.count()));
    std::iota(positions.begin(), positions.end(), 0);
    std::string table;
    for (auto _ : state) {
        table.clear();
        writeCsvTable(collection, RowPositions(positions), [&](std::string_view block) {
            table += block;
            return true;
        });
        benchmark::DoNotOptimize(table.data());
    }
    state.counters["MiB"] = static_cast<double>(table.size()) / (1 << 20);
}

// As the open procedure reads a file, from a file in memory. Much of this time goes to the
// memory of a million new records, not to the file core: compare BM_ScanLines.
void BM_ReadCollection(benchmark::State& state) {
    const std::string file = writtenFile();
    const int descriptor = ::memfd_create("collection", MFD_CLOEXEC);
    if (descriptor < 0 ||
        ::write(descriptor, file.data(), file.size()) != static_cast<ssize_t>(file.size())) {
        state.SkipWithError("no file in memory");
        return;
    }
    std::int32_t lines = 0;
    for (auto _ : state) {
        ::lseek(descriptor, 0, SEEK_SET);
        CapCollection collection;
        readCollectionFile(descriptor, file.size(), collection, {});
        lines = collection.count();
        state.PauseTiming(); // freeing a million records is not part of the read
        collection = CapCollection();
        state.ResumeTiming();
    }
    ::close(descriptor);
    state.counters["lines"] = lines;
}

// The plain way to the same, for comparison with BM_ScanLines: lines split by the reference
// splitter, then each line's fields stored into one record.
void BM_SplitAndReadFields(benchmark::State& state) {
    const std::string file = writtenFile();
    constexpr std::size_t blockSize = std::size_t{1} << 20;
    for (auto _ : state) {
        CapFields record;
        reference::LineSplitter splitter;
        auto onLine = [&](std::string_view line) { reference::readRecordLine(line, record); };
        for (std::size_t at = 0; at < file.size(); at += blockSize) {
            splitter.feed(std::string_view(file).substr(at, blockSize), onLine);
        }
        splitter.finish(onLine);
        benchmark::DoNotOptimize(record);
    }
}

BENCHMARK(BM_WriteCollection)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WriteCsvTable)->Unit(benchmark::kMillisecond)->Iterations(5);
// The reader's scan alone: lines and fields found in one pass, numbers read, nothing stored.
void BM_ScanLines(benchmark::State& state) {
    const std::string file = writtenFile();
    constexpr std::size_t blockSize = std::size_t{128} << 10;
    for (auto _ : state) {
        std::int64_t sum = 0;
        RecordLineScanner scanner;
        auto onLine = [&](std::string_view, const RecordLine& fields) {
            sum += fields.totalNumber +
                   static_cast<std::int64_t>(fields.texts[TextField::ImagePath].size());
        };
        for (std::size_t at = 0; at < file.size(); at += blockSize) {
            scanner.feed(std::string_view(file).substr(at, blockSize), onLine);
        }
        scanner.finish(onLine);
        benchmark::DoNotOptimize(sum);
    }
}

BENCHMARK(BM_ReadCollection)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SplitAndReadFields)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ScanLines)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
} // namespace dovra

BENCHMARK_MAIN();
