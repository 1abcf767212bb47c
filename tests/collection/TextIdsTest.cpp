// SPDX-License-Identifier: GPL-3.0-or-later
#include "collection/TextIds.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace dovra {
namespace {

// Texts that differ only in a byte of their tail, in length, or not at all, through several
// growths of the table: each keeps the number it first got.
TEST(TextIds, NumbersInOrderOfComing) {
    std::vector<std::string> texts = {"", "a", std::string(1, '\0'), std::string(2, '\0')};
    for (int i = 0; i < 5000; ++i) {
        texts.push_back("Bitburger Pils " + std::to_string(i));
        texts.push_back(std::string(static_cast<std::size_t>(i % 40), 'x') + "\xE4");
    }
    TextIds ids;
    std::vector<std::uint32_t> numbers;
    for (const std::string& text : texts) {
        numbers.push_back(ids.add(text));
    }
    std::uint32_t next = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        ASSERT_LE(numbers[i], next) << i;
        const bool first = numbers[i] == next;
        next += first ? 1 : 0;
        ASSERT_EQ(ids.find(texts[i]), numbers[i]) << i;
        ASSERT_EQ(ids.add(texts[i]), numbers[i]) << i;
        ASSERT_EQ(ids.text(numbers[i]), texts[i]) << i;
    }
    EXPECT_EQ(ids.size(), next);
    EXPECT_EQ(ids.size(), 4u + 5000u + 40u);
    EXPECT_EQ(ids.find("Bitburger Pils 5000"), TextIds::none);
    ids.clear();
    EXPECT_EQ(ids.find(""), TextIds::none);
    EXPECT_EQ(ids.add("Pils"), 0u);
}

} // namespace
} // namespace dovra
