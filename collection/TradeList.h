// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dovra {

// A trade partner's list of caps: the name and country of each of its lines, in Windows-1252,
// in the order of the file. Kept as one block of texts, so that a list of a million lines costs
// its texts and eight bytes a line.
class TradeList {
public:
    std::size_t size() const { return ends_.size() / 2; }
    bool empty() const { return ends_.empty(); }
    std::string_view name(std::size_t line) const { return text(2 * line); }
    std::string_view country(std::size_t line) const { return text(2 * line + 1); }
    void add(std::string_view name, std::string_view country);

private:
    std::string_view text(std::size_t i) const {
        const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(texts_).substr(begin, ends_[i] - begin);
    }

    std::string texts_;
    std::vector<std::uint32_t> ends_;
};

// Why a file is no trade list. The reader refuses it whole: a list read halfway would make the
// comparison claim caps missing that are only further down.
enum class TradeListProblem : std::uint8_t {
    None,
    NotAFile,      // a FIFO, a device, a folder
    Unreadable,    // it could not be opened or read; `error` says why
    TooLarge,      // more bytes or lines than any collection has
    Empty,         // nothing but blanks and line breaks
    NotText,       // it holds NUL bytes: a picture, a program, UTF-16
    NoColumns,     // the header names neither "Name" nor "Land"
    NoNameColumn,  // ... "Land" but not "Name"
    NoLandColumn,  // ... "Name" but not "Land"
    LineTooLong,   // a line (quoted line breaks included) longer than readers allow
    OpenQuotation, // the file ends inside a quoted field: cut short
};

struct TradeListRead {
    TradeList list;
    TradeListProblem problem = TradeListProblem::None;
    std::uint64_t line = 0; // the line of a LineTooLong or OpenQuotation, counted from 1
    int error = 0;          // the errno of an Unreadable
};

// The limits that keep a file from taking the memory: a line of a list is a few dozen bytes.
inline constexpr std::size_t tradeListLineLimit = std::size_t{1} << 20;
inline constexpr std::uint64_t tradeListByteLimit = std::uint64_t{256} << 20;
inline constexpr std::size_t tradeListLineCountLimit = 4'000'000;
// The start of a file in which a NUL shows it is no text.
inline constexpr std::uint64_t tradeListSniffBytes = 4096;

// Reads a table for spreadsheets whose header names a column "Name" and a column "Land" (in any
// case, blanks around ignored, the first of each), as the program's own CSV export writes it and
// as spreadsheets save one. Fields are separated by ";" or ",", whichever the header line names
// the two columns with (";" when both do); quoted fields follow RFC 4180, quotation marks doubled
// and line breaks inside. Lines end in CR LF, LF or CR; empty lines and lines whose name and
// country are both blank are left out. A file that is valid UTF-8 (a byte-order mark in front or
// not) is read as UTF-8, its characters that Windows-1252 has not becoming "?"; any other as
// Windows-1252.
//
// Fed in pieces of any size, so that a file is read in blocks and refused at the first block
// that shows it is no list.
class TradeListReader {
public:
    // False once the file is refused: the rest need not be read.
    bool feed(std::string_view bytes);
    TradeListRead finish();

private:
    void take(char c);
    void endField();
    void endRecord();
    bool readHeader();
    void refuse(TradeListProblem problem, std::uint64_t line = 0);
    void checkUtf8(unsigned char byte);

    TradeListRead read_;
    bool refused_ = false;
    // A header without the columns is told only once the file's start has shown no NUL: a
    // picture's first "line" names no column either, yet it is no text at all.
    TradeListProblem headerProblem_ = TradeListProblem::None;
    std::uint64_t seen_ = 0;
    bool sawText_ = false;
    std::uint64_t line_ = 1;
    std::uint64_t recordLine_ = 1; // where the record being read began
    std::size_t recordBytes_ = 0;
    bool afterCr_ = false;

    // Until the header is read its bytes are kept whole: the separator is not known yet.
    bool inHeader_ = true;
    std::string header_;
    char separator_ = ';';
    std::size_t nameColumn_ = 0;
    std::size_t countryColumn_ = 0;

    // The field being read.
    std::size_t column_ = 0;
    bool fieldStart_ = true;
    bool quoted_ = false;
    bool quoteSeen_ = false; // a quotation mark inside a quoted field: doubled, or the end
    std::string field_;
    std::string name_;
    std::string country_;

    // Whether every byte so far is valid UTF-8: the continuation bytes still owed, and the
    // range the next one must lie in (overlong forms and surrogates are not UTF-8).
    bool utf8_ = true;
    int owed_ = 0;
    unsigned char nextLow_ = 0x80;
    unsigned char nextHigh_ = 0xBF;
};

// Reads the list from memory, or from the file at the path: only a regular file is opened, and
// without waiting, so that a FIFO cannot hold the program up; /dev/zero is not even opened.
TradeListRead readTradeList(std::string_view bytes);
TradeListRead readTradeListFile(const std::string& path);

} // namespace dovra
