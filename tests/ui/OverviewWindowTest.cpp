// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/OverviewWindow.h"

#include "support/GuiTestSupport.h"
#include "support/ScriptedDialogs.h"
#include "ui/DoublesModels.h"
#include "ui/OverviewCharts.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// Failures show texts, not their UTF-16 units.
void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace dovra::test {
namespace {

// Describes a test record in UTF-8. An empty picture means the record has no image path.
struct Cap {
    std::int32_t setNumber;
    std::int32_t capNumber;
    const char* name; // UTF-8
    const char* country;
    const char* date;
    std::string picture = {};
};

// The total number is derived from the set and cap numbers: set 1, cap 2 gives 1 × 100 + 2 = 102,
// as the records table shows later.
CapFields fieldsOf(const Cap& cap) {
    CapFields fields;
    fields.setNumber = cap.setNumber;
    fields.capNumber = cap.capNumber;
    fields.totalNumber = cap.setNumber * 100 + cap.capNumber;
    fields.name = cp(cap.name);
    fields.country = cp(cap.country);
    fields.foundDate = cp(cap.date);
    fields.imagePath = cap.picture;
    return fields;
}

using Table = std::vector<std::vector<QString>>;

// Every row of a table as the view shows it, top to bottom.
Table shown(const QTableView* view) {
    // Cells are read through the view's own model, so a sort made by clicking a column title shows
    // in the order of the rows returned.
    const QAbstractItemModel* model = view->model();
    Table rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        std::vector<QString>& row = rows.emplace_back();
        for (int c = 0; c < model->columnCount(); ++c) {
            row.push_back(model->index(r, c).data().toString());
        }
    }
    return rows;
}

// Counts the distinct colours after converting to RGB32. Used to tell a drawn chart from a blank
// image.
std::size_t colourCount(const QImage& image) {
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            colours.insert(pixels.pixel(x, y));
        }
    }
    return static_cast<std::size_t>(colours.size());
}

// The horizontal header titles of the view's model, left to right.
std::vector<QString> titles(const QTableView* view) {
    std::vector<QString> texts;
    for (int c = 0; c < view->model()->columnCount(); ++c) {
        texts.push_back(view->model()->headerData(c, Qt::Horizontal).toString());
    }
    return texts;
}

