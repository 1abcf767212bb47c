// SPDX-License-Identifier: GPL-3.0-or-later
// "Tauschliste vergleichen..." as the user reaches it: the button in the overview's tab
// "Doppelte", the open dialog (scripted), the window with its two tables, a notice for a file
// that is no list, and the exports from the window through the scripted save dialog.
#include "app/ExportWriters.h"
#include "app/OverviewCommands.h"
#include "support/GuiTestSupport.h"
#include "ui/OverviewWindow.h"
#include "ui/TradeWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace dovra::test {
namespace {

// A table's rows as "cell|cell|...", top to bottom.
std::vector<std::string> rows(const QTableView* table) {
    // Reads through the model rather than the view, so every model column is included. Cells are
    // joined with "|", for example "Kilkenny|Irland|2".
    std::vector<std::string> shown;
    const QAbstractItemModel* model = table->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c) {
            cells << model->index(r, c).data().toString();
        }
        shown.push_back(cells.join(QLatin1Char('|')).toStdString());
    }
    return shown;
}

// The records of an exported CSV table as "SNR;KNR;Name;Land", the header left out: the test's
// names hold no separator and no quotation mark.
std::vector<std::string> exported(const std::string& file) {
    std::vector<std::string> records;
    // Starts at the first CRLF so the header line is skipped. Each record runs from just after one
    // CRLF to the next.
    std::size_t at = file.find("\r\n");
    // The at + 2 check stops at a trailing CRLF, so no empty record is added at the end. A last
    // line without a CRLF leaves end at npos: substr then takes the rest, and the loop ends.
    while (at != std::string::npos && at + 2 < file.size()) {
        const std::size_t end = file.find("\r\n", at + 2);
        // QStringList::value returns an empty string for a missing index, so a short line gives
        // empty fields rather than failing.
        const QStringList fields =
            QString::fromStdString(file.substr(at + 2, end - at - 2)).split(QLatin1Char(';'));
        records.push_back(
            QStringList{fields.value(0), fields.value(1), fields.value(3), fields.value(4)}
                .join(QLatin1Char(';'))
                .toStdString());
        at = end;
    }
    return records;
}

// The files each test writes live in its own temporary folder, which path() resolves names
// against.
class TradeTest : public ProgramTest {
protected:
    QString path(const char* name) const { return folder.filePath(QString::fromUtf8(name)); }
    OverviewWindow* overview() { return app->program().overview->window(); }
    TradeWindow* trade() { return app->program().overview->tradeWindow(); }

    // F9 from the list, then a click on the tab "Doppelte".
    void openDoublesTab() {
        // The main window is made active and RecordList is given focus first, so that F9 reaches
        // the list as it would from a user.
        QApplication::setActiveWindow(app->toolkit().window(WindowNumber::Main));
        widget(Control::RecordList)->setFocus();
        EXPECT_TRUE(pump());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
        EXPECT_TRUE(pump());
        ASSERT_NE(overview(), nullptr);
        auto* tabs = overview()->findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        for (int i = 0; i < tabs->count(); ++i) {
            // Tab texts may carry an "&" mnemonic marker, which is stripped before comparing. The
            // tab is then clicked at its centre on the tab bar.
            if (tabs->tabText(i).remove(QLatin1Char('&')) == QStringLiteral("Doppelte")) {
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                                  tabs->tabBar()->tabRect(i).center());
            }
        }
        EXPECT_TRUE(pump());
    }
    // "Tauschliste vergleichen...", the open dialog answered with the path.
    void compare(const QString& list) {
        auto* button =
            namedControl<QPushButton>(overview(), QStringLiteral("Tauschliste vergleichen"));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        EXPECT_EQ(button->text(), QStringLiteral("Tauschliste vergleichen..."));
        // The answer is queued before the click because the open dialog is scripted.
        // allAnswersUsed confirms the button really asked for a file.
        dialogs.answerFile(list);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(pump());
        EXPECT_TRUE(dialogs.allAnswersUsed());
    }
    QString notice() {
        auto* label = namedControl<QLabel>(overview(), QStringLiteral("Meldung"));
        // Returns an empty string when there is no label, so "no notice" and "no label" compare
        // the same.
        return label ? label->text() : QString();
    }
    QTableView* table(const char* name) {
        return namedControl<QTableView>(trade(), QString::fromUtf8(name));
    }
    QStringList labels() {
        QStringList texts;
        for (const QLabel* label : trade()->findChildren<QLabel*>()) {
            // Every label must be plain text, so that markup in a partner's names or in a file
            // name shows as characters.
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
            texts << label->text();
        }
        return texts;
    }
    // One of the window's "Exportieren..." buttons, the save dialog answered with the path.
    void exportFrom(const char* button, const QString& target) {
        auto* control = namedControl<QPushButton>(trade(), QString::fromUtf8(button));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->text(), QStringLiteral("Exportieren..."));
        dialogs.answerFile(target, 0);
        QTest::mouseClick(control, Qt::LeftButton);
        EXPECT_TRUE(pump());
        EXPECT_TRUE(dialogs.allAnswersUsed());
        ASSERT_FALSE(dialogs.fileRequests().empty());
        // The filter must be the one exportFilter() returns.
        EXPECT_EQ(dialogs.fileRequests().back().filter, exportFilter())
            << "the same types as the menu's export";
    }

    QTemporaryDir folder;
};

