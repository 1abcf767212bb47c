// SPDX-License-Identifier: GPL-3.0-or-later
// Previewing pictures as the preview does, against libpng decoding the same file alone, with
// the memory each preview adds at its peak.
#include "PhotoLike.h"
#include "PngFiles.h"
#include "picture/PictureFile.h"
#include "picture/PictureScaling.h"
#include "picture/PngDecoder.h"
#include "reference/WholePngDecoder.h"

#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <zlib.h>

namespace {

using namespace dovra::picture;

void put(QByteArray& bytes, std::uint32_t value, int size, bool bigEndian) {
    for (int i = 0; i < size; ++i) {
        const int shift = bigEndian ? 8 * (size - 1 - i) : 8 * i;
        bytes.append(static_cast<char>((value >> shift) & 0xFF));
    }
}

// A PNG of nothing but its header chunk and end chunk, claiming 10,000 x 10,000: 57 bytes
// (the one of the report, 68 bytes, has an empty image data chunk too).
QByteArray claimingPng() {
    QByteArray ihdr("IHDR");
    put(ihdr, 10'000, 4, true);
    put(ihdr, 10'000, 4, true);
    ihdr.append("\x08\x02\x00\x00\x00", 5);
    QByteArray file("\x89PNG\r\n\x1a\n", 8);
    const auto chunk = [&](const QByteArray& typeAndData) {
        put(file, static_cast<std::uint32_t>(typeAndData.size() - 4), 4, true);
        file.append(typeAndData);
        put(file,
            static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typeAndData.data()),
                                             static_cast<uInt>(typeAndData.size()))),
            4, true);
    };
    chunk(ihdr);
    chunk(QByteArray("IDAT"));
    chunk(QByteArray("IEND"));
    return file;
}

// A run-length coded 8-bit BMP of 1 KB claiming 10,000 x 10,000: runs of colour on every row it
// reaches, then the end of the picture.
QByteArray claimingBmp() {
    QByteArray codes;
    while (codes.size() < 1024 - 14 - 40 - 8 - 2) {
        codes.append("\xFF\x01\x00\x00", 4);
    }
    codes.append("\x00\x01", 2);
    QByteArray file("BM");
    const std::uint32_t offset = 14 + 40 + 8;
    put(file, offset + static_cast<std::uint32_t>(codes.size()), 4, false);
    put(file, 0, 4, false);
    put(file, offset, 4, false);
    for (const std::uint32_t field : {40u, 10'000u, 10'000u}) {
        put(file, field, 4, false);
    }
    put(file, 1, 2, false);
    put(file, 8, 2, false);
    for (const std::uint32_t field :
         {1u, static_cast<std::uint32_t>(codes.size()), 0u, 0u, 2u, 0u, 0x000000u, 0x3080C0u}) {
        put(file, field, 4, false);
    }
    return file + codes;
}

// The files, written once into a folder that lives as long as the program.
struct Files {
    QTemporaryDir dir;
    QString png = dir.filePath(QStringLiteral("photo.png"));
    QString bmp = dir.filePath(QStringLiteral("photo.bmp"));
    QString largePng = dir.filePath(QStringLiteral("large.png"));
    QString claimPng = dir.filePath(QStringLiteral("claim.png"));
    QString claimBmp = dir.filePath(QStringLiteral("claim.bmp"));

    Files() {
        const QImage picture = dovra::bench::photoLike(4000, 3000);
        QImage large(20000, 10000, QImage::Format_RGB32);
        for (int y = 0; y < large.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(large.scanLine(y));
            for (int x = 0; x < large.width(); ++x) {
                row[x] = qRgb((x / 40 + y / 30) % 256, (x * 7 + y) % 256, (x ^ y) % 256);
            }
        }
        QImageWriter largeWriter(largePng, "png");
        largeWriter.setCompression(1);
        if (!QImageWriter(png, "png").write(picture) || !QImageWriter(bmp, "bmp").write(picture) ||
            !largeWriter.write(large) || !write(claimPng, claimingPng()) ||
            !write(claimBmp, claimingBmp())) {
            std::fprintf(stderr, "cannot write the pictures into %s\n", qPrintable(dir.path()));
            std::exit(1);
        }
    }

