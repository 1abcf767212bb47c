// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "History.h"
#include "ListMemo.h"
#include "OverviewCommands.h"
#include "PicturesCommands.h"
#include "SimilarCommands.h"
#include "collection/CapCollection.h"
#include "picture/PictureFile.h"
#include "ui/Columns.h"
#include "ui/EditMenu.h"
#include "ui/ExportMenu.h"
#include "ui/ScanMenu.h"
#include "ui/toolkit/Toolkit.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace dovra {

// Which column the latest click on a column title asked for, and each sortable column's own
// direction: 0 never sorted, 1 descending, -1 ascending.
struct SortState {
    std::array<std::int32_t, sortableColumnCount> directions{};
    std::int32_t column = -1;
};

struct Program;

// What the program's changes act on: its collection, and CountryBox with the set of its texts.
class ProgramStepTarget final : public StepTarget {
public:
    explicit ProgramStepTarget(Program& program) : program_(program) {}
    CapCollection& collection() override;
    int countryEntryCount() const override;
    void appendCountries(const std::vector<std::string>& countries) override;
    void removeCountries(int entry, const std::vector<std::string>& countries) noexcept override;

private:
    Program& program_;
};

// Everything the program keeps from start-up to shutdown. The commands share it; the main
// routine owns it.
struct Program {
    explicit Program(toolkit::Dialogs& dialogs) : toolkit(dialogs) {}

    // Records added, deleted or edited since the last save: the history knows, as it knows
    // where the last save stands among the changes.
    bool modified() const { return history.modified(); }

    toolkit::Toolkit toolkit;
    CapCollection collection;
    // The position of the record the preview showed last, behind which the next add goes; -1
    // once a pass over the whole collection (a list refresh, a sort, a save, an open) has put
    // the add's place at the end again.
    std::int32_t previewed = -1;
    std::int32_t recordCount = 0;
    std::int32_t countryEntryCount = 0;
    SortState sort;
    // Loads the preview's pictures; a second ask for the same file in the same turn of the
    // loop (a click raises two events) reuses the first load.
    picture::PictureLoader pictureLoader;
    ColourRef savedTextColour{0}; // StatusText's colour to return to after a notice: black
    // The texts of CountryBox's entries, so a file of a million lines looks each country up once.
    std::unordered_set<std::string> countryEntries;

    // What holds the program besides its own loop: notice mode until OkButton, the edit window
    // while it is open. Neither lets the history be used.
    bool noticeShown = false;
    bool editing = false;
    std::unique_ptr<EditMenu> editMenu;
    std::unique_ptr<ExportMenu> exportMenu;
    std::unique_ptr<ScanMenu> scanMenu; // "Scan einlesen..." in the menu "Datei"
    std::unique_ptr<Overview> overview; // the menu "Ansicht" and the window it opens
    std::unique_ptr<Pictures> pictures; // "Bilder..." in that menu and its window
    std::unique_ptr<Similar> similar;   // "Ähnliche Kronkorken..." there and its window
    // What the last list refresh found; made by the first, after the collection it follows.
    std::unique_ptr<ListMemo> listMemo;
    // The changes that can be taken back; last, as its steps hold records of the collection.
    ProgramStepTarget stepTarget{*this};
    History history{stepTarget};
};

} // namespace dovra