TEST_F(TradeTest, ComparesAPartnersListAndExportsBothTables) {
    // Pils appears twice and Bock three times, so both are doubles; Bräu appears once.
    addRecords({"1;1;1;Pils;;Irland;;", "1;2;2;Pils;;Irland;;", // they have
                "2;3;3;Bock;;Belgien;;", "2;4;4;Bock;;Belgien;;", "2;5;5;Bock;;Belgien;;", // lack
                "3;6;6;Bräu;;Deutschland;;"});
    openDoublesTab();
    // A spreadsheet's list: "," between fields, the columns in another order, UTF-8.
    writeFile(path("<u>Partner.csv"), "Land,Name,Jahr\r\n"
                                      "Irland,PILS,2001\r\n"
                                      "Deutschland,Braeu,\r\n"
                                      "Irland,Kilkenny,\r\n"
                                      "irland,KILKENNY,\r\n"
                                      "Frankreich,<b>Kronenbourg</b> & Söhne,\r\n");
    compare(path("<u>Partner.csv"));
    ASSERT_EQ(dialogs.fileRequests().size(), 1u);
    EXPECT_EQ(dialogs.fileRequests()[0].kind, toolkit::FileDialogRequest::Kind::Open);
    EXPECT_EQ(dialogs.fileRequests()[0].title, QStringLiteral("Tauschliste vergleichen"));

    ASSERT_NE(trade(), nullptr);
    EXPECT_TRUE(trade()->isVisible());
    EXPECT_EQ(trade()->windowTitle(), QStringLiteral("Dovra – Tauschliste vergleichen"));
    EXPECT_EQ(trade()->windowModality(), Qt::NonModal);
    QSet<QString> names;
    const QList<QWidget*> controls = trade()->findChildren<QWidget*>();
    for (const QWidget* control : controls) {
        if (qobject_cast<const QLabel*>(control) || qobject_cast<const QTableView*>(control) ||
            qobject_cast<const QPushButton*>(control)) {
            EXPECT_FALSE(control->accessibleName().isEmpty()) << control->metaObject()->className();
            names.insert(control->accessibleName());
        }
    }
    // Seven distinct accessible names means no two of these controls share a name.
    EXPECT_EQ(names.size(), 7) << "a label, two counts, two tables, two buttons, named apart";
    EXPECT_EQ(
        rows(table("Fehlt mir")),
        (std::vector<std::string>{"Kilkenny|Irland|2", "<b>Kronenbourg</b> & Söhne|Frankreich|1"}))
        << "one row per cap, folded; markup stays characters";
    EXPECT_EQ(rows(table("Habe ich doppelt, fehlt ihnen")),
              std::vector<std::string>{"Bock|Belgien|3"});
    const QStringList texts = labels();
    EXPECT_TRUE(texts.contains(QStringLiteral("Tauschliste: <u>Partner.csv – 5 Zeilen")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Fehlt mir: 2 Kronkorken")));
    EXPECT_TRUE(
        texts.contains(QStringLiteral("Habe ich doppelt, fehlt ihnen: 3 Kronkorken in 1 Gruppen")));

    // The window follows the collection: a Kilkenny of my own, and a Bock less.
    addRecords({"4;7;7;Kilkenny;;IRLAND;;"});
    EXPECT_TRUE(pump());
    EXPECT_EQ(rows(table("Fehlt mir")),
              std::vector<std::string>{"<b>Kronenbourg</b> & Söhne|Frankreich|1"});
    EXPECT_TRUE(labels().contains(QStringLiteral("Fehlt mir: 1 Kronkorken")));

    // Their caps go out without touching my collection or its history.
    const std::int32_t before = app->program().collection.count();
    // The target has no extension, yet the file is read back as fehlt.csv. A cap the collection
    // lacks is written with 0 as both of its first two numbers.
    exportFrom("Fehlende exportieren", path("fehlt"));
    EXPECT_EQ(exported(readFile(path("fehlt.csv"))),
              std::vector<std::string>{"0;0;<b>Kronenbourg</b> & Söhne;Frankreich"});
    EXPECT_EQ(app->program().collection.count(), before);
    EXPECT_FALSE(app->program().modified());

    // Each of the three Bock records is written with its own numbers, not as one folded row.
    exportFrom("Doppelte für den Tausch exportieren", path("doppelt.csv"));
    EXPECT_EQ(
        exported(readFile(path("doppelt.csv"))),
        (std::vector<std::string>{"2;3;Bock;Belgien", "2;4;Bock;Belgien", "2;5;Bock;Belgien"}));
    EXPECT_EQ(text(Control::StatusText), "Export abgeschlossen.\r\nBereit.");
}

// A file that is no list says what it lacks, under the overview's tabs, and opens no window.
TEST_F(TradeTest, AFileThatIsNoListGetsANotice) {
    addRecords({"1;1;1;Pils;;Irland;;"});
    openDoublesTab();
    writeFile(path("ohne-land.csv"), "SNR;Name;Funddatum\r\n1;Pils;01.01.2020\r\n");
    writeFile(path("ohne-name.csv"), "Land;Sorte\nIrland;Pils\n");
    writeFile(path("leer.csv"), "");
    // The length 16 is passed because the bytes hold NUL characters; built from the pointer alone,
    // the string would end at the first NUL.
    writeFile(path("bild.png"), std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16));
    writeFile(path("offen.csv"), "Name;Land\nPils;Irland\n\"Bock;Belgien\n");
    // A named pipe has no end, like /dev/zero below; both are expected to be refused as not an
    // ordinary file.
    ASSERT_EQ(::mkfifo(path("rohr").toLocal8Bit().constData(), 0600), 0);
    const struct {
        QString path;
        const char* notice;
    } files[] = {
        {path("ohne-land.csv"), "Die Datei hat keine Spalte „Land“."},
        {path("ohne-name.csv"), "Die Datei hat keine Spalte „Name“."},
        {path("leer.csv"), "Die Datei ist leer."},
        {path("bild.png"), "Die Datei ist keine Textdatei."},
        {path("offen.csv"),
         "Die Datei endet mitten in einem Feld in Anführungszeichen, das in Zeile 3 beginnt."},
        {path("rohr"), "Die Datei ist keine gewöhnliche Datei."},
        {QStringLiteral("/dev/zero"), "Die Datei ist keine gewöhnliche Datei."},
    };
    // Each failed compare replaces the previous notice and must leave no trade window behind.
    for (const auto& row : files) {
        compare(row.path);
        EXPECT_EQ(notice(), QStringLiteral("Die Tauschliste wurde nicht gelesen. ") +
                                QString::fromUtf8(row.notice))
            << row.path.toStdString();
        EXPECT_EQ(trade(), nullptr) << row.path.toStdString();
    }
    // A list afterwards clears the notice.
    writeFile(path("gut.csv"), "Name;Land\nBock;Belgien\n");
    // A readable list after the failures clears the notice and opens the window.
    compare(path("gut.csv"));
    EXPECT_EQ(notice(), QString());
    ASSERT_NE(trade(), nullptr);
    EXPECT_EQ(rows(table("Fehlt mir")), std::vector<std::string>{"Bock|Belgien|1"});
}

} // namespace
} // namespace dovra::test