// The window as a listener of a collection the test changes, as the commands do.
class OverviewWindowTest : public testing::Test {
protected:
    // Model testers are attached only after the window is shown, because the tables are looked up
    // by name. In Fatal mode, any model change that breaks Qt's model rules aborts the test.
    void SetUp() override {
        window = std::make_unique<OverviewWindow>(dialogs);
        follow();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        for (QTableView* table : {countryTable(), yearTable(), doublesTable(), recordsTable()}) {
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                table->model(), QAbstractItemModelTester::FailureReportingMode::Fatal));
        }
    }
    void TearDown() override {
        // Every answer scripted with answerFile or cancelFile must have been asked for by the end
        // of the test.
        EXPECT_TRUE(dialogs.allAnswersUsed()) << "a scripted answer was never asked for";
    }

    // The window follows `collection` from now on, counted afresh.
    void follow() {
        // Called again whenever a test replaces the collection by assignment, so the window
        // subscribes to the new collection and counts it from the start.
        window->setCollection(&collection);
        collection.subscribe(window.get());
    }
    // The window's controls, found as a screen reader finds them: by their names.
    template <class W> W* named(const char* name) {
        // The name is converted from UTF-8 before it is compared with the accessible names.
        return namedControl<W>(window.get(), QString::fromUtf8(name));
    }
    QTabWidget* tabs() { return window->findChild<QTabWidget*>(); }
    CountChart* countryChart() {
        return named<CountChart>("Balkendiagramm der Kronkorken je Land");
    }
    CountChart* yearChart() {
        return named<CountChart>("Balkendiagramm der Kronkorken je Fundjahr");
    }
    QTableView* countryTable() { return named<QTableView>("Kronkorken je Land"); }
    QTableView* yearTable() { return named<QTableView>("Kronkorken je Fundjahr"); }
    QTableView* doublesTable() { return named<QTableView>("Doppelte Kronkorken"); }
    QTableView* recordsTable() { return named<QTableView>("Kronkorken der gewählten Gruppe"); }
    QPushButton* saveCountryChartButton() {
        return named<QPushButton>("Bild der Länder speichern");
    }
    QPushButton* saveYearChartButton() {
        return named<QPushButton>("Bild der Fundjahre speichern");
    }
    QPushButton* exportButton() { return named<QPushButton>("Doppelte exportieren"); }
    QLabel* picture() { return named<QLabel>("Bild des gewählten Kronkorkens"); }
    QLabel* notice() { return named<QLabel>("Meldung"); }

    // Records are attached one after another from position on, so the caps keep the order in which
    // they are listed.
    void insert(std::int32_t position, const std::vector<Cap>& caps) {
        for (const Cap& cap : caps) {
            CapCollection::Detached record = collection.makeDetached(fieldsOf(cap));
            collection.attachAt(position++, record);
        }
    }
    // Appending means inserting at the current count.
    void append(const std::vector<Cap>& caps) { insert(collection.count(), caps); }
    void remove(std::int32_t position) { collection.removeAt(position); }

    void showTab(int tab) {
        QTabBar* bar = tabs()->tabBar();
        // Clicks the middle of the tab's rectangle and asserts that this tab became the current
        // one.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
        ASSERT_EQ(tabs()->currentIndex(), tab);
    }
    static void clickRow(QTableView* table, int row) {
        // Clicks the middle of the row's first cell in viewport coordinates.
        const QRect cell = table->visualRect(table->model()->index(row, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    }
    static void clickTitle(QTableView* table, int column) {
        QHeaderView* header = table->horizontalHeader();
        // x is the middle of the column's section in the header viewport's coordinates, and y is
        // the middle of the header's height.
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }

    // Members are destroyed in reverse order: the testers go before the window whose models they
    // watch, and the window goes before the dialogs and the collection it was given.
    CapCollection collection;
    ScriptedDialogs dialogs;
    std::unique_ptr<OverviewWindow> window;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
};

TEST_F(OverviewWindowTest, WindowTabsAndColumnTitles) {
    // The title uses an en dash. The window is a separate, non-modal window.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Dovra – Übersicht"));
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->windowModality(), Qt::NonModal);
    QTabWidget* tabs = this->tabs();
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Länder"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Fundjahre"));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("Doppelte"));
    EXPECT_EQ(titles(countryTable()), (std::vector<QString>{"Land", "Anzahl", "Anteil"}));
    EXPECT_EQ(titles(yearTable()), (std::vector<QString>{"Jahr", "Anzahl", "Anteil"}));
    EXPECT_EQ(titles(doublesTable()),
              (std::vector<QString>{"Name", "Land", "Anzahl", "Kronkorken"}));
    // The records table shows eight columns, the list's seven plus the picture path.
    EXPECT_EQ(titles(recordsTable()),
              (std::vector<QString>{"SNR", "KNR", "GNR", "Name", "Land", "Funddatum",
                                    QStringLiteral("Beschädigungen"), "Bild"}));
    EXPECT_EQ(saveCountryChartButton()->text(), QStringLiteral("Bild speichern..."));
    EXPECT_EQ(saveYearChartButton()->text(), QStringLiteral("Bild speichern..."));
    EXPECT_EQ(exportButton()->text(), QStringLiteral("Exportieren..."));
}

