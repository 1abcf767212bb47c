// SPDX-License-Identifier: GPL-3.0-or-later
#include "CatalogueHtml.h"

#include "CatalogueTexts.h"
#include "Thumbnail.h"
#include "collection/NameFolding.h"
#include "collection/NumberText.h"
#include "collection/OverviewRules.h"
#include "collection/PositionGroups.h"
#include "collection/Windows1252.h"
#include "picture/PictureFile.h"
#include "picture/PictureSet.h"
#include "resources/CataloguePage.h"
#include "ui/toolkit/Text.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

namespace dovra {

namespace {

constexpr std::string_view dataMarker = "<!--DOVRA-DATEN-->";
// Records go out in groups: a group's pictures are made side by side, then its text written.
constexpr std::size_t groupSize = 256;

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// One character of a JSON string inside the page's <script>: what could end the script or be
// read as markup ("<", ">", "&") and what JavaScript once took for line ends goes as \u escape.
void appendJsonCharacter(std::string& out, char32_t c) {
    static constexpr char hex[] = "0123456789abcdef";
    if (c == '"' || c == '\\') {
        out += '\\';
        out += static_cast<char>(c);
    } else if (c < 0x20 || c == '<' || c == '>' || c == '&' || c == 0x2028 || c == 0x2029) {
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) {
            out += hex[(c >> shift) & 0xF];
        }
    } else {
        appendUtf8(out, c);
    }
}

// A record's text, Windows-1252 bytes, as a JSON string.
void appendJsonText(std::string& out, std::string_view windows1252) {
    out += '"';
    for (const char byte : windows1252) {
        appendJsonCharacter(out, unicodeFromWindows1252(static_cast<unsigned char>(byte)));
    }
    out += '"';
}

// The program's own texts, UTF-8 from the sources; only ASCII needs escaping there.
void appendJsonUtf8(std::string& out, std::string_view utf8) {
    out += '"';
    for (const char byte : utf8) {
        const auto c = static_cast<unsigned char>(byte);
        if (c < 0x80) {
            appendJsonCharacter(out, c);
        } else {
            out += byte;
        }
    }
    out += '"';
}

// The folding table as the page looks characters up: each character Windows-1252 holds, as
// Unicode, with the letters it folds to.
void appendFoldingTable(std::string& out) {
    out += '{';
    for (int byte = 0; byte < 256; ++byte) {
        out += byte == 0 ? "\"" : ",\"";
        appendJsonCharacter(out, unicodeFromWindows1252(static_cast<unsigned char>(byte)));
        out += "\":";
        appendJsonUtf8(out, foldedCharacter(static_cast<unsigned char>(byte)));
    }
    out += '}';
}

// The JPEG of a picture within the thumbnail's square, base64 as a data: URI takes it; empty
// when it cannot be read.
QByteArray thumbnail(const QString& path) {
    QImage picture = loadThumbnail(path, QSize(catalogueThumbnailSide, catalogueThumbnailSide));
    if (picture.isNull()) {
        return {};
    }
    if (picture.hasAlphaChannel()) {
        // A JPEG has no transparency: a cut-out's outside becomes the card's white, not black.
        QImage onWhite(picture.size(), QImage::Format_RGB32);
        onWhite.fill(Qt::white);
        QPainter(&onWhite).drawImage(0, 0, picture);
        picture = onWhite;
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(catalogueThumbnailQuality);
    writer.setOptimizedWrite(true);
    if (!writer.write(picture)) {
        return {};
    }
    return jpeg.toBase64();
}

struct Pending {
    std::string text; // the record's JSON array, open before its pictures
    QString first;    // its first picture
};

// The first and the second picture of each pending record, made on every core.
std::vector<std::array<QByteArray, 2>> thumbnails(const std::vector<Pending>& pending) {
    std::vector<std::array<QByteArray, 2>> made(pending.size());
    std::atomic<std::size_t> next{0};
    const std::size_t threads =
        std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), pending.size());
    // Memory running out on a helper thread must not end the program: the failure is handed
    // to this thread, which gives up the export as it does for its own.
    std::vector<std::exception_ptr> failures(std::max<std::size_t>(threads, 1));
    const auto work = [&](std::exception_ptr& failure) {
        try {
            for (std::size_t i = next++; i < pending.size(); i = next++) {
                if (pending[i].first.isEmpty()) {
                    continue;
                }
                made[i][0] = thumbnail(pending[i].first);
                const QStringList all = picture::picturesOf(pending[i].first);
                if (all.size() > 1) {
                    made[i][1] = thumbnail(all[1]);
                }
            }
        } catch (...) {
            failure = std::current_exception();
            next = pending.size(); // the others stop too
        }
    };
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(work, std::ref(failures[t]));
        } catch (const std::system_error&) {
            break; // fewer threads do the same work
        }
    }
    work(failures[0]);
    for (std::thread& helper : helpers) {
        helper.join();
    }
    for (const std::exception_ptr& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
    return made;
}

