// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/GuiTestSupport.h"
#include "ui/toolkit/Text.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace dovra::test {
namespace {

using toolkit::shownTextLimit;

// A text in which every stretch differs from its neighbours, so a cut or a shift shows.
std::string longText(std::size_t length, char first) {
    std::string text(length, ' ');
    for (std::size_t i = 0; i < length; ++i) {
        // Each character is first plus i % 23 plus a shift of 0, 1 or 2 that steps every 4099
        // positions. From 'A' the range is 'A' to 'Y', so no semicolon or line break, which
        // separate fields and lines in the file, can arise. For example, i = 4099 gives 5 + 1,
        // which is 'G'. Since 4099 is no multiple of 23, each step offsets the pattern.
        text[i] = static_cast<char>(first + static_cast<char>(i % 23 + i / 4099 % 3));
    }
    return text;
}

QString qs(const std::string& windows1252) {
    // The program holds texts in Windows-1252, and expectations about widgets must compare against
    // the QString they show.
    return toolkit::toQString(windows1252);
}

class TextFieldsTest : public ProgramTest {
protected:
    // This returns nullptr once the edit window has closed, which editRowZero checks.
    QWidget* editWindow() { return app->toolkit().window(WindowNumber::Edit); }
    // Opens the edit window for row 0, runs the steps inside its loop, closes it by its close box.
    void editRowZero(std::vector<std::function<void()>> steps) {
        // Row 0 is selected first, so that the Edit button opens that record.
        clickRow(0);
        click(Control::EditButton);
        // The close step goes last, so the window always closes after whatever steps the caller
        // gave.
        steps.push_back([this] { editWindow()->close(); });
        script(std::move(steps));
        EXPECT_TRUE(pump());
        EXPECT_EQ(editWindow(), nullptr) << "closed";
    }
    QLineEdit* countryLine() { return widget<QComboBox>(Control::CountryBox)->lineEdit(); }

    QTemporaryDir folder;
};

TEST_F(TextFieldsTest, LongTextsSurviveAnUntouchedEditAndASaveByteForByte) {
    const std::string name = longText(200000, 'A');
    const std::string country = longText(200000, 'a');
    const std::string damage = longText(150000, 'A');
    const std::string path = "/bilder/" + longText(100000, 'a') + ".png";
    // Eight fields split by semicolons and ended by CR LF. The byte-for-byte comparison after
    // saving depends on this exact form.
    const std::string file =
        "1;2;1;" + name + ";01.02.2003;" + country + ";" + damage + ";" + path + "\r\n";
    writeFile(folder.filePath("lang.txt"), file);
    openFile(folder.filePath("lang.txt"));
    ASSERT_EQ(app->program().collection.count(), 1);

    editRowZero({[&] {
        const struct {
            Control field;
            const std::string& whole;
        } fields[] = {{Control::EditNameField, name},
                      {Control::EditCountryField, country},
                      {Control::EditDamageField, damage},
                      {Control::EditImagePathField, path}};
        for (const auto& f : fields) {
            SCOPED_TRACE(number(f.field));
            // The widget shows only the first shownTextLimit characters, while text() returns the
            // value the program holds for the field, which must still be whole.
            EXPECT_EQ(shownText(f.field), qs(f.whole.substr(0, shownTextLimit))) << "shown cut";
            EXPECT_EQ(text(f.field), f.whole) << "held whole";
        }
    }});
    // Only looking at the fields must not write any cut text back.
    EXPECT_FALSE(app->program().modified());

    saveFile(folder.filePath("gespeichert.txt"));
    // The saved file must equal the written one byte for byte, so no field may have been shortened
    // along the way.
    EXPECT_EQ(readFile(folder.filePath("gespeichert.txt")), file);
    EXPECT_FALSE(app->program().modified());
}

TEST_F(TextFieldsTest, ListCellsAndDropDownEntriesShowLongTextsCutAndFilterByTheWholeText) {
    const std::string country = longText(50000, 'a');
    const std::string name = longText(20000, 'A');
    // The second record's country is the first 40000 characters of the first one's. Both therefore
    // share the part the list shows, and only the whole texts tell them apart.
    writeFile(folder.filePath("lang.txt"), "1;1;1;" + name + ";;" + country + ";;\r\n" +
                                               "2;1;2;Pils;;" + country.substr(0, 40000) +
                                               ";;\r\n");
    openFile(folder.filePath("lang.txt"));

    auto* list = widget<QTableView>(Control::RecordList);
    const struct {
        int column;
        const std::string& whole;
    } cells[] = {{3, name}, {4, country}};
    for (const auto& c : cells) {
        SCOPED_TRACE(c.column);
        // The model's display data is the cut text, while cellText returns the whole.
        EXPECT_EQ(list->model()->index(0, c.column).data().toString(),
                  qs(c.whole.substr(0, shownTextLimit)));
        EXPECT_EQ(app->toolkit().cellText(Control::RecordList, 0, c.column), c.whole);
    }

    auto* box = widget<QComboBox>(Control::CountryBox);
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(1), qs(country.substr(0, shownTextLimit)));
    EXPECT_EQ(app->toolkit().entryText(Control::CountryBox, 1), country);

