// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string_view>
#include <utility>

// What the HTML catalogue's page says, in UTF-8 as the page is written. "{0}" and "{1}" stand
// for numbers, which the page writes in German digits ("1.234").
namespace dovra::texts::catalogue {

// The page's own texts by the names its script knows them by.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kPage = {{
    {"titel", "Kronkorken"},
    {"anzahl", "{0} Kronkorken"},
    {"suche", "Name suchen"},
    {"land", "Land"},
    {"alleLaender", "Alle Länder"},
    // Under the search box: all caps, or how many match the name and country chosen.
    {"alle", "{0} Kronkorken"},
    {"passen", "{0} von {1} Kronkorken passen."},
    {"ersten", "Gezeigt werden die ersten {0}."},
    {"gefunden", "Gefunden: "},
    {"schaden", "Schaden: "},
    {"bild", "Bild des Kronkorkens"},
    {"keinBild", "Kein Bild"},
    {"schliessen", "Schließen"},
}};

} // namespace dovra::texts::catalogue
