#include "CollectionFile.h"

#include "NumberText.h"

namespace dovra {

namespace {

constexpr std::size_t blockSize = std::size_t{1} << 20;

bool needsMending(char c) {
    return c == ';' ||
           (static_cast<unsigned char>(c) <= '\r' && (c == '\r' || c == '\n' || c == '\0'));
}

void appendMended(std::string_view text, std::string& out) {
    std::size_t at = 0;
    while (at < text.size() && !needsMending(text[at])) {
        ++at;
    }
    out.append(text.substr(0, at));
    // Only texts that would break the line pay for the byte-wise copy.
    while (at < text.size()) {
        const char c = text[at++];
        if (c == ';') {
            out += ',';
        } else if (c == '\r' || c == '\n') {
            out += ' ';
            const char partner = c == '\r' ? '\n' : '\r';
            if (at < text.size() && text[at] == partner) {
                ++at;
            }
        } else if (c != '\0') {
            out += c;
        }
    }
}

} // namespace

RecordLine splitRecordLine(std::string_view line) {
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
    const RecordLine fields = splitRecordLine(line);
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
    out += textFromNumber(record.setNumber);
    out += ';';
    out += textFromNumber(record.capNumber);
    out += ';';
    out += textFromNumber(record.totalNumber);
    for (const std::string_view text : record.texts) {
        out += ';';
        appendMended(text, out);
    }
    out += "\r\n";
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
    return block.empty() || sink(block);
}

} // namespace dovra
