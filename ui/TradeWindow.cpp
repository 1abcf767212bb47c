// SPDX-License-Identifier: GPL-3.0-or-later
#include "TradeWindow.h"

#include "TradeModels.h"
#include "TradeTexts.h"
#include "collection/CollectionOverview.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <new>

namespace dovra {

namespace {

// Sets both accessibility texts. The description defaults to empty, so a widget named without one
// gets an empty description and keeps no earlier one.
void name(QWidget* widget, QStringView name, QStringView description = {}) {
    widget->setAccessibleName(name.toString());
    widget->setAccessibleDescription(description.toString());
}

// The partner's file name and texts go into labels: as plain text, never read as markup.
QLabel* plainLabel() {
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

void setUpTable(QTableView* table, QAbstractItemModel* model) {
    table->setModel(model);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of the font height plus 4 pixels, so a 16-pixel font gives 20-pixel
    // rows and the view never has to measure rows one by one.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 4);
    QHeaderView* header = table->horizontalHeader();
    header->setHighlightSections(false);
    header->resizeSection(0, 200);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->resizeSection(2, 70);
}

} // namespace

// Both models are children of the window. The labels, tables and buttons start without a parent
// and become the window's children when the layout below is installed on it.
TradeWindow::TradeWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), source_(plainLabel()), missingCount_(plainLabel()),
      missingModel_(new TheirCapsModel(this)), missingTable_(new QTableView),
      exportMissing_(new QPushButton(texts::trade::kExport.toString())),
      doublesCount_(plainLabel()), doublesModel_(new MyDoublesModel(this)),
      doublesTable_(new QTableView),
      exportDoubles_(new QPushButton(texts::trade::kExport.toString())) {
    setWindowTitle(texts::trade::kWindowTitle.toString());
    setUpTable(missingTable_, missingModel_);
    setUpTable(doublesTable_, doublesModel_);

    const auto column = [](QLabel* count, QTableView* table, QPushButton* button) {
        auto* layout = new QVBoxLayout;
        layout->addWidget(count);
        layout->addWidget(table, 1);
        layout->addWidget(button, 0, Qt::AlignRight);
        return layout;
    };
    auto* tables = new QHBoxLayout;
    tables->addLayout(column(missingCount_, missingTable_, exportMissing_));
    tables->addLayout(column(doublesCount_, doublesTable_, exportDoubles_));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(source_);
    layout->addLayout(tables, 1);

    namespace names = texts::trade::names;
    name(source_, names::kSource);
    name(missingCount_, names::kMissingCount);
    name(doublesCount_, names::kDoublesCount);
    name(missingTable_, names::kMissingTable, names::kMissingTableHolds);
    name(doublesTable_, names::kDoublesTable, names::kDoublesTableHolds);
    name(exportMissing_, names::kExportMissing, names::kExportMissingDoes);
    name(exportDoubles_, names::kExportDoubles, names::kExportDoublesDoes);

    // The title is formatted when the button is clicked, from the file name and the size of
    // comparison_.missing as they stand at that moment.
    connect(exportMissing_, &QPushButton::clicked, this, [this] {
        emit exportMissingRequested(
            texts::trade::kMissingExport.toString().arg(fileName_).arg(comparison_.missing.size()));
    });
    connect(exportDoubles_, &QPushButton::clicked, this, &TradeWindow::requestDoublesExport);

    // The window is at least 900 by 560, or its size hint if that is larger, then cut down to the
    // screen's free area. A 700 by 600 hint gives 900 by 600, and on a screen with 520 free pixels
    // in height it gives 900 by 520.
    QSize size = sizeHint().expandedTo(QSize(900, 560));
    if (const QScreen* screen = this->screen()) {
        size = size.boundedTo(screen->availableSize());
    }
    resize(size);
}

TradeWindow::~TradeWindow() = default;

// Only the last part of the path is kept, so a/b/liste.txt shows as liste.txt. The comparison runs
// at once, whether or not the window is shown. A null counts leaves the collection null and the
// tables empty.
void TradeWindow::setTrade(const CollectionOverview* counts, TradeList list,
                           const QString& fileName) {
    counts_ = counts;
    collection_ = counts ? &counts->collection() : nullptr;
    list_ = std::move(list);
    fileName_ = QFileInfo(fileName).fileName();
    source_->setText(texts::trade::kListFrom.toString().arg(fileName_).arg(list_.size()));
    compare();
}

// None of the three listener calls uses the ranges: any change to the collection makes the whole
// comparison stale.
void TradeWindow::recordsInserted(std::span<const PositionRange>) {
    changed();
}

void TradeWindow::recordsRemoved(std::span<const PositionRange>) {
    changed();
}

void TradeWindow::recordsChanged(PositionRange) {
    changed();
}

// The models let go of their rows at once, because the change may have made that data out of date.
// A recomparison is queued only while the window is visible, and comparing_ keeps any number of
// changes in one pass of the loop down to one queued call. A hidden window waits for showEvent
// instead.
void TradeWindow::changed() {
    stale_ = true;
    missingModel_->setCaps(nullptr, nullptr);
    doublesModel_->setGroups(nullptr, nullptr, nullptr);
    if (isVisible() && !comparing_) {
        comparing_ = true;
        // Both conditions are checked again when the loop gets here, because showEvent or a
        // doubles export may already have compared, or the window may have been hidden meanwhile.
        QTimer::singleShot(0, this, [this] {
            comparing_ = false;
            if (stale_ && isVisible()) {
                compare();
            }
        });
    }
}

void TradeWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (stale_) {
        compare();
    }
}