// A small collection gives the tables and charts worked out by hand.
TEST_F(OverviewWindowTest, TablesAndChartsOfSmallCollections) {
    // Each case gives the caps and, for each table, its rows as shown. It also gives the country
    // chart's bar labels and values and the year chart's bar labels.
    const struct {
        const char* what;
        std::vector<Cap> caps;
        Table countries;
        Table years;
        Table doubles;
        QStringList countryBars;
        QList<qreal> countryValues;
        QStringList yearBars;
    } cases[] = {
        {"nothing", {}, {}, {}, {}, {}, {}, {}},
        {"three countries, years, one group of doubles",
         {{1, 1, "Pils", "Belgien", "24.12.1998"},
          {1, 2, "Export", "Dänemark", "1.1.1998"},
          {2, 1, " PILS", "belgien ", "31.02.2001"},
          {2, 2, "Alt", "", "3.3.2001"},
          {2, 3, "Bock", "Belgien", "heute"},
          {3, 1, "pils", "BELGIEN", ""}},
         {{"Belgien", "2", "33,3 %"},
          {"(ohne Land)", "1", "16,7 %"},
          {"BELGIEN", "1", "16,7 %"},
          {"Dänemark", "1", "16,7 %"},
          {"belgien ", "1", "16,7 %"}},
         {{"1998", "2", "33,3 %"}, {"2001", "1", "16,7 %"}, {"ohne Datum", "3", "50,0 %"}},
         {{"Pils", "Belgien", "3", "1/1, 2/1, 3/1"}},
         {"Belgien", "(ohne Land)", "BELGIEN", QStringLiteral("Dänemark"), "belgien "},
         {2, 1, 1, 1, 1},
         {"1998", "2001", "ohne Datum"}},
    };
    // In the second case, countries are compared by exact text, so "Belgien", "belgien ",
    // "BELGIEN" and the empty country, shown as "(ohne Land)", are separate. Belgien has 2 of 6
    // caps, 33,3 %, and each of the others 1 of 6, 16,7 %. The years count 31.02.2001, "heute" and
    // the empty date as undated: 3 of 6 is 50,0 %. Pils, " PILS" and "pils" form one group named
    // by its first record.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The collection is replaced by assignment and followed again, so every case starts from
        // an empty count.
        collection = CapCollection();
        follow();
        append(c.caps);
        EXPECT_EQ(shown(countryTable()), c.countries);
        EXPECT_EQ(shown(yearTable()), c.years);
        EXPECT_EQ(shown(doublesTable()), c.doubles);
        EXPECT_EQ(countryChart()->labels(), c.countryBars);
        EXPECT_EQ(countryChart()->values(), c.countryValues);
        EXPECT_EQ(yearChart()->labels(), c.yearBars);
    }
}

// Where a chart draws its bars: per row of the picture, how many pixels have the bars' colour.
std::vector<int> barPixelsPerRow(const QImage& picture, QColor bar) {
    // Only pixels exactly equal to the bar colour are counted, one count per row.
    const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    std::vector<int> rows(static_cast<std::size_t>(pixels.height()));
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            rows[static_cast<std::size_t>(y)] += pixels.pixel(x, y) == bar.rgb();
        }
    }
    return rows;
}

// The largest country's bar is the longest, and it stands at the top.
TEST_F(OverviewWindowTest, TheLargestCountryStandsAtTheTop) {
    append({{1, 1, "a", "Belgien", ""},
            {1, 2, "b", "Dänemark", ""},
            {1, 3, "c", "Dänemark", ""},
            {1, 4, "d", "Dänemark", ""},
            {1, 5, "e", "Zypern", ""}});
    const std::vector<int> rows =
        barPixelsPerRow(countryChart()->picture(1), countryChart()->barColour());
    const auto longest = std::max_element(rows.begin(), rows.end());
    ASSERT_GT(*longest, 0);
    const auto firstBar = std::find_if(rows.begin(), rows.end(), [](int n) { return n > 0; });
    // The longest row must be within five rows of the first bar row: Dänemark, with 3 of the 5
    // caps, is drawn at the top.
    EXPECT_LT(longest - firstBar, 5) << "the topmost bar is the longest";
}