    static bool write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
};

const Files& files() {
    static const Files instance;
    return instance;
}

// Resident memory, in kilobytes, now or at its peak since the last reset.
long residentKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::strtol(line.c_str() + std::char_traits<char>::length(field), nullptr, 10);
        }
    }
    return -1;
}

// The peak resident memory that `run` adds, in megabytes: the kernel's peak is reset first.
template <class Run> double extraMegabytes(Run run) {
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = residentKb("VmRSS:");
    run();
    return static_cast<double>(residentKb("VmHWM:") - before) / 1024.0;
}

QImage wholePictureThenScale(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return scaleToPictureSize(dovra::reference::decodePng(file, 100'000'000));
}

// Measured in a fresh process, where no earlier run left memory behind for this one to reuse.
double extraMegabytesInAFreshProcess(const char* way, const QString& path) {
    const std::string command = "/proc/" + std::to_string(getpid()) + "/exe --extra-memory " + way +
                                " '" + path.toStdString() + "'";
    std::FILE* child = popen(command.c_str(), "r");
    double megabytes = -1;
    if (child == nullptr || std::fscanf(child, "%lf", &megabytes) != 1) {
        megabytes = -1;
    }
    if (child != nullptr) {
        pclose(child);
    }
    return megabytes;
}

void preview(benchmark::State& state, const QString& path) {
    for (auto _ : state) {
        const QImage shown = loadScaledPicture(path);
        if (shown.size() != QSize(kPictureSize, kPictureSize)) {
            state.SkipWithError("the picture did not load");
            break;
        }
        benchmark::DoNotOptimize(shown.constBits());
    }
    state.counters["extra_MB"] = extraMegabytesInAFreshProcess("preview", path);
}

void BM_PreviewPng4000x3000(benchmark::State& state) {
    preview(state, files().png);
}
void BM_PreviewBmp4000x3000(benchmark::State& state) {
    preview(state, files().bmp);
}
void BM_PreviewPng20000x10000(benchmark::State& state) {
    preview(state, files().largePng);
}
void BM_PreviewPngClaiming10000x10000(benchmark::State& state) {
    preview(state, files().claimPng);
}
void BM_PreviewRleBmpClaiming10000x10000(benchmark::State& state) {
    preview(state, files().claimBmp);
}

// A click on an unselected row: two events preview the row within one turn of the event loop.
void BM_ClickPreviewPng4000x3000(benchmark::State& state) {
    PictureLoader loader;
    std::uint64_t turn = 0;
    for (auto _ : state) {
        ++turn;
        for (int event = 0; event < 2; ++event) {
            benchmark::DoNotOptimize(loader.load(files().png, turn).constBits());
        }
    }
}

// The way before streaming: the whole picture decoded, then scaled.
void BM_WholePictureThenScalePng4000x3000(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(wholePictureThenScale(files().png).constBits());
    }
    state.counters["extra_MB"] = extraMegabytesInAFreshProcess("whole", files().png);
}

// libpng alone, the same reference the whole-program benchmark divides by.
void libpngDecode(benchmark::State& state, const QString& path) {
    for (auto _ : state) {
        if (!dovra::bench::decodeWithLibpng(QFile::encodeName(path).toStdString())) {
            state.SkipWithError("libpng failed");
            break;
        }
    }
}

void BM_LibpngDecodePng4000x3000(benchmark::State& state) {
    libpngDecode(state, files().png);
}
void BM_LibpngDecodePng20000x10000(benchmark::State& state) {
    libpngDecode(state, files().largePng);
}

BENCHMARK(BM_LibpngDecodePng4000x3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewPng4000x3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClickPreviewPng4000x3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholePictureThenScalePng4000x3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewBmp4000x3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibpngDecodePng20000x10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewPng20000x10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewPngClaiming10000x10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewRleBmpClaiming10000x10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--extra-memory") {
        const QString path = QString::fromLocal8Bit(argv[3]);
        const bool whole = std::string(argv[2]) == "whole";
        std::printf("%.2f\n", extraMegabytes([&] {
                        return whole ? wholePictureThenScale(path) : loadScaledPicture(path);
                    }));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    files(); // written before any timing starts
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
