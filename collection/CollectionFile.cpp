/*
 * Turns records into the semicolon-separated lines of a collection file and back. A line holds
 * three numbers and five texts: splitRecordLine cuts it into views, and readRecordLine stores them
 * in a record or CapFields. appendRecordLine writes a line in place, turning any ';', line break
 * or NUL in a text into something that cannot split the line. writeCollection compacts the texts
 * first, then gathers the lines of a walk over the collection into blocks of about 1 MiB for the
 * sink.
 */
#include "CollectionFile.h"

#include "LineBreaks.h"
#include "NumberText.h"

#include <charconv>

namespace dovra {

namespace {

// A block goes to the sink once it reaches this size, so every sink call but the last gets at
// least 1 MiB.
constexpr std::size_t blockSize = std::size_t{1} << 20;

// The cheap test against '\r' comes first, so an ordinary byte such as 'A' (65) passes after one
// comparison.
bool needsMending(char c) {
    return c == ';' ||
           (static_cast<unsigned char>(c) <= '\r' && (c == '\r' || c == '\n' || c == '\0'));
}

// Writes the text at `to`, mended so that it cannot break the line; never longer than the text.
char* putMended(std::string_view text, char* to) {
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at < end) {
        const char c = *at++;
        if (!needsMending(c)) {
            *to++ = c;
        } else if (c == ';') {
            *to++ = ',';
        } else if (const std::size_t length = lineBreakLength(
                       std::string_view(at - 1, static_cast<std::size_t>(end - at + 1)), 0);
                   length > 0) {
            *to++ = ' ';
            // A break becomes a single space however many bytes it spans; at already stands past
            // its first byte, hence length - 1.
            at += length - 1;
        } // a NUL is dropped
    }
    return to;
}

char* putNumber(std::int32_t number, char* to) {
    // Eleven characters hold any int32, the longest being -2147483648.
    return std::to_chars(to, to + 11, number).ptr;
}

} // namespace

RecordLine splitRecordLine(std::string_view line) {
    // Fields that a line lacks stay empty views, and anything after an eighth ';' is dropped:
    // "1;2;3;Cola" gives the numbers 1, 2 and 3, the name Cola and four empty texts.
    std::string_view fields[8];
    std::size_t start = 0;
    for (std::size_t k = 0; k < 8; ++k) {
        const std::size_t stop = line.find(';', start);
        if (stop == std::string_view::npos) {
            fields[k] = line.substr(start);
            break;
        }
        fields[k] = line.substr(start, stop - start);
        start = stop + 1;
    }
    return {numberFromText(fields[0]),
            numberFromText(fields[1]),
            numberFromText(fields[2]),
            {fields[3], fields[4], fields[5], fields[6], fields[7]}};
}

void readRecordLine(std::string_view line, CapRecord& record) {
    storeRecordLine(splitRecordLine(line), record);
}

void storeRecordLine(const RecordLine& fields, CapRecord& record) {
    record.setSetNumber(fields.setNumber);
    record.setCapNumber(fields.capNumber);
    record.setTotalNumber(fields.totalNumber);
    record.setTexts(fields.texts);
}

void readRecordLine(std::string_view line, CapFields& record) {
    const RecordLine fields = splitRecordLine(line);
    record = {fields.setNumber,
              fields.capNumber,
              fields.totalNumber,
              std::string(fields.texts[0]),
              std::string(fields.texts[2]),
              std::string(fields.texts[1]),
              std::string(fields.texts[3]),
              std::string(fields.texts[4])};
}

void appendRecordLine(const RecordLine& record, std::string& out) {
    // Written in place into room for the longest line the record can give: three numbers of
    // at most 11 characters, the texts, seven separators and CR LF. A million lines are saved
    // without a single growth of the text.
    std::size_t longest = 3 * 11 + 7 + 2;
    for (const std::string_view text : record.texts) {
        longest += text.size();
    }
    const std::size_t start = out.size();
    // Mending never lengthens a text, so this room is always enough and the final resize only
    // trims it; texts of 20 bytes in all get 62 bytes.
    out.resize(start + longest);
    char* to = out.data() + start;
    to = putNumber(record.setNumber, to);
    *to++ = ';';
    to = putNumber(record.capNumber, to);
    *to++ = ';';
    to = putNumber(record.totalNumber, to);
    for (const std::string_view text : record.texts) {
        *to++ = ';';
        to = putMended(text, to);
    }
    *to++ = '\r';
    *to++ = '\n';
    out.resize(static_cast<std::size_t>(to - out.data()));
}

void appendRecordLine(const CapRecord& record, std::string& out) {
    appendRecordLine(
        RecordLine{record.setNumber(), record.capNumber(), record.totalNumber(), record.texts()},
        out);
}

void appendRecordLine(const CapFields& record, std::string& out) {
    appendRecordLine(RecordLine{record.setNumber,
                                record.capNumber,
                                record.totalNumber,
                                {record.name, record.foundDate, record.country, record.damage,
                                 record.imagePath}},
                     out);
}

bool writeCollection(CapCollection& collection,
                     const std::function<bool(std::string_view block)>& sink) {
    collection.compactTexts(); // a save is when the garbage of edits goes
    std::string block;
    // Slack beyond blockSize, as a block is sent only after the line that took it to blockSize or
    // past has been appended.
    block.reserve(blockSize + 4096);
    collection.reset();
    while (const CapRecord* record = collection.next()) {
        appendRecordLine(*record, block);
        if (block.size() >= blockSize) {
            if (!sink(block)) {
                collection.selectAt(collection.count() - 1); // where the finished walk would stand
                return false;
            }
            block.clear();
        }
    }
    // The rest, shorter than a block, goes last; an empty collection sends nothing.
    return block.empty() || sink(block);
}

} // namespace dovra
