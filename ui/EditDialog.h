// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "collection/CapRecord.h"

#include <QDate>
#include <string>

namespace dovra {

namespace toolkit {
class Toolkit;
}

// What the edit window showed when it opened, so that a field the user left alone gives back the
// record's own bytes, whatever form they had.
struct EditWindowShown {
    QDate date;
    std::string damage; // in one line
};

// The window "Ändern" over a record's fields.
void openEditWindow(toolkit::Toolkit& toolkit, const CapRecord& record, EditWindowShown& shown);
// The record's fields as the window has them, from `fields`, what the record held.
CapFields readEditWindow(const toolkit::Toolkit& toolkit, const EditWindowShown& shown,
                         CapFields fields);
void closeEditWindow(toolkit::Toolkit& toolkit);

} // namespace dovra
