// SPDX-License-Identifier: GPL-3.0-or-later
// The browser test's hands on the program's code: exports a collection file as a catalogue with
// the very writer "Exportieren..." uses, and answers from the program's own folding and similar
// names, so that the page's search is checked against them.
//
//   catalogue_export_tool export <collection> <page.html> [ohne-bilder]
//   catalogue_export_tool fold <texts>                (UTF-8, one a line) -> JSON word lists
//   catalogue_export_tool similar <collection> <texts> -> JSON [[position, percent], ...] each
#include "app/ExportWriters.h"
#include "collection/AtomicFile.h"
#include "collection/CollectionReader.h"
#include "collection/NameFolding.h"
#include "collection/NameIndex.h"
#include "collection/Windows1252.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>
#include <cstdio>
#include <fcntl.h>
#include <numeric>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace dovra;

// False when the file cannot be opened or its size taken; the whole file is read by its descriptor
// with the size fstat gives.
bool readCollection(const char* path, CapCollection& collection) {
    const int descriptor = ::open(path, O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0) {
        return false;
    }
    collection = readCollectionAside(descriptor, static_cast<std::uint64_t>(status.st_size), {});
    ::close(descriptor);
    return true;
}

// Each line of the UTF-8 file becomes Windows-1252, as the program holds text; a missing file
// gives no texts, and the empty piece a final newline leaves is dropped, so "a\nb\n" gives two
// texts while an empty line inside stays.
std::vector<std::string> lines(const char* path) {
    QFile file(QString::fromLocal8Bit(path));
    std::vector<std::string> texts;
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : file.readAll().split('\n')) {
            texts.push_back(windows1252FromUtf8(line.toStdString()));
        }
    }
    if (!texts.empty() && texts.back().empty()) {
        texts.pop_back();
    }
    return texts;
}

// Each Windows-1252 byte becomes one character, so the folded words print as UTF-8 in the JSON.
QString utf8Of(const std::string& windows1252) {
    std::string text;
    for (const char byte : windows1252) {
        text +=
            QString(QChar(unicodeFromWindows1252(static_cast<unsigned char>(byte)))).toStdString();
    }
    return QString::fromStdString(text);
}

// Every record goes out in stored order, positions 0 to count - 1; the heading's date is fixed so
// that each run writes the same page.
int exportCatalogue(const char* collectionPath, const char* target, bool withoutPictures) {
    CapCollection collection;
    if (!readCollection(collectionPath, collection)) {
        std::fprintf(stderr, "cannot read %s\n", collectionPath);
        return 1;
    }
    std::vector<std::int32_t> positions(static_cast<std::size_t>(collection.count()));
    std::iota(positions.begin(), positions.end(), 0);
    const PrintHeading heading{QStringLiteral("14.12.2026"), {}, positions.size()};
    const PrintProgress progress;
    AtomicFile file(target);
    if (!file.open()) {
        return 1;
    }
    const ExportType type =
        withoutPictures ? ExportType::HtmlCatalogueWithoutPictures : ExportType::HtmlCatalogue;
    const FileResult written =
        exportWriter(type).write(file, {collection, RowPositions(positions), heading, progress});
    // The file is committed only when the writer succeeded; exit 0 on success, 1 on any failure.
    return written && file.commit() ? 0 : 1;
}

void print(const QJsonArray& array) {
    std::fputs(QJsonDocument(array).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputc('\n', stdout);
}

// One array of folded words per input line, in the lines' order, printed as one JSON line.
int fold(const char* textsPath) {
    QJsonArray all;
    for (const std::string& text : lines(textsPath)) {
        QJsonArray words;
        for (const std::string& word : foldedWords(text)) {
            words.append(utf8Of(word));
        }
        all.append(words);
    }
    print(all);
    return 0;
}

// The limit is the collection's size, so no similar name is cut off; each text gives its pairs of
// position and percent.
int similar(const char* collectionPath, const char* textsPath) {
    CapCollection collection;
    if (!readCollection(collectionPath, collection)) {
        return 1;
    }
    const NameIndex index(collection);
    QJsonArray all;
    for (const std::string& text : lines(textsPath)) {
        QJsonArray found;
        for (const NameIndex::Similar& s :
             index.similar(text, {}, static_cast<std::size_t>(collection.count()))) {
            found.append(QJsonArray{s.position, s.percent});
        }
        all.append(found);
    }
    print(all);
    return 0;
}

} // namespace

// Exit 2 for wrong use, apart from 1 for a failed command; any fifth argument to export means the
// catalogue without pictures, whatever it says.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "export" && (argc == 4 || argc == 5)) {
        return exportCatalogue(argv[2], argv[3], argc == 5);
    }
    if (command == "fold" && argc == 3) {
        return fold(argv[2]);
    }
    if (command == "similar" && argc == 4) {
        return similar(argv[2], argv[3]);
    }
    std::fprintf(stderr, "usage: %s export|fold|similar ...\n", argv[0]);
    return 2;
}
