// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace dovra {

// The five texts of a record, in their order in the collection file.
enum class TextField : std::uint8_t { Name, FoundDate, Country, Damage, ImagePath };
constexpr std::size_t textFieldCount = 5;
inline constexpr std::array<TextField, textFieldCount> textFields = {
    TextField::Name, TextField::FoundDate, TextField::Country, TextField::Damage,
    TextField::ImagePath};

// A record's five texts as views, each reached by its field; a loop over them goes in TextField
// order.
class RecordTexts {
public:
    std::string_view& operator[](TextField field) { return texts_[index(field)]; }
    std::string_view operator[](TextField field) const { return texts_[index(field)]; }
    auto begin() { return texts_.begin(); }
    auto end() { return texts_.end(); }
    auto begin() const { return texts_.begin(); }
    auto end() const { return texts_.end(); }

private:
    static constexpr std::size_t index(TextField field) { return static_cast<std::size_t>(field); }
    std::array<std::string_view, textFieldCount> texts_{};
};

// One cap's contents as plain values, for records not (yet) in a collection. Texts hold
// Windows-1252 bytes and are compared byte for byte; they stand in TextField order.
struct CapFields {
    std::int32_t setNumber = 0;
    std::int32_t capNumber = 0;
    std::int32_t totalNumber = 0;
    // Defaults spelled out, so that a designated initialisation names only the texts it sets.
    std::string name{};
    std::string foundDate{};
    std::string country{};
    std::string damage{};
    std::string imagePath{};

    std::string& text(TextField field);
    const std::string& text(TextField field) const;
    // Views of the texts, valid while they stay unchanged.
    RecordTexts texts() const;
    void setTexts(const RecordTexts& texts);

    bool operator==(const CapFields&) const = default;
};

// One collected bottle cap as its collection holds it: sixteen bytes, its texts kept together
// with those of the other records of its block (RecordBlock). Only a collection makes records,
// and a record never moves. A text view stays valid until a text of any record of the same
// collection changes.
class CapRecord {
public:
    CapRecord(const CapRecord&) = delete;
    CapRecord& operator=(const CapRecord&) = delete;

    std::int32_t setNumber() const { return setNumber_; }
    std::int32_t capNumber() const { return capNumber_; }
    std::int32_t totalNumber() const { return totalNumber_; }
    void setSetNumber(std::int32_t number) { setNumber_ = number; }
    void setCapNumber(std::int32_t number) { capNumber_ = number; }
    void setTotalNumber(std::int32_t number) { totalNumber_ = number; }

    // Inline, as list refreshes and sorts read a million texts in a row.
    std::string_view text(TextField field) const {
        if (textsAt_ == noTexts) {
            return {};
        }
        const char* group = arena() + textsAt_;
        const auto* lengths = reinterpret_cast<const unsigned char*>(group);
        // Nearly every text is shorter than 128 bytes: then the lengths are the five bytes as
        // they stand.
        if ((lengths[0] | lengths[1] | lengths[2] | lengths[3] | lengths[4]) >= 0x80) {
            return longText(field);
        }
        std::size_t from = textFieldCount;
        for (std::size_t i = 0; i < static_cast<std::size_t>(field); ++i) {
            from += lengths[i];
        }
        return {group + from, lengths[static_cast<std::size_t>(field)]};
    }
    std::string_view name() const { return text(TextField::Name); }
    std::string_view country() const { return text(TextField::Country); }
    std::string_view foundDate() const { return text(TextField::FoundDate); }
    std::string_view damage() const { return text(TextField::Damage); }
    std::string_view imagePath() const { return text(TextField::ImagePath); }

    // A changed text goes to the end of its block's texts; the old bytes stay as garbage until
    // the collection is next opened into or saved. The new text may be a view into any record.
    void setText(TextField field, std::string_view text);
    void setName(std::string_view text) { setText(TextField::Name, text); }
    void setCountry(std::string_view text) { setText(TextField::Country, text); }
    void setFoundDate(std::string_view text) { setText(TextField::FoundDate, text); }
    void setDamage(std::string_view text) { setText(TextField::Damage, text); }
    void setImagePath(std::string_view text) { setText(TextField::ImagePath, text); }
    // All five at once, copied once.
    void setTexts(const RecordTexts& texts);
    RecordTexts texts() const;
    // A hint that the texts will be read soon, for loops over records in no particular order.
    void prefetchTexts() const;

    CapFields fields() const;
    void assign(const CapFields& fields);
    bool operator==(const CapFields& fields) const;

private:
    friend class RecordBlock;
    static constexpr std::uint32_t noTexts = 0xFFFFFFFF; // all five empty, no bytes at all
    // Records live in aligned blocks of this size that start with their texts' arena.
    static constexpr std::uintptr_t blockBytes = std::uintptr_t{2} << 20;

    CapRecord() = default;
    const char* arena() const {
        const auto block = reinterpret_cast<std::uintptr_t>(this) & ~(blockBytes - 1);
        return *reinterpret_cast<const char* const*>(block);
    }
    std::string_view longText(TextField field) const;

    std::int32_t setNumber_ = 0;
    std::int32_t capNumber_ = 0;
    std::int32_t totalNumber_ = 0;
    std::uint32_t textsAt_ = noTexts; // where the texts start in the block's arena
};

} // namespace dovra
