// SPDX-License-Identifier: GPL-3.0-or-later
#include "CapRecord.h"

namespace dovra {

namespace {

// Serves both text() overloads: Fields is CapFields or const CapFields, so auto& becomes
// std::string& or const std::string& to match.
template <class Fields> auto& textOf(Fields& fields, TextField field) {
    switch (field) {
    case TextField::Name:
        return fields.name;
    case TextField::FoundDate:
        return fields.foundDate;
    case TextField::Country:
        return fields.country;
    case TextField::Damage:
        return fields.damage;
    case TextField::ImagePath:
        // ImagePath breaks out of the switch to the return below, and so does any value outside
        // the five named fields, so every path returns a text.
        break;
    }
    return fields.imagePath;
}

} // namespace

std::string& CapFields::text(TextField field) {
    return textOf(*this, field);
}

const std::string& CapFields::text(TextField field) const {
    return textOf(*this, field);
}

RecordTexts CapFields::texts() const {
    RecordTexts texts;
    // Each view points into this object's own strings, filled in TextField order.
    for (const TextField field : textFields) {
        texts[field] = text(field);
    }
    return texts;
}

void CapFields::setTexts(const RecordTexts& texts) {
    for (const TextField field : textFields) {
        text(field) = texts[field];
    }
}

} // namespace dovra
