#include "CollectionWriter.h"

#include "RecordLineCodec.h"

#include <memory>

namespace dovra {

namespace {

constexpr std::size_t blockSize = std::size_t{1} << 20;

} // namespace

bool writeCollection(const CapCollection& collection,
                     const std::function<bool(std::string_view block)>& sink) {
    // Lines are written straight into a buffer of fixed room rather than appended to a string,
    // whose growth would first fill every byte with zeros.
    std::size_t room = blockSize + 4096;
    std::unique_ptr<char[]> block(new char[room]);
    std::size_t used = 0;
    const auto flush = [&] {
        const bool taken = sink(std::string_view(block.get(), used));
        used = 0;
        return taken;
    };
    for (const CapRecord& record : collection) {
        const RecordLine line{record.setNumber(), record.capNumber(), record.totalNumber(),
                              record.texts()};
        const std::size_t longest = longestLine(line);
        if (longest > room - used && used > 0 && !flush()) {
            return false;
        }
        if (longest > room) { // a record with texts of megabytes
            room = longest;
            block.reset(new char[room]);
        }
        used = static_cast<std::size_t>(putRecordLine(line, block.get() + used) - block.get());
        if (used >= blockSize && !flush()) {
            return false;
        }
    }
    return used == 0 || flush();
}

} // namespace dovra
