// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/GuiTestSupport.h"

#include <QTemporaryDir>
#include <QTest>

namespace dovra::test {
namespace {

class StatisticsViewTest : public ProgramTest {
protected:
    // Collects the five statistics lines and then the three short labels, in the order the
    // expected vectors list them.
    std::vector<std::string> shown() {
        std::vector<std::string> texts;
        for (const Control c :
             {Control::StatisticsLine1, Control::StatisticsLine2, Control::StatisticsLine3,
              Control::StatisticsLine4, Control::StatisticsLine5, Control::TotalLabel,
              Control::CountryLabel, Control::SetLabel}) {
            texts.push_back(shownText(c).toStdString());
        }
        return texts;
    }
    void load(const std::string& lines) {
        // The lines are written as a real file and opened through the program, so the statistics
        // come from an actual open.
        writeFile(folder.filePath("s.csv"), cp(lines.c_str()));
        openFile(folder.filePath("s.csv"));
    }
    QTemporaryDir folder;
};

TEST_F(StatisticsViewTest, TheWorkedExample) {
    // Three records with set numbers 1, 1 and 2 give a total of 3 and 2 sets. Belgien and Dänemark
    // make 2 countries, and only Delle is a damage, so 1 is damaged. The largest second field is
    // 2, first held by a record of set 1, shown as (1) Kronkorken: 2.
    load("1;1;1;a;;Belgien;;\r\n1;2;2;b;;Dänemark;Delle;\r\n2;2;3;c;;Belgien;;\r\n");
    EXPECT_EQ(shown(),
              (std::vector<std::string>{"Gesamtanzahl: 3", "Anzahl Länder: 2", "Anzahl Sätze: 2",
                                        "Anzahl Beschädigte: 1", "Größter Satz: (1) Kronkorken: 2",
                                        "Gesamt: 3", "Länder: 2", "Sätze: 2"}));
    // The program's own counters must agree with what the labels show.
    EXPECT_EQ(app->program().recordCount, 3);
    EXPECT_EQ(app->program().countryEntryCount, 2);
}

// While the open reads, the statistics are shown with one paint of all their labels, which must
// bring every one of them to the screen.
TEST_F(StatisticsViewTest, LabelsRepaintedTogetherAreAllOnTheScreen) {
    const Control labels[] = {Control::StatisticsLine1, Control::StatisticsLine2,
                              Control::StatisticsLine3, Control::StatisticsLine4,
                              Control::StatisticsLine5, Control::TotalLabel,
                              Control::CountryLabel,    Control::SetLabel};
    QWidget* window = widget(Control::StatisticsLine1)->window();
    // The window is exposed and painted whole first, so the later capture compares against a
    // window already on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->repaint();
    toolkit::Toolkit& tk = app->toolkit();
    int n = 0;
    for (const Control label : labels) {
        // Each label gets a distinct numbered text, so a label painted with a neighbour's text or
        // a stale one would differ.
        tk.setText(label, "Probe " + std::to_string(++n) + " \xE4\xF6\xFC");
    }
    tk.repaintNow({Control::StatisticsLine1, Control::StatisticsLine2, Control::StatisticsLine3,
                   Control::StatisticsLine4, Control::StatisticsLine5, Control::TotalLabel,
                   Control::CountryLabel, Control::SetLabel});
    for (const Control label : labels) {
        SCOPED_TRACE(text(label));
        QWidget* shown = widget(label);
        // onScreen takes the pixels from the screen while grab renders the widget anew. Both are
        // converted to RGB32, so only pixels are compared, not formats.
        EXPECT_EQ(onScreen(shown).convertToFormat(QImage::Format_RGB32),
                  shown->grab().toImage().convertToFormat(QImage::Format_RGB32));
    }
}

TEST_F(StatisticsViewTest, EmptyCollection) {
    // With no file loaded every count is 0, and the largest set shows as set 0 with 0 caps.
    EXPECT_EQ(shown(),
              (std::vector<std::string>{"Gesamtanzahl: 0", "Anzahl Länder: 0", "Anzahl Sätze: 0",
                                        "Anzahl Beschädigte: 0", "Größter Satz: (0) Kronkorken: 0",
                                        "Gesamt: 0", "Länder: 0", "Sätze: 0"}));
}

TEST_F(StatisticsViewTest, CountryEntriesCountedAsTheyStandInTheList) {
    load("0;0;0;a;;[unbekannt];;\r\n0;0;0;b;;<alle>;;\r\n0;0;0;c;;;;\r\n0;0;0;d;;Belgien;;\r\n");
    EXPECT_EQ(shownText(Control::StatisticsLine2).toStdString(), "Anzahl Länder: 2")
        << "the empty country counts, [unbekannt] and <alle> do not";
    EXPECT_EQ(shownText(Control::StatisticsLine5).toStdString(), "Größter Satz: (0) Kronkorken: 0");
}

TEST_F(StatisticsViewTest, CountsCoverTheWholeCollectionWhateverTheFilter) {
    // The lone semicolon is a record with every field empty. The set numbers 3, 5, empty and -2
    // show Sätze as 5, the highest of them rather than a count of distinct values. The largest
    // second field, 9, belongs to set -2.
    load("3;1;1;Pils;;Belgien; ;\r\n5;4;2;Export;;Belgien;\r\n;\r\n-2;9;3;Alt;;Belgien;;\r\n");
    // No record's name contains "nichts", so the list is empty while the counts still cover all
    // four records.
    QTest::keyClicks(widget(Control::NameField), QStringLiteral("nichts"));
    EXPECT_TRUE(pump());
    EXPECT_TRUE(shownNames().empty());
    EXPECT_EQ(shown(),
              (std::vector<std::string>{"Gesamtanzahl: 4", "Anzahl Länder: 2", "Anzahl Sätze: 5",
                                        "Anzahl Beschädigte: 1", "Größter Satz: (-2) Kronkorken: 9",
                                        "Gesamt: 4", "Länder: 2", "Sätze: 5"}))
        << "a damage of one blank counts; the empty line's empty country is an entry";
}

} // namespace
} // namespace dovra::test