// The chart names the thirty largest countries and puts the rest into one bar, unless the rest
// is a single country, which then gets its own.
TEST_F(OverviewWindowTest, CountryChartNamesThirtyAndGathersTheRest) {
    // The three-digit numbers make the names' byte order the same as their numeric order.
    std::vector<Cap> caps;
    std::vector<std::string> countries;
    for (int i = 0; i < 33; ++i) {
        countries.push_back("Land " + std::to_string(100 + i));
    }
    // Land 100 gets 33 caps, Land 101 32, ... Land 132 one.
    for (int i = 0; i < 33; ++i) {
        // Country i gets the caps k = i to 32, that is 33 − i caps: Land 100 gets 33 and Land 132
        // gets one.
        for (int k = i; k < 33; ++k) {
            caps.push_back({i, k, "x", countries[static_cast<std::size_t>(i)].c_str(), ""});
        }
    }
    append(caps);
    QStringList labels = countryChart()->labels();
    QList<qreal> values = countryChart()->values();
    // Thirty named bars plus one bar for the rest.
    ASSERT_EQ(labels.size(), 31);
    EXPECT_EQ(labels.front(), "Land 100");
    EXPECT_EQ(values.front(), 33);
    EXPECT_EQ(labels[29], "Land 129");
    EXPECT_EQ(labels.back(), QStringLiteral("übrige (3 Länder)"));
    // The rest holds Land 130 with 3 caps, Land 131 with 2 and Land 132 with 1.
    EXPECT_EQ(values.back(), 3 + 2 + 1);
    EXPECT_EQ(shown(countryTable()).size(), 33u) << "the table has every country";

    // The last three records appended belong to Land 131, twice, and Land 132, once. Removing them
    // leaves Land 130 alone in the rest, so it gets its own bar and there are still 31 labels.
    for (int i = 0; i < 3; ++i) { // Land 132's only cap and Land 131's two
        remove(collection.count() - 1);
    }
    labels = countryChart()->labels();
    ASSERT_EQ(labels.size(), 31);
    EXPECT_EQ(labels[29], "Land 129");
    EXPECT_EQ(labels[30], "Land 130");
}

TEST_F(OverviewWindowTest, DoublesNameTheirCapsUpToTenAndCountTheRest) {
    std::vector<Cap> caps;
    for (int k = 1; k <= 12; ++k) {
        caps.push_back({7, k, "Pils", "Belgien", ""});
    }
    append(caps);
    // Twelve caps of set 7 with equal name and country: the first ten are named, and the remaining
    // 12 − 10 = 2 are counted.
    EXPECT_EQ(shown(doublesTable()),
              (Table{{"Pils", "Belgien", "12",
                      QStringLiteral("7/1, 7/2, 7/3, 7/4, 7/5, 7/6, 7/7, 7/8, 7/9, 7/10 … und 2 "
                                     "weitere")}}));
}

// Each change shows at once: an add, a delete, an edit and an open, whose first record goes to
// the front and the others to the end.
TEST_F(OverviewWindowTest, FollowsEveryChange) {
    append({{1, 1, "Pils", "Belgien", "1.1.2000"}, {1, 2, "Alt", "Belgien", "2.2.2001"}});
    EXPECT_EQ(shown(doublesTable()), Table{});

    append({{1, 3, "pils", "belgien", "3.3.2001"}}); // an add
    // "pils" with "belgien" joins Pils with Belgien, so names and countries are matched ignoring
    // case for doubles. The years count 2000 once and 2001 twice of three caps: 33,3 % and 66,7 %.
    EXPECT_EQ(shown(doublesTable()), (Table{{"Pils", "Belgien", "2", "1/1, 1/3"}}));
    EXPECT_EQ(shown(yearTable()), (Table{{"2000", "1", "33,3 %"}, {"2001", "2", "66,7 %"}}));

    // Removing 1/1 leaves Alt with Belgien and pils with belgien. For the country table these are
    // separate countries, at 50,0 % each.
    remove(0); // a delete: the group loses its first record, and with it the group
    EXPECT_EQ(shown(doublesTable()), Table{});
    EXPECT_EQ(shown(countryTable()),
              (Table{{"Belgien", "1", "50,0 %"}, {"belgien", "1", "50,0 %"}}));

    CapFields edited = collection.recordAt(0)->fields();
    edited.name = cp("PILS");
    // Renaming Alt (1/2) to PILS makes it a double of pils (1/3). The group takes its name and
    // country from its first record, 1/2.
    collection.assign(0, edited); // an edit
    EXPECT_EQ(shown(doublesTable()), (Table{{"PILS", "Belgien", "2", "1/2, 1/3"}}));

    // An open: its first record to the front, the others to the end, in one change.
    CapCollection opened;
    for (const Cap& cap : std::vector<Cap>{{9, 1, "Pils", "Belgien", "9.9.1999"},
                                           {9, 2, "Bock", "Deutschland", ""},
                                           {9, 3, "Bock", "Deutschland", ""},
                                           {9, 4, "Bock", "Deutschland", ""}}) {
        // insertForBuilding and assign fill the opened collection without the window being
        // subscribed to it.
        opened.insertForBuilding(opened.count()).assign(fieldsOf(cap));
    }
    collection.takeLoaded(std::move(opened));
    // After the open the order is 9/1, 1/2, 1/3, 9/2, 9/3, 9/4. Pils gathers 9/1, 1/2 and 1/3, and
    // Bock gathers 9/2 to 9/4, three each. Over six records, 1999 has one (16,7 %), 2001 two (33,3
    // %) and undated three (50,0 %).
    EXPECT_EQ(shown(doublesTable()), (Table{{"Pils", "Belgien", "3", "9/1, 1/2, 1/3"},
                                            {"Bock", "Deutschland", "3", "9/2, 9/3, 9/4"}}))
        << "groups of one size in the order of their first records";
    EXPECT_EQ(
        shown(yearTable()),
        (Table{{"1999", "1", "16,7 %"}, {"2001", "2", "33,3 %"}, {"ohne Datum", "3", "50,0 %"}}));
}

