// SPDX-License-Identifier: GPL-3.0-or-later
#include "OverviewWindow.h"

#include "DoublesModels.h"
#include "FileErrorTexts.h"
#include "OverviewCharts.h"
#include "OverviewModels.h"
#include "OverviewTexts.h"
#include "TradeTexts.h"
#include "collection/AtomicFile.h"
#include "picture/PictureFile.h"
#include "picture/PictureScaling.h"
#include "ui/toolkit/Dialogs.h"
#include "ui/toolkit/Text.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <cerrno>

namespace dovra {

namespace {

// As the record list: whole rows, one at a time, rows of one height that nothing measures, and
// a selection that stays visible while another control has the focus. Columns get the widths
// given, where 0 takes the room left; sortColumn -1 keeps the table unsorted.
void setUpTable(QTableView* table, QAbstractItemModel* model, std::initializer_list<int> widths,
                int sortColumn, Qt::SortOrder sortOrder) {
    // The model is set first because the header's sections, which are sized below, come from the
    // model's columns.
    table->setModel(model);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every row is one line high: the font height plus 4 pixels, with a fixed resize mode so no
    // row is measured against its contents.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 4);
    QHeaderView* header = table->horizontalHeader();
    header->setHighlightSections(false);
    int column = 0;
    // Widths go to columns in order. For example, {0, 70, 70} stretches column 0 and gives the
    // other two 70 pixels each.
    for (const int width : widths) {
        if (width == 0) {
            header->setSectionResizeMode(column, QHeaderView::Stretch);
        } else {
            header->resizeSection(column, width);
        }
        ++column;
    }
    QPalette colours = table->palette();
    // Copies the active highlight colours into the inactive group, so the selection looks the same
    // after focus leaves the table.
    for (const auto role : {QPalette::Highlight, QPalette::HighlightedText}) {
        colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
    }
    table->setPalette(colours);
    // The indicator is set before sorting is enabled, because enabling sorts at once by the
    // indicator. This makes the first sort match the one the model was built with.
    if (sortColumn >= 0) {
        header->setSortIndicator(sortColumn, sortOrder);
        table->setSortingEnabled(true);
    }
}

int selectedRow(const QTableView* table) {
    const QModelIndexList rows = table->selectionModel()->selectedRows();
    // Returns -1 when nothing is selected. With single selection of whole rows, the first selected
    // row is the only one.
    return rows.isEmpty() ? -1 : rows.front().row();
}

void selectRow(QTableView* table, int row) {
    const QModelIndex index = table->model()->index(row, 0);
    // Makes the row current and selects all of it. This fires selectionChanged, which runs the
    // handlers connected in the constructor.
    table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                        QItemSelectionModel::Rows);
    table->scrollTo(index);
}

void name(QWidget* widget, QStringView name, QStringView description = {}) {
    widget->setAccessibleName(name.toString());
    // An empty description replaces any earlier one.
    widget->setAccessibleDescription(description.toString());
}

FileResult writeWhole(const QString& path, const QByteArray& bytes) {
    // A picture made from the collection can be made again: no backup of an older one.
    AtomicFile file(QFile::encodeName(path).toStdString(), AtomicFile::Temporary::Unnamed,
                    AtomicFile::Backup::None);
    // Opens, writes and commits in turn, stopping at the first step that fails. That step's result
    // is what the caller reports.
    FileResult result = file.open();
    if (result) {
        result =
            file.write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }
    if (result) {
        result = file.commit();
    }
    return result;
}

} // namespace

