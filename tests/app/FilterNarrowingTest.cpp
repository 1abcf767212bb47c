// SPDX-License-Identifier: GPL-3.0-or-later
// The list as the filters narrow it letter by letter, while caps are changed, deleted and taken
// back in between: after every step the rows shown are exactly the records the filters let
// through, in collection order, and the statistics those of the whole collection, however the
// program got there.
#include "collection/NumberText.h"
#include "collection/Statistics.h"
#include "support/GuiTestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <random>
#include <string_view>

namespace dovra::test {
namespace {

class FilterNarrowingTest : public ProgramTest {
protected:
    // Names of few letters, so that every letter typed narrows some and keeps others.
    void SetUp() override {
        ProgramTest::SetUp();
        std::mt19937 random(20261214);
        std::string lines;
        for (int i = 0; i < 400; ++i) {
            std::string name;
            const int length = 1 + int(random() % 6);
            for (int k = 0; k < length; ++k) {
                name += char('a' + random() % 3);
            }
            const char* country = random() % 2 ? "Irland" : "Belgien";
            const bool damaged = random() % 5 == 0;
            lines += std::to_string(1 + random() % 3) + ';' + std::to_string(1 + i % 50) + ";1;" +
                     name + ";;" + country + ';' + (damaged ? "Rost" : "") + ";\r\n";
        }
        // Opened, so that CountryBox offers the countries.
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("sammlung.csv"));
        writeFile(file, lines);
        openFile(file);
        ASSERT_EQ(app->program().collection.count(), 400);
    }
    // What the filters in the form let through, found the slow way.
    std::vector<std::int32_t> expectedRows() {
        const std::string name = text(Control::NameField);
        const std::string setText = text(Control::SetNumberField);
        const std::int32_t set = numberFromText(setText);
        const std::string country = text(Control::CountryBox);
        std::vector<std::int32_t> rows;
        const CapCollection& collection = app->program().collection;
        for (std::int32_t p = 0; p < collection.count(); ++p) {
            const CapRecord& r = *collection.recordAt(p);
            if ((setText.empty() || r.setNumber() == set) &&
                (country == allCountries || r.country() == country) &&
                r.name().find(name) != std::string_view::npos) {
                rows.push_back(p);
            }
        }
        return rows;
    }
    void expectListRight(const std::string& step) {
        EXPECT_EQ(rowData(), expectedRows()) << step;
        const StatisticsTexts shown = statisticsTexts(computeStatistics(app->program().collection),
                                                      app->program().countryEntryCount);
        const Control lines[] = {Control::StatisticsLine1, Control::StatisticsLine2,
                                 Control::StatisticsLine3, Control::StatisticsLine4,
                                 Control::StatisticsLine5};
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(text(lines[i]), shown.lines[i]) << step;
        }
    }
    QMenu* editMenu() {
        return app->toolkit().menuBar(WindowNumber::Main)->actions().at(1)->menu();
    }
};

TEST_F(FilterNarrowingTest, EveryStepShowsExactlyTheRecordsTheFiltersLetThrough) {
    std::mt19937 random(7);
    for (int step = 0; step < 160; ++step) {
        const unsigned what = random() % 11;
        std::string done;
        // Names stay short, so that the list seldom runs empty.
        if (what < 4 && text(Control::NameField).size() < 3) {
            const char letter = char('a' + random() % 3);
            type(Control::NameField, QString(QChar(letter)));
            done = std::string("typed ") + letter;
        } else if (what < 6) {
            widget(Control::NameField)->setFocus();
            QTest::keyClick(widget(Control::NameField), Qt::Key_Backspace);
            done = "backspace";
        } else if (what == 6 && !rowData().empty()) {
            // The first row renamed in the edit window, in or out of the filter.
            const QString renamed = QString::fromLatin1(random() % 2 ? "abcabc" : "zzz");
            // The first click leaves NameField, whose refresh drops the click's own event.
            clickRow(0);
            clickRow(0);
            click(Control::EditButton);
            script({[this, renamed] {
                        ASSERT_NE(widget(Control::EditNameField), nullptr) << "the edit window";
                        replaceText(Control::EditNameField, renamed);
                    },
                    [this] { app->toolkit().window(WindowNumber::Edit)->close(); }});
            done = "renamed to " + renamed.toStdString();
        } else if (what == 7 && !rowData().empty()) {
            clickRow(0);
            clickRow(0);
            dialogs.answerYesNo(true);
            click(Control::DeleteButton);
            done = "deleted";
        } else if (what == 8) {
            editMenu()->actions().value(0)->trigger();
            done = "undo";
        } else if (what == 10) {
            QWidget* set = widget(Control::SetNumberField);
            set->setFocus();
            if (text(Control::SetNumberField).empty()) {
                const char digit = char('1' + random() % 3);
                QTest::keyClicks(set, QString(QChar(digit)));
                done = std::string("set ") + digit;
            } else {
                QTest::keyClick(set, Qt::Key_Backspace);
                done = "set cleared";
            }
        } else {
            auto* box = widget<QComboBox>(Control::CountryBox);
            box->setFocus();
            QTest::keyClick(box, random() % 2 ? Qt::Key_Down : Qt::Key_Up);
            done = "country " + box->currentText().toStdString();
        }
        ASSERT_TRUE(pump());
        expectListRight("step " + std::to_string(step) + ", " + done + ", name \"" +
                        text(Control::NameField) + "\"");
        if (HasFailure()) {
            return;
        }
    }
}

} // namespace
} // namespace dovra::test