// Hidden, the window keeps counting but shows the counts only when it is shown again.
TEST_F(OverviewWindowTest, AHiddenWindowCatchesUpWhenShown) {
    append({{1, 1, "Pils", "Belgien", ""}});
    // Closing hides the window while it stays subscribed to the collection.
    window->close();
    append({{1, 2, "Pils", "Belgien", ""}});
    window->show();
    EXPECT_EQ(shown(doublesTable()), (Table{{"Pils", "Belgien", "2", "1/1, 1/2"}}));
    EXPECT_EQ(countryChart()->values(), QList<qreal>{2});
}

TEST_F(OverviewWindowTest, ColumnTitlesSortTheTables) {
    append({{1, 1, "a", "Zypern", "1.1.2003"},
            {1, 2, "b", "Zypern", "1.1.2001"},
            {1, 3, "c", "Österreich", "1.1.2001"},
            {1, 4, "d", "Belgien", "1.1.2002"},
            {1, 5, "e", "Belgien", ""},
            {1, 6, "f", "Belgien", ""}});
    QTableView* countries = countryTable();
    const auto column = [](const Table& table, std::size_t c) {
        std::vector<QString> cells;
        for (const auto& row : table) {
            cells.push_back(row[c]);
        }
        return cells;
    };
    // At start, the countries are sorted by count: Belgien 3, Zypern 2, Österreich 1.
    EXPECT_EQ(column(shown(countries), 0),
              (std::vector<QString>{"Belgien", "Zypern", QStringLiteral("Österreich")}));
    // In UTF-8, Ö starts with a byte above that of Z, so the ascending byte order puts Österreich
    // last.
    clickTitle(countries, 0);
    EXPECT_EQ(column(shown(countries), 0),
              (std::vector<QString>{"Belgien", "Zypern", QStringLiteral("Österreich")}))
        << "by the text's bytes, as the list sorts";
    clickTitle(countries, 0);
    EXPECT_EQ(column(shown(countries), 0),
              (std::vector<QString>{QStringLiteral("Österreich"), "Zypern", "Belgien"}));
    // Sorting on the share column orders by count, largest first on the first click and smallest
    // first on the second.
    clickTitle(countries, 2);
    EXPECT_EQ(column(shown(countries), 1), (std::vector<QString>{"3", "2", "1"}))
        << "a count column sorts the largest first";
    clickTitle(countries, 2);
    EXPECT_EQ(column(shown(countries), 1), (std::vector<QString>{"1", "2", "3"}));

    showTab(1);
    QTableView* years = yearTable();
    // At start, the years are in year order, with the undated caps last: 2001 has 2, 2002 has 1,
    // 2003 has 1 and undated has 2.
    EXPECT_EQ(column(shown(years), 0),
              (std::vector<QString>{"2001", "2002", "2003", "ohne Datum"}));
    clickTitle(years, 1);
    // By count, largest first: the two years with 2 caps, then the two with 1, each pair in year
    // order.
    EXPECT_EQ(column(shown(years), 0), (std::vector<QString>{"2001", "ohne Datum", "2002", "2003"}))
        << "equal counts stay in year order";
    clickTitle(years, 1);
    EXPECT_EQ(column(shown(years), 0),
              (std::vector<QString>{"2002", "2003", "2001", "ohne Datum"}));
    // Two clicks on the year column, and the second sorts it descending with the undated entry
    // first.
    clickTitle(years, 0);
    clickTitle(years, 0);
    EXPECT_EQ(column(shown(years), 0),
              (std::vector<QString>{"ohne Datum", "2003", "2002", "2001"}));
}