OverviewWindow::OverviewWindow(toolkit::Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window), dialogs_(dialogs), tabs_(new QTabWidget),
      countryChart_(
          new CountChart(CountChart::Bars::Horizontal, texts::overview::kCountryChart.toString())),
      countryModel_(new CountryTableModel(this)), countryTable_(new QTableView),
      saveCountryChart_(new QPushButton(texts::overview::kSaveChart.toString())),
      yearChart_(
          new CountChart(CountChart::Bars::Vertical, texts::overview::kYearChart.toString())),
      yearModel_(new YearTableModel(this)), yearTable_(new QTableView),
      saveYearChart_(new QPushButton(texts::overview::kSaveChart.toString())),
      doublesModel_(new DoublesTableModel(this)), doublesTable_(new QTableView),
      recordsModel_(new GroupRecordsModel(this)), recordsTable_(new QTableView),
      picture_(new QLabel), export_(new QPushButton),
      compareTrade_(new QPushButton(texts::trade::kCompare.toString())), notice_(new QLabel) {
    // Charts, tables and buttons start without a parent. The layouts built below hand them to this
    // window. The models take the window as parent.
    setWindowTitle(texts::overview::kWindowTitle.toString());
    // Each label column stretches and the two number columns get 70 pixels. The sort passed here
    // matches the sort each model was made with.
    setUpTable(countryTable_, countryModel_, {0, 70, 70}, CountTableModel::Count,
               Qt::DescendingOrder);
    setUpTable(yearTable_, yearModel_, {0, 70, 70}, CountTableModel::Label, Qt::AscendingOrder);
    setUpTable(doublesTable_, doublesModel_, {180, 140, 70, 0}, DoublesTableModel::Count,
               Qt::DescendingOrder);
    // -1 leaves the group's records table unsorted, in the order the records model gives.
    setUpTable(recordsTable_, recordsModel_, {50, 50, 50, 150, 100, 80, 150, 300}, -1,
               Qt::AscendingOrder);

    tabs_->addTab(makeCountsTab(countryChart_, countryTable_, saveCountryChart_),
                  texts::overview::kCountriesTab.toString());
    tabs_->addTab(makeCountsTab(yearChart_, yearTable_, saveYearChart_),
                  texts::overview::kYearsTab.toString());
    tabs_->addTab(makeDoublesTab(), texts::overview::kDoublesTab.toString());
    notice_->setWordWrap(true);
    // Plain text, so a file path or failure reason is never read as markup.
    notice_->setTextFormat(Qt::PlainText);
    notice_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(notice_);
    nameControls();

    // Each save button proposes its own file name, so the two charts are not saved under the same
    // default name.
    connect(saveCountryChart_, &QPushButton::clicked, this,
            [this] { saveChart(countryChart_, texts::overview::kCountryPictureName.toString()); });
    connect(saveYearChart_, &QPushButton::clicked, this,
            [this] { saveChart(yearChart_, texts::overview::kYearPictureName.toString()); });
    connect(export_, &QPushButton::clicked, this, &OverviewWindow::requestExport);
    connect(compareTrade_, &QPushButton::clicked, this, &OverviewWindow::compareTradeListRequested);
    // A new group selection shows that group's records, keeping the record last shown when it
    // belongs to the new group.
    connect(doublesTable_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { showSelectedGroup(selectedRecord_); });
    connect(recordsTable_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { showSelectedRecord(); });

    // Sized for its content, within the screen.
    QSize size = sizeHint().expandedTo(QSize(900, 560));
    // The window is at least 900 × 560 and at most the size of its screen's available area.
    if (const QScreen* screen = this->screen()) {
        size = size.boundedTo(screen->availableSize());
    }
    resize(size);
}

OverviewWindow::~OverviewWindow() = default;

QWidget* OverviewWindow::makeCountsTab(CountChart* chart, QTableView* table, QPushButton* save) {
    auto* tab = new QWidget;
    auto* chartSide = new QVBoxLayout;
    // The chart takes the room and the save button sits below it on the left. The chart side and
    // the table share the width 3 to 2.
    chartSide->addWidget(chart, 1);
    chartSide->addWidget(save, 0, Qt::AlignLeft);
    auto* layout = new QHBoxLayout(tab);
    layout->addLayout(chartSide, 3);
    layout->addWidget(table, 2);
    return tab;
}