// Countries as the overview counts them: outer blanks and case do not matter. Each goes out once,
// as its first record spells it, so that the page's choice of a country finds all of them.
std::string countryKey(std::string_view country) {
    std::string key(withoutOuterBlanks(country));
    for (char& c : key) {
        c = static_cast<char>(smallLetter(static_cast<unsigned char>(c)));
    }
    return key;
}

void writeDoublesKeyOf(const CapRecord& record, std::string& key) {
    writeDoublesKey(record.name(), record.country(), key);
}

// The data up to the first record: the page's texts, the heading and the folding table.
std::string dataOpening(const PrintHeading& heading, bool withPictures) {
    std::string out = "{\"texte\":{";
    bool first = true;
    for (const auto& [name, text] : texts::catalogue::kPage) {
        out += first ? "\"" : ",\"";
        first = false;
        out += name;
        out += "\":";
        appendJsonUtf8(out, text);
    }
    out += "},\"datum\":";
    appendJsonUtf8(out, heading.date.toStdString());
    out += ",\"beschreibung\":";
    appendJsonUtf8(out, heading.description.toStdString());
    out += withPictures ? ",\"bilder\":true" : ",\"bilder\":false";
    out += ",\"falten\":";
    appendFoldingTable(out);
    out += ",\"kappen\":[";
    return out;
}

} // namespace

bool writeCatalogue(const ByteSink& write, const CapCollection& collection, RowPositions rows,
                    const PrintHeading& heading, CataloguePictures pictures,
                    const PrintProgress& progress) {
    const std::span<const unsigned char> page = resources::cataloguePage();
    const std::string_view pageText(reinterpret_cast<const char*>(page.data()), page.size());
    const std::size_t marker = pageText.find(dataMarker);
    if (!write(pageText.substr(0, marker)) ||
        !write("<script type=\"application/json\" id=\"daten\">") ||
        !write(dataOpening(heading, pictures == CataloguePictures::Thumbnails))) {
        return false;
    }
    PositionGroups doubles(&writeDoublesKeyOf);
    doubles.build(collection);
    const std::span<const PositionGroups::Id> groupOf = doubles.groupsByPosition();
    const bool withPictures = pictures == CataloguePictures::Thumbnails;

    std::unordered_map<std::string, std::size_t> countryNumbers;
    std::vector<std::string> countries;
    std::vector<Pending> pending;
    std::string out;
    std::size_t row = 0;
    std::size_t listed = 0;
    bool written = true;
    const auto flush = [&] {
        std::vector<std::array<QByteArray, 2>> made;
        if (withPictures) {
            made = thumbnails(pending);
        }
        for (std::size_t i = 0; i < pending.size(); ++i) {
            out += pending[i].text;
            if (withPictures) {
                for (const QByteArray& picture : made[i]) {
                    out += ",\"";
                    out.append(picture.constData(), static_cast<std::size_t>(picture.size()));
                    out += '"';
                }
            }
            out += ']';
        }
        pending.clear();
        written = write(out);
        out.clear();
        return written;
    };
    collection.forEachAt(rows, [&](const CapRecord* record) {
        const std::int32_t position = rows[row++];
        if (!record) {
            return true;
        }
        Pending next;
        std::string& text = next.text;
        text += listed++ > 0 ? ",[" : "[";
        appendJsonUtf8(text, capCaption(record->setNumber(), record->capNumber()));
        text += ',';
        appendJsonText(text, record->name());
        const auto [found, added] =
            countryNumbers.try_emplace(countryKey(record->country()), countries.size());
        if (added) {
            countries.emplace_back(withoutOuterBlanks(record->country()));
        }
        text += ',' + std::to_string(found->second) + ',';
        appendJsonText(text, record->foundDate());
        text += ',';
        appendJsonText(text, record->damage());
        text += ',' + std::to_string(doubles.size(groupOf[static_cast<std::size_t>(position)]));
        if (withPictures) {
            next.first = toolkit::toQString(record->imagePath());
        }
        pending.push_back(std::move(next));
        if (pending.size() == groupSize) {
            if (!flush()) {
                return false;
            }
            if (progress) {
                progress(row);
            }
        }
        return true;
    });
    if (!written || !flush()) {
        return false;
    }
    out = "],\"laender\":[";
    for (std::size_t i = 0; i < countries.size(); ++i) {
        out += i > 0 ? "," : "";
        appendJsonText(out, countries[i]);
    }
    out += "]}</script>";
    return write(out) && write(pageText.substr(marker + dataMarker.size()));
}

} // namespace dovra
