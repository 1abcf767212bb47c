// SPDX-License-Identifier: GPL-3.0-or-later
#include "TradeList.h"

#include "Windows1252.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dovra {

namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// True for an empty text as well as one of spaces and tabs only.
bool isBlank(std::string_view text) {
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

// A text with nothing but blanks becomes the empty view, not a view of its blanks.
std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Only ASCII capitals are lowered, and the title must be given in lowercase. For example, " NAME "
// names "name", but "Namen" does not.
bool namesColumn(std::string_view field, std::string_view title) {
    field = trimmed(field);
    if (field.size() != title.size()) {
        return false;
    }
    for (std::size_t i = 0; i < field.size(); ++i) {
        char c = field[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != title[i]) {
            return false;
        }
    }
    return true;
}

// The header line's fields with the separator, quotation marks taken off as RFC 4180 says.
std::vector<std::string> headerFields(std::string_view header, char separator) {
    // Starts with one empty field, so n separators give n + 1 fields and an empty header gives
    // one.
    std::vector<std::string> fields(1);
    bool quoted = false;
    bool fieldStart = true;
    for (std::size_t i = 0; i < header.size(); ++i) {
        const char c = header[i];
        if (quoted) {
            if (c != '"') {
                fields.back() += c;
            } else if (i + 1 < header.size() && header[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else {
                // The closing mark. Characters after it, before the next separator, are still
                // added to the same field.
                quoted = false;
            }
        } else if (c == separator) {
            fields.emplace_back();
            fieldStart = true;
            continue;
        } else if (c == '"' && fieldStart) {
            quoted = true;
        } else {
            fields.back() += c;
        }
        fieldStart = false;
    }
    return fields;
}

struct HeaderColumns {
    std::size_t name = 0;
    std::size_t country = 0;
    bool hasName = false;
    bool hasCountry = false;
    int found() const { return int{hasName} + int{hasCountry}; }
};

HeaderColumns findColumns(std::string_view header, char separator) {
    const std::vector<std::string> fields = headerFields(header, separator);
    HeaderColumns columns;
    // namesColumn compares against two different titles, so one field can be taken for at most one
    // of the columns.
    for (std::size_t i = fields.size(); i-- > 0;) { // backwards, so that the first one stays
        if (namesColumn(fields[i], "name")) {
            columns.name = i;
            columns.hasName = true;
        }
        if (namesColumn(fields[i], "land")) {
            columns.country = i;
            columns.hasCountry = true;
        }
    }
    return columns;
}

// One read, again when a signal broke it off: the bytes read, 0 at the end, -1 on an error.
ssize_t readBlock(int descriptor, char* into, std::size_t want) {
    for (;;) {
        const ssize_t got = ::read(descriptor, into, want);
        // Only EINTR is retried; a count or any other error is returned as it is.
        if (got >= 0 || errno != EINTR) {
            return got;
        }
    }
}

// An empty list with the problem and, for Unreadable, the errno.
TradeListRead refused(TradeListProblem problem, int error = 0) {
    TradeListRead read;
    read.problem = problem;
    read.error = error;
    return read;
}

} // namespace

// Each line pushes two ends, name then country, so name(i) and country(i) are the texts 2i and 2i
// + 1.
void TradeList::add(std::string_view name, std::string_view country) {
    texts_ += name;
    ends_.push_back(static_cast<std::uint32_t>(texts_.size()));
    texts_ += country;
    ends_.push_back(static_cast<std::uint32_t>(texts_.size()));
}

// Header bytes and quoted bytes go one by one through take. Outside them, runs of ordinary bytes
// are taken in one step and only the bytes that end a run go through take.
bool TradeListReader::feed(std::string_view bytes) {
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    while (at < end && !refused_) {
        if (inHeader_ || quoted_) {
            take(*at++);
            continue;
        }
        // Between the characters that mean something, whole runs of a field at once: a list of
        // a hundred thousand lines is read in a few milliseconds.
        const char* run = at;
        // Stops at every byte that take treats specially: the separator, a quotation mark, CR, LF
        // and NUL.
        while (run < end && *run != separator_ && *run != '"' && *run != '\n' && *run != '\r' &&
               *run != '\0') {
            ++run;
        }
        // The byte at `at` is itself special, so take handles it.
        if (run == at) {
            take(*at++);
            continue;
        }
        const auto length = static_cast<std::size_t>(run - at);
        // Counted against the line limit as take counts a single byte, so the limit does not
        // depend on how the bytes came.
        recordBytes_ += length;
        if (recordBytes_ > tradeListLineLimit) {
            refuse(TradeListProblem::LineTooLong, recordLine_);
            break;
        }
        // An ASCII byte with no continuation owed leaves the UTF-8 state as it is, so only those
        // bytes are checked.
        for (const char* c = at; utf8_ && c < run; ++c) {
            if (owed_ > 0 || static_cast<unsigned char>(*c) >= 0x80) {
                checkUtf8(static_cast<unsigned char>(*c));
            }
        }
        // Only the two columns wanted are kept; other fields are skipped without being stored.
        if (column_ == nameColumn_ || column_ == countryColumn_) {
            field_.append(at, length);
        }
        fieldStart_ = false;
        // Text between a CR and an LF makes that LF a line break of its own, so afterCr_ has to be
        // cleared here as take would.
        afterCr_ = false;
        at = run;
    }
    return !refused_;
}

// Drops whatever was read so far: a refused file yields no list, only the problem and its line.
void TradeListReader::refuse(TradeListProblem problem, std::uint64_t line) {
    refused_ = true;
    read_ = TradeListRead();
    read_.problem = problem;
    read_.line = line;
}

void TradeListReader::checkUtf8(unsigned char byte) {
    // A continuation byte must lie in the range the lead byte set. After the first, later ones are
    // back to 0x80 to 0xBF.
    if (owed_ > 0) {
        if (byte < nextLow_ || byte > nextHigh_) {
            utf8_ = false;
        }
        --owed_;
        nextLow_ = 0x80;
        nextHigh_ = 0xBF;
        return;
    }
    if (byte < 0x80) {
        return;
    }
    // 0xC0 and 0xC1 are left out: they would only start overlong forms of ASCII.
    if (byte >= 0xC2 && byte <= 0xDF) {
        owed_ = 1;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        owed_ = 2;
        nextLow_ = byte == 0xE0 ? 0xA0 : 0x80;  // shorter forms of the same characters
        nextHigh_ = byte == 0xED ? 0x9F : 0xBF; // surrogates
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        owed_ = 3;
        nextLow_ = byte == 0xF0 ? 0x90 : 0x80;
        nextHigh_ = byte == 0xF4 ? 0x8F : 0xBF; // beyond U+10FFFF
    } else {
        // Continuation bytes with no lead byte, and 0xF5 to 0xFF, never start a character.
        utf8_ = false;
    }
}

void TradeListReader::take(char c) {
    // A NUL refuses the file at any point, even after a header problem has been found, so a binary
    // file is reported as NotText.
    if (c == '\0') {
        refuse(TradeListProblem::NotText);
        return;
    }
    // With a header problem known, bytes are only counted until tradeListSniffBytes, so that a
    // later NUL can still turn the problem into NotText.
    if (headerProblem_ != TradeListProblem::None) {
        if (++seen_ >= tradeListSniffBytes) {
            refuse(headerProblem_);
        }
        return;
    }
    ++seen_;
    if (utf8_) {
        checkUtf8(static_cast<unsigned char>(c));
    }
    const bool lineBreak = c == '\r' || c == '\n';
    // CR LF counts as one line break. For "a\r\nb", line_ goes from 1 to 2 at the CR and stays
    // there at the LF.
    if (lineBreak && !(c == '\n' && afterCr_)) {
        ++line_;
    }
    afterCr_ = c == '\r';
    // Every byte of a record counts, line breaks inside quotes included, so a quotation that is
    // never closed cannot grow without end.
    if (++recordBytes_ > tradeListLineLimit) {
        refuse(TradeListProblem::LineTooLong, recordLine_);
        return;
    }

    if (inHeader_) {
        // Only the line's end matters yet: a doubled quotation mark opens and closes again.
        if (c == '"') {
            quoted_ = !quoted_;
        }
        // The first line break outside quotes ends the header. With CR LF, the LF then reaches the
        // body as an empty record, which endRecord leaves out.
        if (lineBreak && !quoted_) {
            readHeader();
        } else {
            header_ += c;
        }
        return;
    }

    // quoteSeen_ holds a quotation mark until the next byte shows whether it was doubled or closed
    // the field.
    if (quoted_) {
        if (!quoteSeen_) {
            if (c == '"') {
                quoteSeen_ = true;
            } else if (column_ == nameColumn_ || column_ == countryColumn_) {
                field_ += c;
            }
            return;
        }
        quoteSeen_ = false;
        if (c == '"') {
            field_ += '"';
            return;
        }
        quoted_ = false; // the field's closing mark; what follows counts as outside
    }
    if (c == separator_) {
        endField();
    } else if (lineBreak) {
        endField();
        endRecord();
    } else if (c == '"' && fieldStart_) {
        quoted_ = true;
        fieldStart_ = false;
    } else {
        fieldStart_ = false;
        if (column_ == nameColumn_ || column_ == countryColumn_) {
            field_ += c;
        }
    }
}

// swap hands over the field's text without copying it; field_ is then emptied for the next column.
void TradeListReader::endField() {
    if (column_ == nameColumn_) {
        name_.swap(field_);
    } else if (column_ == countryColumn_) {
        country_.swap(field_);
    }
    field_.clear();
    ++column_;
    fieldStart_ = true;
    quoted_ = false;
    quoteSeen_ = false;
}

void TradeListReader::endRecord() {
    // A line whose name and country are both blank, such as ";;", adds nothing, and it does not
    // count against the line limit.
    if (!isBlank(name_) || !isBlank(country_)) {
        // Checked before the add, so at most tradeListLineCountLimit lines are kept.
        if (read_.list.size() >= tradeListLineCountLimit) {
            refuse(TradeListProblem::TooLarge);
            return;
        }
        read_.list.add(name_, country_);
    }
    name_.clear();
    country_.clear();
    column_ = 0;
    recordBytes_ = 0;
    // The line break has already advanced line_, so the next record begins on the following line.
    recordLine_ = line_;
}

bool TradeListReader::readHeader() {
    std::string_view header = header_;
    // The byte-order mark is taken off only for matching the columns; header_ itself keeps it.
    if (header.starts_with(byteOrderMark)) {
        header.remove_prefix(byteOrderMark.size());
    }
    // Blank lines before the header are skipped, and the next line is tried as the header.
    if (isBlank(header)) { // an empty line in front of the header
        header_.clear();
        recordBytes_ = 0;
        recordLine_ = line_;
        return false;
    }
    // The separator with which the header names more of the two; the program's own first.
    const HeaderColumns semicolon = findColumns(header, ';');
    const HeaderColumns comma = findColumns(header, ',');
    // Needs strictly more, so a tie goes to ";". For example, "Name,Land" read with ";" is one
    // field that names nothing, while read with "," it names both columns.
    const bool byComma = comma.found() > semicolon.found();
    const HeaderColumns& columns = byComma ? comma : semicolon;
    if (!columns.hasName || !columns.hasCountry) {
        // The problem is kept, not reported at once. The file is refused only after
        // tradeListSniffBytes bytes without a NUL; until then take counts the bytes.
        headerProblem_ = (columns.hasName      ? TradeListProblem::NoLandColumn
                          : columns.hasCountry ? TradeListProblem::NoNameColumn
                                               : TradeListProblem::NoColumns);
        if (seen_ >= tradeListSniffBytes) {
            refuse(headerProblem_);
        }
        return false;
    }
    separator_ = byComma ? ',' : ';';
    nameColumn_ = columns.name;
    countryColumn_ = columns.country;
    inHeader_ = false;
    quoted_ = false;
    // Assigning a new string gives up the header's memory, which clear would keep.
    header_ = std::string();
    recordBytes_ = 0;
    recordLine_ = line_;
    return true;
}

TradeListRead TradeListReader::finish() {
    // A refusal during feed comes first, then a header problem, then a quotation left open.
    if (refused_) {
        return std::move(read_);
    }
    if (headerProblem_ != TradeListProblem::None) {
        return refused(headerProblem_);
    }
    // In the body, quoteSeen_ at the end means the last byte was the closing mark, so the field is
    // complete.
    if (quoted_ && (inHeader_ || !quoteSeen_)) {
        TradeListRead read = refused(TradeListProblem::OpenQuotation);
        read.line = recordLine_;
        return read;
    }
    // The file ended before the header's line break, so the bytes gathered are read as the header
    // now. False means they were blank or named too few columns.
    if (inHeader_ && !readHeader()) {
        if (refused_) {
            return std::move(read_);
        }
        // Blank bytes only give Empty. A header problem is returned here even when fewer than
        // tradeListSniffBytes bytes were seen, as there are no more to come.
        return refused(headerProblem_ != TradeListProblem::None ? headerProblem_
                                                                : TradeListProblem::Empty);
    }
    // Any text, any separator or a closing mark on the last line means there is a record left that
    // no line break ended.
    if (!fieldStart_ || column_ > 0 || quoteSeen_) { // the last line has no line break
        endField();
        endRecord();
        if (refused_) {
            return std::move(read_);
        }
    }
    // Converted only when every byte was valid UTF-8 and no sequence was cut off at the end;
    // otherwise the texts stay as read, as Windows-1252.
    if (utf8_ && owed_ == 0) {
        TradeList converted;
        for (std::size_t i = 0; i < read_.list.size(); ++i) {
            converted.add(windows1252FromUtf8(read_.list.name(i)),
                          windows1252FromUtf8(read_.list.country(i)));
        }
        read_.list = std::move(converted);
    }
    return std::move(read_);
}

TradeListRead readTradeList(std::string_view bytes) {
    TradeListReader reader;
    reader.feed(bytes);
    return reader.finish();
}

TradeListRead readTradeListFile(const std::string& path) {
    // stat looks at the path without opening it.
    struct stat status {};
    // A device is not even opened: opening some of them already does something.
    if (::stat(path.c_str(), &status) != 0) {
        return refused(TradeListProblem::Unreadable, errno);
    }
    if (!S_ISREG(status.st_mode)) {
        return refused(TradeListProblem::NotAFile);
    }
    // O_NONBLOCK keeps the open from waiting if the path is now a FIFO. fstat then checks the file
    // actually opened, which need not be the one stat saw.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        return refused(TradeListProblem::Unreadable, errno);
    }
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return refused(TradeListProblem::NotAFile);
    }
    // The size of the opened file, as fstat gave it.
    if (static_cast<std::uint64_t>(status.st_size) > tradeListByteLimit) {
        ::close(descriptor);
        return refused(TradeListProblem::TooLarge);
    }
    TradeListReader reader;
    // Read in 64 KiB blocks.
    std::vector<char> block(std::size_t{64} << 10);
    // Up to the size it had when opened: a file that grows meanwhile is not followed.
    for (auto left = static_cast<std::uint64_t>(status.st_size); left > 0;) {
        const ssize_t got =
            readBlock(descriptor, block.data(), std::min<std::uint64_t>(left, block.size()));
        if (got < 0) {
            const int error = errno;
            ::close(descriptor);
            return refused(TradeListProblem::Unreadable, error);
        }
        // 0 means the file became shorter than its size at open. False means the reader refused
        // the file, so nothing more is read.
        if (got == 0 ||
            !reader.feed(std::string_view(block.data(), static_cast<std::size_t>(got)))) {
            break;
        }
        left -= static_cast<std::uint64_t>(got);
    }
    ::close(descriptor);
    // After a refusal, finish returns the refused read, not a partial list.
    return reader.finish();
}

} // namespace dovra