QWidget* OverviewWindow::makeDoublesTab() {
    auto* tab = new QWidget;
    // The picture keeps one square size, so the layout does not shift when a picture is missing or
    // differs in size.
    picture_->setFixedSize(picture::kPictureSize, picture::kPictureSize);
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setFrameShape(QFrame::StyledPanel);
    export_->setText(texts::overview::kExportDoubles.toString());
    auto* records = new QHBoxLayout;
    records->addWidget(recordsTable_, 1);
    records->addWidget(picture_, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(doublesTable_, 3);
    layout->addLayout(records, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(compareTrade_);
    buttons->addWidget(export_);
    layout->addLayout(buttons);
    return tab;
}

void OverviewWindow::nameControls() {
    namespace names = texts::overview::names;
    name(tabs_, names::kTabs);
    name(countryChart_, names::kCountryChart, names::kInTable);
    name(countryTable_, names::kCountryTable, names::kCountryTableHolds);
    name(saveCountryChart_, names::kSaveCountryChart, names::kSaveCountryChartDoes);
    name(yearChart_, names::kYearChart, names::kInTable);
    name(yearTable_, names::kYearTable, names::kYearTableHolds);
    name(saveYearChart_, names::kSaveYearChart, names::kSaveYearChartDoes);
    name(doublesTable_, names::kDoublesTable, names::kDoublesTableHolds);
    name(recordsTable_, names::kRecordsTable, names::kRecordsTableHolds);
    name(picture_, names::kPicture);
    name(export_, names::kExport, names::kExportDoes);
    name(notice_, names::kNotice);
    name(compareTrade_, texts::trade::names::kCompare, texts::trade::names::kCompareDoes);
}

void OverviewWindow::setCollection(const CapCollection* collection) {
    collection_ = collection;
    // A new overview is counted from the whole collection, or there is none for a null one.
    // changed() then redraws or marks the window stale.
    overview_ = collection ? std::make_unique<CollectionOverview>(*collection) : nullptr;
    countryModel_->setCollection(collection);
    changed();
}

void OverviewWindow::recordsInserted(std::span<const PositionRange> ranges) {
    if (overview_) {
        // Ascending, each as it stands after the whole change: the lower ones are in place when
        // a higher one comes in.
        for (const PositionRange& range : ranges) {
            // Empty ranges are skipped. Every non-empty range is applied to the overview before
            // one refresh.
            if (range.count > 0) {
                overview_->inserted(range.position, range.count);
            }
        }
        changed();
    }
}

void OverviewWindow::recordsRemoved(std::span<const PositionRange> ranges) {
    if (overview_) {
        // Ascending, each as it stood before the change: the highest goes first, so that the
        // lower ones still stand where they were.
        for (auto range = ranges.rbegin(); range != ranges.rend(); ++range) {
            if (range->count > 0) {
                overview_->removed(range->position, range->count);
            }
        }
        changed();
    }
}

void OverviewWindow::recordsChanged(PositionRange range) {
    if (overview_) {
        // Each position in the range is updated on its own. A count of 0 or less changes nothing
        // but still refreshes.
        for (std::int32_t i = 0; i < range.count; ++i) {
            overview_->changed(range.position + i);
        }
        changed();
    }
}

void OverviewWindow::changed() {
    // A hidden window only marks itself stale, so a burst of changes costs one refresh, made by
    // showEvent.
    if (isVisible()) {
        refresh();
    } else {
        stale_ = true;
    }
}

void OverviewWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Runs after the base show event, so the refresh sees the window as visible.
    if (stale_) {
        refresh();
    }
}

void OverviewWindow::refresh() {
    // All three tabs are refreshed at once, so they never show counts from different states of the
    // collection.
    stale_ = false;
    refreshCountries();
    refreshYears();
    refreshDoubles();
}

void OverviewWindow::refreshCountries() {
    std::vector<CountTableModel::Row> rows;
    QStringList labels;
    QList<qreal> values;
    if (overview_) {
        const std::vector<CountryCount> countries = overview_->countries();
        rows.reserve(countries.size());
        for (const CountryCount& country : countries) {
            rows.push_back({country.first, country.count});
        }
        // One bar for the rest only when it stands for two or more: a single country is shown
        // better by its own name.
        const std::size_t named =
            rows.size() <= chartedCountries + 1 ? rows.size() : chartedCountries;
        std::int64_t rest = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (i < named) {
                labels << countryModel_->label(rows[i]);
                values << rows[i].count;
            } else {
                rest += rows[i].count;
            }
        }
        if (named < rows.size()) {
            // The rest bar names how many countries it holds, and its value is their summed count.
            labels << texts::overview::kOtherCountries.toString().arg(rows.size() - named);
            values << static_cast<qreal>(rest);
        }
    }
    // The table gets every country, while the chart gets only the named ones and the rest. Without
    // an overview, both are emptied with a total of 0.
    countryModel_->setRows(std::move(rows), overview_ ? overview_->recordCount() : 0);
    countryChart_->setBars(labels, values);
}

void OverviewWindow::refreshYears() {
    std::vector<CountTableModel::Row> rows;
    if (overview_) {
        for (const YearCount& year : overview_->years()) {
            rows.push_back({year.year, year.count});
        }
        // The undated caps get a key-0 row after the years. The year model labels it kNoYear and
        // sorts it last.
        if (overview_->undatedCount() > 0) {
            rows.push_back({0, overview_->undatedCount()});
        }
    }
    QStringList labels;
    QList<qreal> values;
    for (const CountTableModel::Row& row : rows) {
        labels << yearModel_->label(row);
        values << row.count;
    }
    yearModel_->setRows(std::move(rows), overview_ ? overview_->recordCount() : 0);
    yearChart_->setBars(labels, values);
}

