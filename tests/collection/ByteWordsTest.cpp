// SPDX-License-Identifier: GPL-3.0-or-later
#include "collection/ByteWords.h"

#include <gtest/gtest.h>
#include <string>

namespace dovra {
namespace {

// Every byte value at every place of a word, among neighbours chosen to upset the arithmetic:
// a borrow from a zero byte, a byte just at or beside the limit, high bytes. Each test answers
// exactly as a look at the bytes one by one does.
TEST(ByteWords, EachTestAnswersAsTheBytesOneByOne) {
    const std::string backgrounds[] = {
        std::string(8, 'a'),
        std::string(8, '\0'),
        std::string(8, '\xFF'),
        std::string(8, '\x80'),
        std::string(8, '\x0E'),
        std::string(8, '\x7F'),
        std::string("\x01\x00;\"\x0D\x0E\x80\x7F", 8),
    };
    const unsigned char limits[] = {1, '\r' + 1, 0x20, 0x80};
    const unsigned char sought[] = {'\0', '\n', '\r', ';', '"', 0x7F, 0x80, 0xFF};
    for (const std::string& background : backgrounds) {
        for (std::size_t place = 0; place < bytewords::wordSize; ++place) {
            for (int value = 0; value <= 0xFF; ++value) {
                std::string bytes = background;
                bytes[place] = static_cast<char>(value);
                const std::uint64_t word = bytewords::load(bytes.data());
                const auto any = [&](auto matches) {
                    for (const char c : bytes) {
                        if (matches(static_cast<unsigned char>(c))) {
                            return true;
                        }
                    }
                    return false;
                };
                SCOPED_TRACE(testing::Message() << "byte " << value << " at " << place);
                for (const unsigned char limit : limits) {
                    EXPECT_EQ(bytewords::holdsBelow(word, limit) != 0,
                              any([&](unsigned char c) { return c < limit; }))
                        << "below " << int(limit);
                }
                for (const unsigned char byte : sought) {
                    EXPECT_EQ(bytewords::holds(word, byte) != 0,
                              any([&](unsigned char c) { return c == byte; }))
                        << "holds " << int(byte);
                }
                EXPECT_EQ(bytewords::holdsHigh(word) != 0,
                          any([](unsigned char c) { return c >= 0x80; }));
            }
        }
    }
}

} // namespace
} // namespace dovra
