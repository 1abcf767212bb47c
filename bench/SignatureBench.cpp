// SPDX-License-Identifier: GPL-3.0-or-later
// The picture signatures at the scale of a large collection: how often a phone photo of a cap
// finds that cap among 10,000 distinct generated pictures (first, among the first five), how
// long a search among 100,000 signatures takes (target 300 ms), the index's bytes per picture
// (target 200), and how many 600 x 600 PNG pictures get their signature per second on two
// threads, decoding included (target 100).
//
//   signature_bench [--pictures 10000] [--queries 2000] [--indexed 100000] [--pngs 400]

#include "CapGenerator.h"
#include "scan/CapSignature.h"
#include "scan/SignatureIndex.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <thread>
#include <vector>

namespace {

using dovra::scan::CapSignature;
using dovra::scan::SignatureIndex;
namespace generated = dovra::scan::generated;

// With a fixed seed, design i is the same picture on every run. The PNGs for throughput use seed +
// 1, so they differ from the indexed pictures.
constexpr std::uint32_t seed = 2027;
constexpr int threads = 2;

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs work(i) for every i below count on `threads` threads.
template <typename Work> void onThreads(int count, int threadCount, Work&& work) {
    // Each thread takes the next index from the shared atomic counter, so every i in [0, count)
    // runs exactly once, in no fixed order and possibly at the same time as others. work must
    // allow that. The function returns only after all threads have joined.
    std::atomic<int> next{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threadCount; ++t) {
        pool.emplace_back([&] {
            for (int i = next++; i < count; i = next++) {
                work(i);
            }
        });
    }
    for (std::thread& thread : pool) {
        thread.join();
    }
}

dovra::scan::RgbaImage rgbaViewOf(const cv::Mat& rgba) {
    return {rgba.data, rgba.cols, rgba.rows, std::ptrdiff_t(rgba.step)};
}

std::vector<CapSignature> storedSignatures(int pictures) {
    // Each index is written by exactly one thread, so no lock is needed. A picture without a
    // signature keeps its default CapSignature, and that slot is still indexed later.
    std::vector<CapSignature> signatures(std::size_t(pictures), CapSignature{});
    std::atomic<int> failed{0};
    onThreads(pictures, threads, [&](int i) {
        const cv::Mat rgba = generated::capPicture(generated::capDesign(seed, i), 240);
        if (const auto s = dovra::scan::storedSignature(rgbaViewOf(rgba))) {
            signatures[std::size_t(i)] = *s;
        } else {
            ++failed;
        }
    });
    if (failed > 0) {
        std::printf("  %d pictures gave no signature\n", int(failed));
    }
    return signatures;
}

void measureQuality(const std::vector<CapSignature>& stored, int queries) {
    SignatureIndex index;
    index.reserve(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        index.insert(SignatureIndex::Key(i), stored[i]);
    }
    std::atomic<int> first{0}, amongFive{0}, unfound{0};
    const int pictures = int(stored.size());
    onThreads(queries, threads, [&](int q) {
        // Spreads the queries over the pictures; 64 bits keep q * 7919 from overflowing. With
        // 10,000 pictures, q = 1 gives 7932 and q = 2 gives 15851 % 10000 = 5851.
        const int truth = int((std::uint64_t(q) * 7919u + 13u) % std::uint64_t(pictures));
        // Seed + q gives each query its own repeatable photo conditions.
        const generated::PhotoSetup setup = generated::randomPhotoSetup(seed + std::uint32_t(q));
        const cv::Mat photo = generated::capPhoto(generated::capDesign(seed, truth), setup);
        const auto signature = dovra::scan::photoSignature(
            {photo.data, photo.cols, photo.rows, std::ptrdiff_t(photo.step)});
        // A photo on which no signature comes out is counted apart, yet the percentages below
        // still divide by all queries.
        if (!signature) {
            ++unfound;
            return;
        }
        const auto best = index.search(*signature, 5);
        for (std::size_t rank = 0; rank < best.size(); ++rank) {
            if (best[rank].key == SignatureIndex::Key(truth)) {
                // Adds 1 only when the right cap ranks first; a match at any of the five ranks
                // counts among the five.
                first += rank == 0;
                ++amongFive;
                break;
            }
        }
    });
    std::printf("quality: %d photos (every condition at random) among %d pictures:\n", queries,
                pictures);
    std::printf("  right cap first          %6.2f %%  (target 90 %%)\n", 100.0 * first / queries);
    std::printf("  right cap among first 5  %6.2f %%  (target 98 %%)\n",
                100.0 * amongFive / queries);
    std::printf("  no cap found on the photo %5d\n", int(unfound));
}

void measureSearch(const std::vector<CapSignature>& stored, int indexed) {
    // Beyond the generated pictures, each one again with a few bytes off: a search's time does
    // not depend on what the signatures hold, only on how many there are.
    std::mt19937 random(1);
    // Indices below stored.size() give the stored signature unchanged. Higher ones give a copy of
    // stored[i % size] with 8 random bytes replaced; with 10,000 stored, i = 25,000 is picture
    // 5000 altered. All calls share one engine, so results depend on the order of the calls.
    const auto nth = [&](int i) {
        CapSignature s = stored[std::size_t(i) % stored.size()];
        if (std::size_t(i) >= stored.size()) {
            for (int k = 0; k < 8; ++k) {
                s[random() % s.size()] = std::uint8_t(random());
            }
        }
        return s;
    };
    // Builds the index twice to compare the memory of reserving beforehand with growing one by
    // one; only the reserved index has its searches timed.
    for (const bool reserved : {true, false}) {
        SignatureIndex index;
        if (reserved) {
            index.reserve(std::size_t(indexed));
        }
        for (int i = 0; i < indexed; ++i) {
            index.insert(SignatureIndex::Key(i), nth(i));
        }
        std::printf("index of %d signatures (%s): %.1f bytes per picture (target 200)\n", indexed,
                    reserved ? "reserved beforehand" : "grown one by one",
                    double(index.memoryBytes()) / indexed);
        if (!reserved) {
            continue;
        }
        std::vector<double> times;
        long checksum = 0;
        // 41 searches, an odd count, so times[size / 2] is the exact median: the 21st of the
        // sorted times.
        for (int q = 0; q < 41; ++q) {
            const CapSignature query = nth(int(random() % std::uint32_t(indexed)));
            const auto start = std::chrono::steady_clock::now();
            const auto best = index.search(query, 10);
            times.push_back(1000 * secondsSince(start));
            // The checksum depends on every search's best distance and its sign is printed, so
            // each search's result is used.
            checksum += best.empty() ? 0 : best[0].distance;
        }
        std::sort(times.begin(), times.end());
        std::printf("search top 10 among %d: median %.1f ms, slowest %.1f ms (target 300 ms)%s\n",
                    indexed, times[times.size() / 2], times.back(), checksum < 0 ? "!" : "");
    }
}

void measureThroughput(int pngs) {
    // QTemporaryDir removes the folder and the PNGs in it when it goes out of scope at the end of
    // this function.
    QTemporaryDir folder;
    std::vector<QString> paths;
    for (int i = 0; i < pngs; ++i) {
        const cv::Mat rgba = generated::capPicture(generated::capDesign(seed + 1, i), 600);
        const QImage image(rgba.data, rgba.cols, rgba.rows, int(rgba.step),
                           QImage::Format_RGBA8888);
        paths.push_back(QDir(folder.path()).filePath(QStringLiteral("cap%1.png").arg(i)));
        image.save(paths.back(), "PNG");
    }
    for (const int threadCount : {1, threads}) {
        std::atomic<int> failed{0};
        // std::clock counts the processor time of every thread in the process, while steady_clock
        // counts wall time; both are taken around the same work.
        const std::clock_t cpuStart = std::clock();
        const auto start = std::chrono::steady_clock::now();
        onThreads(pngs, threadCount, [&](int i) {
            const QImage image =
                QImageReader(paths[std::size_t(i)]).read().convertToFormat(QImage::Format_RGBA8888);
            if (!dovra::scan::storedSignature(dovra::scan::RgbaImage{
                    image.constBits(), image.width(), image.height(), image.bytesPerLine()})) {
                ++failed;
            }
        });
        const double seconds = secondsSince(start);
        // Example: 400 pictures costing 8 s of processor time give 2 × 400 / 8 = 100 pictures per
        // second on two free cores.
        const double cpu = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        std::printf("decode 600x600 PNG + signature, %d thread%s: %.0f pictures/s%s\n", threadCount,
                    threadCount == 1 ? "" : "s", pngs / seconds,
                    threadCount == threads ? " (target 100 on two cores)" : "");
        // The machine is shared: what the pictures cost in processor time tells what two cores
        // of its own would do.
        std::printf("  %.1f ms of processor time a picture: %.0f pictures/s on two free cores\n",
                    1000 * cpu / pngs, 2 * pngs / cpu);
        if (failed > 0) {
            std::printf("  %d gave no signature\n", int(failed));
        }
    }
    // Apart, on one thread: what decoding costs and what the signature costs.
    std::vector<QImage> decoded;
    // All decoded pictures are held at once: 600 × 600 × 4 bytes is 1.44 MB each, about 576 MB for
    // the default 400.
    auto start = std::chrono::steady_clock::now();
    for (const QString& path : paths) {
        decoded.push_back(QImageReader(path).read().convertToFormat(QImage::Format_RGBA8888));
    }
    const double decoding = secondsSince(start);
    start = std::chrono::steady_clock::now();
    for (const QImage& image : decoded) {
        dovra::scan::storedSignature(dovra::scan::RgbaImage{image.constBits(), image.width(),
                                                            image.height(), image.bytesPerLine()});
    }
    std::printf("  of which on one thread: decoding %.1f ms, signature %.1f ms a picture\n",
                1000 * decoding / pngs, 1000 * secondsSince(start) / pngs);
    // What the photo path alone costs: finding the cap and its signature.
    const generated::PhotoSetup setup = generated::randomPhotoSetup(5);
    // A fixed setup and design, so each run times the same photo; the 50 calls are averaged.
    const cv::Mat photo = generated::capPhoto(generated::capDesign(seed, 1), setup);
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < 50; ++i) {
        dovra::scan::photoSignature(
            {photo.data, photo.cols, photo.rows, std::ptrdiff_t(photo.step)});
    }
    std::printf("photo signature (640x480, cap found first): %.1f ms each\n",
                1000 * secondsSince(start) / 50);
}

} // namespace