TEST_F(OverviewWindowTest, ColumnTitlesSortTheDoubles) {
    // The groups are Bock (1/1, 2/1), Alt (1/2, 2/2) and Cola (3/1, 3/2, 0/5). Bock's first record
    // comes before Alt's in the collection.
    append({{1, 1, "Bock", "X", ""},
            {1, 2, "Alt", "Y", ""},
            {2, 1, "Bock", "X", ""},
            {2, 2, "Alt", "Y", ""},
            {3, 1, "Cola", "A", ""},
            {3, 2, "Cola", "A", ""},
            {0, 5, "Cola", "A", ""}});
    showTab(2);
    QTableView* doubles = doublesTable();
    const auto names = [&] {
        std::vector<QString> cells;
        for (const auto& row : shown(doubles)) {
            cells.push_back(row[0]);
        }
        return cells;
    };
    EXPECT_EQ(names(), (std::vector<QString>{"Cola", "Bock", "Alt"}))
        << "the largest first, equal ones in collection order";
    // Sorting by country orders A, X, Y: Cola, Bock, Alt.
    clickTitle(doubles, DoublesTableModel::Name);
    EXPECT_EQ(names(), (std::vector<QString>{"Alt", "Bock", "Cola"}));
    clickTitle(doubles, DoublesTableModel::Country);
    EXPECT_EQ(names(), (std::vector<QString>{"Cola", "Bock", "Alt"}));
    // Cola's first cap is 3/1, its first record in the collection, not the smaller 0/5, so Cola
    // sorts last after 1/1 and 1/2.
    clickTitle(doubles, DoublesTableModel::Caps);
    EXPECT_EQ(names(), (std::vector<QString>{"Bock", "Alt", "Cola"}))
        << "by the first cap's SNR and KNR";
}

class OverviewPictureTest : public OverviewWindowTest {
protected:
    // Writes a 20 by 10 PNG of one colour into the temporary folder and returns its path. EXPECT
    // is used instead of ASSERT because the function returns a value.
    std::string picturePath(const char* name, const QColor& colour) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        QImage image(20, 10, QImage::Format_RGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path.toStdString();
    }
    QTemporaryDir folder;
};

