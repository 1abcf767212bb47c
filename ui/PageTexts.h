// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

// What the printed pages say, on paper and in a PDF file alike: the list's and the picture
// board's headings and feet. The column titles are the record columns' (RecordColumns.h).
namespace dovra::texts::pages {

// The title on every page, and the name of the document for the printer and in the PDF file.
inline constexpr QStringView kTitle = u"Kronkorken";
// Under the title: what the rows are, then how many, e.g. "Land: Irland · 12 Kronkorken".
inline constexpr QStringView kPartSeparator = u" · ";
inline constexpr QStringView kCount = u"%1 Kronkorken";
inline constexpr QStringView kPageOfPages = u"Seite %1 von %2";

} // namespace dovra::texts::pages