// Arguments are read in name-value pairs. Unknown names and a lone last argument are ignored. atoi
// turns a non-number into 0, and the max turns that and any value below 1 into 1.
int main(int argc, char** argv) {
    int pictures = 10000, queries = 2000, indexed = 100000, pngs = 400;
    for (int i = 1; i + 1 < argc; i += 2) {
        const int value = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--pictures") == 0) {
            pictures = value;
        } else if (std::strcmp(argv[i], "--queries") == 0) {
            queries = value;
        } else if (std::strcmp(argv[i], "--indexed") == 0) {
            indexed = value;
        } else if (std::strcmp(argv[i], "--pngs") == 0) {
            pngs = value;
        }
    }
    std::fprintf(stderr, "signatures of %d generated pictures\n", pictures);
    auto start = std::chrono::steady_clock::now();
    // Computed once and shared: measureSearch uses them first, and measureQuality, which also
    // generates the photos, runs last.
    const std::vector<CapSignature> stored = storedSignatures(pictures);
    std::printf("generating and signing %d pictures of 240x240: %.1f s\n", pictures,
                secondsSince(start));
    measureSearch(stored, indexed);
    measureThroughput(pngs);
    std::fprintf(stderr, "%d photos\n", queries);
    start = std::chrono::steady_clock::now();
    measureQuality(stored, queries);
    std::printf("  (%.1f s with generating the photos)\n", secondsSince(start));
    return 0;
}