// Selecting a group shows its records with all their fields and the picture of the selected
// one; the selection stays on its group when a change moves the group.
TEST_F(OverviewPictureTest, ASelectedGroupShowsItsRecordsAndTheirPictures) {
    const std::string red = picturePath("rot.png", Qt::red);
    // The doubles are Alt (1/1, 2/1) and Pils (1/2 and 2/2 with "belgien"). Both have two caps, so
    // Alt, first in the collection, is row 0. Export is single. fehlt.png names no file in the
    // folder.
    append({{1, 1, "Alt", "Belgien", "1.1.2000", "fehlt.png"},
            {1, 2, "Pils", "Belgien", "2.2.2002", red},
            {2, 1, "Alt", "Belgien", "3.3.2003"},
            {2, 2, "PILS", "belgien", "4.4.2004"},
            {3, 1, "Export", "Belgien", ""}});
    showTab(2);
    clickRow(doublesTable(), 1); // Pils, the second of two groups of two
    // The GNR column shows the derived totals 102 and 202. The damage column is empty, and only
    // 1/2 has a picture path.
    EXPECT_EQ(
        shown(recordsTable()),
        (Table{{"1", "2", "102", "Pils", "Belgien", "2.2.2002", "", QString::fromStdString(red)},
               {"2", "2", "202", "PILS", "belgien", "4.4.2004", "", ""}}));
    const QPixmap shownPicture = picture()->pixmap();
    ASSERT_FALSE(shownPicture.isNull()) << "the first record is selected, and its picture shown";
    // The 20 by 10 picture is shown as a 205 by 205 pixmap whose middle pixel is red.
    EXPECT_EQ(shownPicture.size(), QSize(205, 205));
    EXPECT_EQ(shownPicture.toImage().pixelColor(100, 100), QColor(Qt::red));

    // The second record has no picture path, so the label shows a text instead of a pixmap.
    clickRow(recordsTable(), 1);
    EXPECT_TRUE(picture()->pixmap().isNull());
    EXPECT_EQ(picture()->text(), QStringLiteral("Kein Bild"));

    // 4/1 joins the Pils group, which now has three caps and moves to row 0. The selection moves
    // with the group, and the record row selected before, 2/2, stays selected.
    append({{4, 1, "Pils", "BELGIEN", ""}}); // the Pils group grows to the top
    ASSERT_EQ(doublesTable()->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(doublesTable()->selectionModel()->selectedRows().front().row(), 0);
    EXPECT_EQ(shown(doublesTable()).front()[2], "3");
    ASSERT_EQ(recordsTable()->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(recordsTable()->selectionModel()->selectedRows().front().row(), 1)
        << "the record selected before";

    clickRow(doublesTable(), 1); // Alt: its first record names a missing file
    EXPECT_EQ(picture()->text(), QStringLiteral("Kein Bild"));
    // After removing 1/1, Alt's other record, 2/1, has moved to position 1, so this second remove
    // takes it.
    remove(0);
    remove(1); // both Alt records gone: no group is selected, no record shown
    EXPECT_TRUE(doublesTable()->selectionModel()->selectedRows().isEmpty());
    EXPECT_EQ(recordsTable()->model()->rowCount(), 0);
}

TEST_F(OverviewPictureTest, ChartsAreSavedAsPicturesTwiceTheirSize) {
    append({{1, 1, "Pils", "Belgien", "1.1.2000"}, {1, 2, "Alt", "Dänemark", ""}});
    const QString path = folder.filePath(QStringLiteral("länder.png"));
    // Scripts the path that the next file dialog returns.
    dialogs.answerFile(path);
    QTest::mouseClick(saveCountryChartButton(), Qt::LeftButton);
    ASSERT_EQ(dialogs.fileRequests().size(), 1u);
    const toolkit::FileDialogRequest& request = dialogs.fileRequests().front();
    EXPECT_EQ(request.kind, toolkit::FileDialogRequest::Kind::Save);
    EXPECT_EQ(request.title, QStringLiteral("Bild speichern"));
    // The suggested file name comes from the tab, with its umlaut.
    EXPECT_EQ(request.fileName, QStringLiteral("Länder.png"));
    const QImage written(path, "PNG");
    ASSERT_FALSE(written.isNull());
    // The saved image is twice the chart viewport's size in both width and height.
    EXPECT_EQ(written.size(), countryChart()->viewport()->size() * 2);
    EXPECT_GT(colourCount(written), 10) << "the chart is drawn, not a blank page";
    EXPECT_EQ(notice()->text(), QStringLiteral("Bild gespeichert: ") + path);

    showTab(1);
    // Scripts the next file dialog to be cancelled.
    dialogs.cancelFile();
    QTest::mouseClick(saveYearChartButton(), Qt::LeftButton);
    EXPECT_EQ(dialogs.fileRequests().back().fileName, QStringLiteral("Fundjahre.png"));
    // Only the first picture is in the folder.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("länder.png")})
        << "a cancelled dialog writes nothing";

    // Saved again over the first: replaced whole, with no backup beside it.
    showTab(0);
    dialogs.answerFile(path);
    QTest::mouseClick(saveCountryChartButton(), Qt::LeftButton);
    EXPECT_FALSE(QImage(path, "PNG").isNull());
    // Hidden files are listed too, so a hidden backup or temporary file left beside the picture
    // would show.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("länder.png")});

    // A folder that is a file: no picture, and the notice says why, whoever runs the test.
    writeFile(folder.filePath(QStringLiteral("datei")), "x");
    dialogs.answerFile(folder.filePath(QStringLiteral("datei/jahre.png")));
    QTest::mouseClick(saveYearChartButton(), Qt::LeftButton);
    EXPECT_EQ(notice()->text(),
              QStringLiteral("Das Bild konnte nicht gespeichert werden. Ein Teil des Pfads ist "
                             "eine Datei, kein Ordner."));

    // A size limit stops the picture on the way: the old one stays, and the notice says why.
    dialogs.answerFile(path);
    {
        // The limit lives only for this block, so it covers this one save.
        const FileSizeLimit limit(100);
        QTest::mouseClick(saveYearChartButton(), Qt::LeftButton);
    }
    EXPECT_EQ(notice()->text(),
              QStringLiteral("Das Bild konnte nicht gespeichert werden. Die Datei ist zu groß für "
                             "dieses Dateisystem."));
    // The picture saved before is still readable at the path.
    EXPECT_FALSE(QImage(path, "PNG").isNull());
}

// The trade list holds the doubles group by group as the table shows them, each group's caps
// in collection order; single caps are not on it.
TEST_F(OverviewWindowTest, ExportButtonAsksForTheDoublesInTheTablesOrder) {
    // Pils groups positions 0 and 3 ("pils " has a trailing space), and Alt groups 1, 4 and 5.
    // Position 2 is single and is left out.
    append({{1, 1, "Pils", "Belgien", ""},
            {1, 2, "Alt", "Dänemark", ""},
            {1, 3, "Einzeln", "Belgien", ""},
            {1, 4, "pils ", "Belgien", ""},
            {1, 5, "Alt", "Dänemark", ""},
            {1, 6, "Alt", "Dänemark", ""}});
    std::vector<std::vector<std::int32_t>> positions;
    std::vector<QString> titles;
    // Each export request's positions and title are recorded.
    QObject::connect(window.get(), &OverviewWindow::exportDoublesRequested,
                     [&](const std::vector<std::int32_t>& asked, const QString& title) {
                         positions.push_back(asked);
                         titles.push_back(title);
                     });
    showTab(2);
    QTest::mouseClick(exportButton(), Qt::LeftButton);
    // Ascending by name, then descending.
    clickTitle(doublesTable(), DoublesTableModel::Name);
    clickTitle(doublesTable(), DoublesTableModel::Name);
    QTest::mouseClick(exportButton(), Qt::LeftButton);
    ASSERT_EQ(positions.size(), 2u);
    // By default, Alt, with three caps, comes before Pils, with two.
    EXPECT_EQ(positions[0], (std::vector<std::int32_t>{1, 4, 5, 0, 3})) << "the largest first";
    EXPECT_EQ(positions[1], (std::vector<std::int32_t>{0, 3, 1, 4, 5})) << "Pils before Alt";
    // 3 + 2 = 5 caps in the two groups.
    EXPECT_EQ(titles[0], QStringLiteral("Tauschliste – Doppelte: 5 Kronkorken in 2 Gruppen"));
}

// Every control a user reaches, found in the window's widgets by its kind, has a name of its
// own: a control added later without one shows up here.
TEST_F(OverviewWindowTest, EveryControlHasAGermanName) {
    QList<QWidget*> controls;
    // Controls are gathered by kind among all the window's descendant widgets, including those
    // inside the tab pages.
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (qobject_cast<QTabWidget*>(widget) || qobject_cast<CountChart*>(widget) ||
            qobject_cast<QTableView*>(widget) || qobject_cast<QPushButton*>(widget) ||
            qobject_cast<QLabel*>(widget)) {
            controls << widget;
        }
    }
    EXPECT_EQ(controls.size(), 13) << "tabs, two charts, four tables, four buttons, two labels";
    QSet<QString> names;
    for (QWidget* control : controls) {
        SCOPED_TRACE(control->metaObject()->className());
        EXPECT_FALSE(control->accessibleName().isEmpty());
        names.insert(control->accessibleName());
    }
    // The set holds each name once, so equal sizes mean that no name repeats.
    EXPECT_EQ(names.size(), controls.size()) << "no two controls share a name";
}

} // namespace
} // namespace dovra::test