    // Chosen from the closed list with the arrow key: the text part takes the whole entry, and
    // the filter tells the two countries apart although their shown parts are the same.
    box->setFocus();
    // Down in the closed box moves from entry 0 to entry 1 without opening the list.
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_TRUE(pump());
    EXPECT_EQ(box->currentIndex(), 1);
    EXPECT_EQ(countryLine()->text(), qs(country.substr(0, shownTextLimit)));
    EXPECT_EQ(text(Control::CountryBox), country);
    // Only the first record's name passes the filter, although the second record's country shows
    // the same cut text.
    EXPECT_EQ(shownNames(), std::vector<std::string>{qs(name).toStdString()});
    // Choosing a filter entry must not mark the collection as modified.
    EXPECT_FALSE(app->program().modified());
}

TEST_F(TextFieldsTest, AChangeToACutFieldWorksOnTheWholeText) {
    const std::string name = longText(10000, 'A');
    addRecords({"1;1;1;" + name + ";;Belgien;;"});
    QApplication::clipboard()->setText(QStringLiteral("Neu"));
    // key builds a step that sends one key, with optional modifiers, to the edit name field. The
    // step runs later inside the edit window's loop, when the field exists.
    const auto key = [this](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        return [this, k, m] { QTest::keyClick(widget(Control::EditNameField), k, m); };
    };
    const struct {
        const char* what;
        std::vector<std::function<void()>> keys;
        std::string expected;
    } cases[] = {
        {"End and a letter append to the whole text",
         {key(Qt::Key_End), key(Qt::Key_X)},
         name + "x"},
        {"a letter at the start goes before the whole text",
         {key(Qt::Key_Home), key(Qt::Key_X)},
         "x" + name},
        {"Backspace at the end takes the last character of the whole text",
         {key(Qt::Key_End), key(Qt::Key_Backspace)},
         name.substr(0, name.size() - 1)},
        {"select all and Delete empty the field",
         {key(Qt::Key_A, Qt::ControlModifier), key(Qt::Key_Delete)},
         ""},
        {"select all and paste replace the whole text",
         {key(Qt::Key_A, Qt::ControlModifier), key(Qt::Key_V, Qt::ControlModifier)},
         "Neu"},
        {"moving through it with the arrows, Home, End and Tab changes nothing",
         {key(Qt::Key_Home), key(Qt::Key_Right), key(Qt::Key_End), key(Qt::Key_Left),
          key(Qt::Key_Tab)},
         name},
        {"Delete in the middle keeps the tail",
         {key(Qt::Key_Home), key(Qt::Key_Right), key(Qt::Key_Delete)},
         name.substr(0, 1) + name.substr(2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::function<void()>> steps{
            [this] { widget(Control::EditNameField)->setFocus(); }};
        steps.insert(steps.end(), c.keys.begin(), c.keys.end());
        editRowZero(steps);
        CapRecord& record = *app->program().collection.recordForBuilding(0);
        // Sizes are compared first for a readable failure, before the 10000-character texts are
        // compared with ==.
        EXPECT_EQ(record.name().size(), c.expected.size());
        EXPECT_TRUE(record.name() == c.expected);
        EXPECT_EQ(app->program().modified(), c.expected != name) << "only a change counts";
        // Restores the name and marks the history saved, so the next case starts from the original
        // text with nothing modified.
        record.setName(name);
        app->program().history.markSaved();
    }
}

TEST_F(TextFieldsTest, EveryFieldHoldsMoreThanQtsDefaultLength) {
    // 40000 characters exceed QLineEdit's default maximum length of 32767, so a field left at that
    // default would keep only part of the paste.
    const std::string pasted = longText(40000, 'a');
    QApplication::clipboard()->setText(qs(pasted));
    for (const Control field : {Control::NameField, Control::ImagePathField, Control::CountryBox,
                                Control::DamageEditor}) {
        SCOPED_TRACE(number(field));
        widget(field)->setFocus();
        // Ctrl+A followed by Ctrl+V replaces whatever the field held with the pasted text.
        QTest::keyClick(widget(field), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(widget(field), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(text(field).size(), pasted.size());
        EXPECT_TRUE(text(field) == pasted);
    }
}

TEST_F(TextFieldsTest, LeavingCountryBoxAfterTypingAnEntrysTextSelectsNothing) {
    // Two records give three entries, and typing "Belgien" then matches one entry's text exactly.
    writeFile(folder.filePath("l.txt"), "1;1;1;Pils;;Belgien;;\r\n2;1;2;Alt;;D\xE4nemark;;\r\n");
    openFile(folder.filePath("l.txt"));
    auto* box = widget<QComboBox>(Control::CountryBox);
    ASSERT_EQ(box->count(), 3);
    const struct {
        const char* how;
        std::function<void()> leave;
    } ways[] = {
        {"Tab", [&] { QTest::keyClick(box, Qt::Key_Tab); }},
        {"Shift+Tab", [&] { QTest::keyClick(box, Qt::Key_Backtab, Qt::ShiftModifier); }},
        {"Enter, then a click into another field",
         [&] {
             QTest::keyClick(box, Qt::Key_Return);
             QTest::mouseClick(widget(Control::NameField), Qt::LeftButton);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        ASSERT_EQ(box->currentIndex(), 0);
        box->setFocus();
        // Selects all, then types the text of an existing entry over it.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QStringLiteral("Belgien"));
        EXPECT_TRUE(pump());
        way.leave();
        EXPECT_TRUE(pump());
        EXPECT_FALSE(box->hasFocus());
        // Leaving must not turn the matching typed text into a chosen entry or a filter, so entry
        // 0 stays current and both records stay listed.
        EXPECT_EQ(app->toolkit().currentEntry(Control::CountryBox), 0) << "the selection stays";
        EXPECT_EQ(box->count(), 3) << "the list stays";
        EXPECT_EQ(text(Control::CountryBox), "Belgien") << "the typed text stays";
        EXPECT_EQ(shownNames().size(), 2u) << "no country filter";
        // Back to the start for the next way.
        countryLine()->clear();
        box->setCurrentIndex(0);
    }
}

TEST_F(TextFieldsTest, DigitsFieldsRefuseNonDigitsHoweverTheyArrive) {
    const auto pasteKeys = [](QWidget* field) {
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    };
    const auto pasteInsert = [](QWidget* field) {
        QTest::keyClick(field, Qt::Key_Insert, Qt::ShiftModifier);
    };
    const auto drop = [](QWidget* field) {
        // The mime data lives on the heap and is deleted after the three events. sendEvent
        // delivers them synchronously, so none of them outlives it.
        auto* data = new QMimeData;
        data->setText(QApplication::clipboard()->text());
        // The drop lands 3 pixels from the right edge, after the 7, so an accepted drop appends
        // just as a paste does.
        const QPoint at(field->width() - 3, field->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field, &move);
        QDropEvent dropped(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field, &dropped);
        delete data;
    };
    const struct {
        const char* how;
        std::function<void(QWidget*)> paste;
    } ways[] = {{"Ctrl+V", pasteKeys}, {"Shift+Insert", pasteInsert}, {"drag and drop", drop}};
    const struct {
        const char* pasted;
        const char* expected;
    } texts[] = {{"abc", "7"}, {"12a3", "7"},     {"-5", "7"},
                 {" 4", "7"},  {"\xD9\xA3", "7"}, {"42", "742"}};
    for (const Control control : {Control::SetNumberField, Control::CapNumberField}) {
        for (const auto& way : ways) {
            for (const auto& t : texts) {
                SCOPED_TRACE(std::string(way.how) + " " + t.pasted);
                auto* field = widget<QLineEdit>(control);
                field->clear();
                type(control, QStringLiteral("7"));
                // The 7 is typed, and end(false) puts the cursor after it without selecting, so a
                // paste appends rather than replaces.
                field->end(false);
                QApplication::clipboard()->setText(QString::fromUtf8(t.pasted));
                way.paste(field);
                EXPECT_TRUE(pump());
                EXPECT_EQ(text(control), t.expected);
            }
        }
    }
}

// A refused character still never arrives, but the field says why, in a tip beside it that
// outlasts the key's release and leaves by itself; StatusText says nothing about it.
TEST_F(TextFieldsTest, ARefusedCharacterIsNamedInATipThatLeavesByItself) {
    const QString outside = QStringLiteral(" kann in der Sammlung nicht gespeichert werden, denn "
                                           "sie kennt nur westeuropäische Zeichen (Windows-1252).");
    const QString semicolon =
        QStringLiteral("„;“ kann in der Sammlung nicht gespeichert werden, denn es trennt ihre "
                       "Felder.");
    const auto typed = [](QWidget* field, const QString& text) { typeChars(field, text); };
    const auto pasted = [](QWidget* field, const QString& text) {
        QApplication::clipboard()->setText(text);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    };
    const struct {
        const char* what;
        std::function<void(QWidget*, const QString&)> input;
        QString text;
        QString tip; // empty: no tip
    } cases[] = {
        {"a typed Ł", typed, QStringLiteral("Ł"), QStringLiteral("„Ł“") + outside},
        {"a typed semicolon", typed, QStringLiteral(";"), semicolon},
        {"a pasted name, the first refused one named", pasted, QStringLiteral("Łomża;"),
         QStringLiteral("„Ł“") + outside},
        {"a character beyond 16 bits", typed, QStringLiteral("🍺"), QStringLiteral("„🍺“") + outside},
        {"an invisible one, by its number", pasted, QStringLiteral("a\u200Bb"),
         QStringLiteral("Das Zeichen U+200B") + outside},
        {"a character the file holds", typed, QStringLiteral("ä€"), QString()},
    };
    const auto shownTip = []() -> QWidget* {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // The tip is found as a visible top-level widget named refusalTip.
            if (w->objectName() == QStringLiteral("refusalTip") && w->isVisible()) {
                return w;
            }
        }
        return nullptr;
    };
    const auto tryAll = [&](Control control, bool lineField) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(static_cast<int>(control)) + ": " + c.what);
            // A tip left from the case before is hidden first, so the check below cannot find a
            // stale one.
            if (QWidget* old = shownTip()) {
                old->hide();
            }
            QWidget* field = widget(control);
            app->toolkit().setText(control, "Pils");
            field->setFocus();
            // The status text is kept so the case can check that a refusal leaves it unchanged.
            const std::string status = text(Control::StatusText);
            c.input(field, c.text);
            EXPECT_TRUE(pump());
            // An accepted text is appended to Pils, while a refused one leaves Pils alone even if
            // one character is bad. "Łomża;" therefore adds nothing, and the tip names Ł, the
            // first refused character.
            const std::string expected = c.tip.isEmpty() ? "Pils" + cp(c.text.toUtf8()) : "Pils";
            EXPECT_EQ(text(control), expected) << "refused, whole or not at all";
            EXPECT_EQ(text(Control::StatusText), status);
            QWidget* tip = shownTip();
            if (c.tip.isEmpty()) {
                EXPECT_EQ(tip, nullptr);
                continue;
            }
            ASSERT_NE(tip, nullptr);
            EXPECT_EQ(qobject_cast<QLabel*>(tip)->text(), c.tip);
            // The field's rectangle in screen coordinates. The tip's top must lie within 3 pixels
            // of its bottom, and for one-line fields the tip's left edge within 3 pixels of the
            // field's.
            const QRect around(field->mapToGlobal(QPoint(0, 0)), field->size());
            EXPECT_LE(std::abs(tip->geometry().top() - around.bottom()), 3) << "just below it";
            if (lineField) {
                EXPECT_LE(std::abs(tip->geometry().left() - around.left()), 3);
            }
        }
    };
    tryAll(Control::NameField, true);
    tryAll(Control::ImagePathField, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("CountryBox: ") + c.what);
        if (QWidget* old = shownTip()) {
            old->hide();
        }
        countryLine()->clear();
        countryLine()->setFocus();
        c.input(countryLine(), c.text);
        // In the country box only whether a tip appears is checked, typing into its line edit.
        EXPECT_EQ(shownTip() != nullptr, !c.tip.isEmpty());
    }

    // The damage editor: many lines, the tip below the line typed in.
    const std::string status = text(Control::StatusText);
    widget(Control::DamageEditor)->setFocus();
    typeChars(widget(Control::DamageEditor), QStringLiteral("a"));
    QTest::keyClick(widget(Control::DamageEditor), Qt::Key_Return);
    typeChars(widget(Control::DamageEditor), QStringLiteral("Ł"));
    // Return became CR LF in the held text, and the refused Ł added nothing after it.
    EXPECT_EQ(text(Control::DamageEditor), "a\r\n");
    QWidget* tip = shownTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(tip)->text(), QStringLiteral("„Ł“") + outside);
    EXPECT_EQ(text(Control::StatusText), status);

    // It goes away without a key or a click.
    QTRY_VERIFY_WITH_TIMEOUT(shownTip() == nullptr, 10000);

    // Digits fields refuse letters as ever, and without a word.
    typeChars(widget(Control::SetNumberField), QStringLiteral("a;Ł"));
    EXPECT_EQ(shownTip(), nullptr);

    // In the edit dialog too, with the form's filters out of the way.
    click(Control::ResetButton);
    EXPECT_TRUE(pump());
    addRecords({"1;1;1;Pils;05.04.2008;Belgien;;"});
    editRowZero({[&] {
        // The edit window is made active so that focus and keys go to its fields rather than to
        // the main window.
        QApplication::setActiveWindow(editWindow());
        tryAll(Control::EditNameField, true);
        tryAll(Control::EditDamageField, true);
    }});
}

// Runs where the platform has a selection (under X: xvfb-run with QT_QPA_PLATFORM=xcb).
TEST_F(TextFieldsTest, MiddleClickPastesNoNonDigits) {
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard->supportsSelection()) {
        GTEST_SKIP() << "this platform has no selection to paste with the middle button";
    }
    auto* field = widget<QLineEdit>(Control::SetNumberField);
    // Each pair is the selection's text and what the field must then hold. Any non-digit, even a
    // space, refuses the whole text.
    const std::pair<const char*, const char*> cases[] = {{"x1", ""}, {"1 2", ""}, {"12", "12"}};
    for (const auto& [pasted, expected] : cases) {
        SCOPED_TRACE(pasted);
        field->clear();
        // The text goes into the selection, the buffer a middle click pastes from, not into the
        // clipboard.
        clipboard->setText(QString::fromUtf8(pasted), QClipboard::Selection);
        QTest::mouseClick(field, Qt::MiddleButton);
        EXPECT_TRUE(pump());
        EXPECT_EQ(text(Control::SetNumberField), expected);
    }
}

} // namespace
} // namespace dovra::test