void OverviewWindow::refreshDoubles() {
    // The group selected before stays selected wherever it now stands; its id lives as long as
    // the group does.
    const int selected = selectedRow(doublesTable_);
    const bool hadGroup = selected >= 0;
    // The id is read before the reset, through groupAt, since the shown row is a place in the
    // sorted table and not a group index.
    const PositionGroups::Id group =
        hadGroup ? doublesModel_->doubles()[doublesModel_->groupAt(selected)].id : 0;
    // Kept aside because the resets below can run the selection handlers, which overwrite
    // selectedRecord_. It is restored just after.
    const CapRecord* record = selectedRecord_;
    recordsModel_->setRecords(nullptr, {}); // its positions go with the old list
    doublesModel_->setDoubles(collection_, overview_ ? overview_->doubles() : DoublesList());
    // A group that is no longer among the doubles yields no row, and the tab is then shown with
    // nothing selected.
    const int row = hadGroup ? doublesModel_->rowOf(group) : -1;
    selectedRecord_ = record;
    if (row >= 0) {
        // The reset left nothing selected, so this shows the group, with the record selected
        // before where it is still one of the group's: its picture is not read again.
        selectRow(doublesTable_, row);
    } else {
        showSelectedGroup();
    }
}

void OverviewWindow::showSelectedGroup(const CapRecord* preferred) {
    const int row = selectedRow(doublesTable_);
    // With no group selected, the records table is emptied and showSelectedRecord clears the
    // picture.
    if (row < 0) {
        recordsModel_->setRecords(nullptr, {});
        showSelectedRecord();
        return;
    }
    const std::size_t group = doublesModel_->groupAt(row);
    recordsModel_->setRecords(collection_, doublesModel_->doubles().members(group));
    int recordRow = 0;
    // Looks for the preferred record among the group's rows. With no preferred record, or one not
    // in this group, the first row is selected.
    for (int r = 0; preferred && r < recordsModel_->rowCount(); ++r) {
        if (recordsModel_->recordAt(r) == preferred) {
            recordRow = r;
            break;
        }
    }
    // Selecting the row runs showSelectedRecord through the records table's selection handler.
    selectRow(recordsTable_, recordRow);
}

void OverviewWindow::showSelectedRecord() {
    const CapRecord* record = recordsModel_->recordAt(selectedRow(recordsTable_));
    selectedRecord_ = record;
    const QString path = record ? toolkit::toQString(record->imagePath()) : QString();
    // If an earlier read of this path failed, the pixmap is null and the picture is read again.
    if (record && path == shownPicturePath_ && !picture_->pixmap().isNull()) {
        return; // the same picture: no need to read it again after every change
    }
    shownPicturePath_ = path;
    // With no record, the label is left blank. A record whose picture does not load shows
    // kNoPicture instead.
    const QImage image = record ? picture::loadScaledPicture(path) : QImage();
    if (image.isNull()) {
        picture_->setPixmap({});
        picture_->setText(record ? texts::overview::kNoPicture.toString() : QString());
    } else {
        picture_->setPixmap(QPixmap::fromImage(image));
    }
}

void OverviewWindow::saveChart(CountChart* chart, const QString& proposedName) {
    toolkit::FileDialogRequest request;
    request.kind = toolkit::FileDialogRequest::Kind::Save;
    request.title = texts::overview::kSaveChartTitle.toString();
    request.filter = texts::overview::kPictureFilter.toString();
    request.folder = QDir::homePath();
    request.fileName = proposedName;
    const QString path = dialogs_.chooseFile(request);
    // An empty path means the dialog was cancelled, and nothing is drawn or written.
    if (path.isEmpty()) {
        return;
    }
    // At least twice the size shown, for print; more on a screen that shows more.
    const QImage image = chart->picture(std::max<qreal>(2, chart->devicePixelRatioF()));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const FileResult written =
        image.save(&buffer, "PNG") ? writeWhole(path, bytes) : FileResult::failed(ENOMEM);
    // Success names the path. Failure adds writeFailureReason for the error of the step that
    // failed.
    notice_->setText(written ? texts::overview::kChartSaved.toString().arg(path)
                             : texts::overview::kChartNotSaved.toString() + QLatin1Char(' ') +
                                   QString::fromStdString(writeFailureReason(written.error())));
}

void OverviewWindow::showNotice(const QString& text) {
    notice_->setText(text);
}

void OverviewWindow::requestExport() {
    const DoublesList& doubles = doublesModel_->doubles();
    std::vector<std::int32_t> positions;
    // The positions follow the table's current sort, group after group, with each group's members
    // in the order the list keeps them.
    for (int row = 0; row < doublesModel_->rowCount(); ++row) {
        const auto members = doubles.members(doublesModel_->groupAt(row));
        positions.insert(positions.end(), members.begin(), members.end());
    }
    // The title gives the number of caps collected above and the number of groups in the doubles
    // list.
    emit exportDoublesRequested(
        positions,
        texts::overview::kTradeList.toString().arg(positions.size()).arg(doubles.size()));
}

} // namespace dovra
