// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "collection/CollectionListener.h"
#include "collection/CollectionOverview.h"

#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;

namespace dovra {

class CountChart;
class CountryTableModel;
class DoublesTableModel;
class GroupRecordsModel;
class YearTableModel;

namespace toolkit {
class Dialogs;
}

// "Dovra – Übersicht": the collection in charts and tables, caps per country and per find year,
// and the doubles a collector can trade. It blocks no other window and follows the collection
// as a listener of it: it hears of each change right after it is made and before the event loop
// runs again, since the tables read the records they show when they paint. Each change costs a
// few hashes and, while the window is shown, a refresh of its tables and charts; while it is
// hidden the refresh waits until it is shown again.
class OverviewWindow : public QWidget, public CollectionListener {
    Q_OBJECT
public:
    // The save dialog for the charts' pictures is asked through `dialogs`.
    explicit OverviewWindow(toolkit::Dialogs& dialogs, QWidget* parent = nullptr);
    ~OverviewWindow() override;

    // The collection shown from now on, counted afresh; null shows nothing. The caller makes
    // the window a listener of it.
    void setCollection(const CapCollection* collection);
    void recordsInserted(std::span<const PositionRange> ranges) override;
    void recordsRemoved(std::span<const PositionRange> ranges) override;
    void recordsChanged(PositionRange range) override;

    // The countries the chart names one by one; the rest share one bar.
    static constexpr std::size_t chartedCountries = 30;

    // The counts as they stand after the last change: kept up while the window is hidden too.
    // Null without a collection.
    const CollectionOverview* counts() const { return overview_.get(); }
    // Shows the text under the tabs, as plain text: it may hold a file's name.
    void showNotice(const QString& text);

signals:
    // "Exportieren...": the doubles are to be written as a trade list, the records at the
    // positions in the order given (group after group as the table shows them, each group's
    // records in collection order) under the title.
    void exportDoublesRequested(const std::vector<std::int32_t>& positions, const QString& title);
    // "Tauschliste vergleichen...": a partner's list is to be chosen and compared.
    void compareTradeListRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeCountsTab(CountChart* chart, QTableView* table, QPushButton* save);
    QWidget* makeDoublesTab();
    void nameControls();
    void changed(); // after each change of the collection
    void refresh();
    void refreshCountries();
    void refreshYears();
    void refreshDoubles();
    // Fills the records table with the selected group's records and selects the preferred one,
    // or the first when the group does not hold it.
    void showSelectedGroup(const CapRecord* preferred = nullptr);
    void showSelectedRecord();
    void saveChart(CountChart* chart, const QString& proposedName);
    void requestExport();

    toolkit::Dialogs& dialogs_;
    const CapCollection* collection_ = nullptr;
    std::unique_ptr<CollectionOverview> overview_;
    bool stale_ = false; // the counts changed while the window was hidden
    // What was selected, noted when it was: the positions of a list are stale by the time a
    // report arrives, the record's place in memory is not.
    const CapRecord* selectedRecord_ = nullptr;
    QString shownPicturePath_;

    QTabWidget* tabs_;
    CountChart* countryChart_;
    CountryTableModel* countryModel_;
    QTableView* countryTable_;
    QPushButton* saveCountryChart_;
    CountChart* yearChart_;
    YearTableModel* yearModel_;
    QTableView* yearTable_;
    QPushButton* saveYearChart_;
    DoublesTableModel* doublesModel_;
    QTableView* doublesTable_;
    GroupRecordsModel* recordsModel_;
    QTableView* recordsTable_;
    QLabel* picture_;
    QPushButton* export_;
    QPushButton* compareTrade_;
    QLabel* notice_;
};

} // namespace dovra