// stale_ is cleared first, and both models are detached before doubles_ and comparison_ are
// replaced, so the models never point at lists while those are being swapped. Without counts the
// tables simply stay empty.
void TradeWindow::compare() {
    stale_ = false;
    missingModel_->setCaps(nullptr, nullptr);
    doublesModel_->setGroups(nullptr, nullptr, nullptr);
    if (!counts_) {
        return;
    }
    // Qt keeps override cursors on a stack, so each path out from here, the normal one and the
    // out-of-memory one, restores it exactly once.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        doubles_ = counts_->doubles();
        comparison_ = compareTradeList(list_, *collection_, doubles_);
    } catch (const std::bad_alloc&) {
        // Empty tables that say why, rather than half a comparison.
        QApplication::restoreOverrideCursor();
        doubles_ = DoublesList();
        comparison_ = TradeComparison();
        missingCount_->setText(texts::trade::kNoMemory.toString());
        doublesCount_->setText(texts::trade::kNoMemory.toString());
        return;
    }
    QApplication::restoreOverrideCursor();
    missingModel_->setCaps(&list_, &comparison_.missing);
    doublesModel_->setGroups(collection_, &doubles_, &comparison_.doublesTheyLack);
    // This is the total number of records in the groups they lack: two groups of 3 and 2 give 5
    // caps in 2 groups, summed in 64 bits.
    std::int64_t caps = 0;
    for (const std::size_t group : comparison_.doublesTheyLack) {
        caps += doubles_[group].size;
    }
    missingCount_->setText(texts::trade::kMissing.toString().arg(comparison_.missing.size()));
    doublesCount_->setText(texts::trade::kDoublesTheyLack.toString().arg(caps).arg(
        comparison_.doublesTheyLack.size()));
}

// Compares first when stale, so the positions match the collection as it is now. Then it joins the
// members of each lacking group in the order of doublesTheyLack: groups of 3 and 2 give 5
// positions, and the title names the file, 5 and 2.
void TradeWindow::requestDoublesExport() {
    if (stale_) {
        compare();
    }
    std::vector<std::int32_t> positions;
    for (const std::size_t group : comparison_.doublesTheyLack) {
        const auto members = doubles_.members(group);
        positions.insert(positions.end(), members.begin(), members.end());
    }
    emit exportDoublesRequested(positions, texts::trade::kDoublesExport.toString()
                                               .arg(fileName_)
                                               .arg(positions.size())
                                               .arg(comparison_.doublesTheyLack.size()));
}

} // namespace dovra
