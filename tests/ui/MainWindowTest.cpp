// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/GuiTestSupport.h"
#include "ui/toolkit/GroupFrame.h"
#include "ui/toolkit/RecordList.h"
#include "ui/toolkit/TextField.h"
#include "ui/toolkit/Widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace dovra::test {
namespace {

using MainWindowTest = ProgramTest;

// One row of the layout table: the control, the Qt class it must inherit, its geometry in the
// client area's coordinates, and the text it shows at start. A null text means the loop does not
// compare the text; some of those controls are checked after the loop instead.
struct Expected {
    Control number;
    const char* qtClass;
    QRect geometry;
    const char* text; // UTF-8, as shown; nullptr: not checked here
};

// The loop also checks that the table lists the controls in their numbering order, starting at 0,
// and that it has exactly 36 rows.
TEST_F(MainWindowTest, EveryControlAtItsPlaceWithItsInitialText) {
    // The date is taken in the picker's display format so it can be compared with the picker's
    // text after the loop.
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    // The combo box's height comes from the style, so the table takes it from the widget itself
    // and only bounds it. It must be 16 to 20 pixels, because the box starts at y 425 and the date
    // picker at y 445.
    const int comboHeight = widget(Control::CountryBox)->height();
    EXPECT_GT(comboHeight, 15);
    EXPECT_LE(comboHeight, 20) << "the closed drop-down list may not cover the date picker";
    const Expected controls[] = {
        {Control::RecordList, "QTableView", {5, 5, 755, 335}, nullptr},
        {Control::CountryCaption, "QLabel", {225, 430, 100, 15}, "Land:"},
        {Control::CountryBox, "QComboBox", {330, 425, 130, comboHeight}, "<alle>"},
        {Control::SetNumberCaption, "QLabel", {225, 350, 100, 15}, "Satznummer:"},
        {Control::SetNumberField, "QLineEdit", {330, 345, 130, 20}, ""},
        {Control::CapNumberCaption, "QLabel", {225, 370, 100, 15}, "Kronkorkennummer:"},
        {Control::TotalNumberCaption, "QLabel", {225, 390, 100, 15}, "Gesamtnummer:"},
        {Control::CapNumberField, "QLineEdit", {330, 365, 130, 20}, ""},
        {Control::TotalNumberField, "QLineEdit", {330, 385, 130, 20}, "1"},
        {Control::FoundDateCaption, "QLabel", {225, 450, 100, 15}, "Funddatum:"},
        {Control::FoundDatePicker, "QDateEdit", {330, 445, 130, 20}, nullptr},
        {Control::DamageCaption, "QLabel", {225, 470, 100, 15}, "Beschädigungen:"},
        {Control::DamageEditor, "QPlainTextEdit", {330, 465, 130, 70}, nullptr},
        {Control::ImagePathCaption, "QLabel", {225, 540, 100, 15}, "Bild:"},
        {Control::NameCaption, "QLabel", {225, 410, 100, 15}, "Name:"},
        {Control::NameField, "QLineEdit", {330, 405, 130, 20}, ""},
        {Control::ImagePathField, "QLineEdit", {330, 535, 90, 20}, ""},
        {Control::BrowseButton, "QPushButton", {420, 535, 40, 20}, "..."},
        {Control::PictureView, "QFrame", {5, 345, 209, 214}, nullptr},
        {Control::ProgressBar, "QProgressBar", {5, 570, 365, 20}, nullptr},
        {Control::TotalLabel, "QLabel", {375, 570, 125, 20}, "Gesamt: 0"},
        {Control::CountryLabel, "QLabel", {505, 570, 125, 20}, "Länder: 0"},
        {Control::SetLabel, "QLabel", {635, 570, 125, 20}, "Sätze: 0"},
        {Control::AddButton, "QPushButton", {670, 345, 90, 20}, "Hinzufügen"},
        {Control::DeleteButton, "QPushButton", {670, 370, 90, 20}, "Löschen"},
        {Control::EditButton, "QPushButton", {670, 395, 90, 20}, "Ändern"},
        {Control::QuitButton, "QPushButton", {670, 450, 90, 20}, "Beenden"},
        {Control::StatisticsFrame, "QGroupBox", {465, 345, 190, 125}, nullptr},
        {Control::StatisticsLine1, "QLabel", {475, 365, 175, 15}, "Gesamtanzahl: 0"},
        {Control::StatisticsLine2, "QLabel", {475, 385, 175, 15}, "Anzahl Länder: 0"},
        {Control::StatisticsLine3, "QLabel", {475, 405, 175, 15}, "Anzahl Sätze: 0"},
        {Control::StatisticsLine4, "QLabel", {475, 425, 175, 15}, "Anzahl Beschädigte: 0"},
        {Control::StatisticsLine5,
         "QLabel",
         {475, 445, 175, 15},
         "Größter Satz: (0) Kronkorken: 0"},
        {Control::StatusText, "QLabel", {470, 480, 290, 50}, nullptr},
        {Control::OkButton, "QPushButton", {670, 535, 90, 20}, "OK"},
        {Control::ResetButton, "QPushButton", {670, 420, 90, 20}, "Zurücksetzen"},
    };
    // Every control must have this widget as its parent, so all geometries in the table are in the
    // same coordinates.
    QWidget* area = widget(Control::RecordList)->parentWidget();
    int expectedNumber = 0;
    for (const Expected& e : controls) {
        // Failures inside the shared loop are labelled with the control's number, so they can be
        // told apart.
        SCOPED_TRACE(number(e.number));
        // Row k must hold control number k: the first row is number 0, the second number 1, and so
        // on.
        EXPECT_EQ(number(e.number), expectedNumber++) << "the table lists every control in order";
        QWidget* w = widget(e.number);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->parentWidget(), area);
        // inherits also accepts subclasses, so the toolkit's own widget classes pass as their Qt
        // bases. The streamed class name shows what was found instead.
        EXPECT_TRUE(w->inherits(e.qtClass)) << w->metaObject()->className();
        EXPECT_EQ(w->geometry(), e.geometry);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->isEnabled());
        if (e.text) {
            // The expected text is converted from UTF-8, so umlauts such as in "Löschen" compare
            // as characters.
            EXPECT_EQ(shownText(e.number), QString::fromUtf8(e.text));
        }
    }
    // After the loop, the counter equals the number of rows in the table.
    EXPECT_EQ(expectedNumber, 36);

    // text gives a std::string, so the QString date is converted before comparing.
    EXPECT_EQ(text(Control::FoundDatePicker), today.toStdString());
    EXPECT_EQ(widget<QPlainTextEdit>(Control::DamageEditor)->toPlainText(), QString());
    EXPECT_EQ(widget<QProgressBar>(Control::ProgressBar)->value(), 0);
    EXPECT_EQ(widget<QGroupBox>(Control::StatisticsFrame)->title(), QStringLiteral("Statistik"));
    // The record list starts with no rows.
    EXPECT_EQ(app->toolkit().rowCount(Control::RecordList), 0);
}

TEST_F(MainWindowTest, OptionsOfTheControls) {
    auto* box = widget<QComboBox>(Control::CountryBox);
    // The box is editable, but with NoInsert the text typed into it is not added as an item, so it
    // keeps its one starting entry.
    EXPECT_TRUE(box->isEditable());
    EXPECT_EQ(box->count(), 1);
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_EQ(box->insertPolicy(), QComboBox::NoInsert);
    EXPECT_TRUE(widget<QLineEdit>(Control::TotalNumberField)->isReadOnly());
    // Add is the default button and Delete is not.
    EXPECT_TRUE(widget<QPushButton>(Control::AddButton)->isDefault());
    EXPECT_FALSE(widget<QPushButton>(Control::DeleteButton)->isDefault());

    auto* editor = widget<QPlainTextEdit>(Control::DamageEditor);
    EXPECT_EQ(editor->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(editor->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(editor->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    auto* picker = widget<QDateEdit>(Control::FoundDatePicker);
    EXPECT_TRUE(picker->calendarPopup());
    EXPECT_EQ(picker->displayFormat(), QStringLiteral("dd.MM.yyyy"));

    auto* list = widget<QTableView>(Control::RecordList);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(list->showGrid());
    EXPECT_FALSE(list->verticalHeader()->isVisible());
    // Fixed resize mode keeps every row at one height, and the vertical header is hidden.
    EXPECT_EQ(list->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_FALSE(list->isSortingEnabled());
    // Giving inactive windows the same highlight colour as the active one keeps the selected row
    // marked after focus leaves the list.
    EXPECT_EQ(list->palette().color(QPalette::Inactive, QPalette::Highlight),
              list->palette().color(QPalette::Active, QPalette::Highlight))
        << "the selection stays visible without the focus";

    auto* labels = widget<QLabel>(Control::StatisticsLine1);
    // Alignment mixes horizontal and vertical flags, so only the horizontal bit is tested.
    EXPECT_TRUE(labels->alignment() & Qt::AlignRight);
    auto* total = widget<QLabel>(Control::TotalLabel);
    EXPECT_TRUE(total->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(total->frameShadow(), QFrame::Sunken);
    EXPECT_TRUE(widget<QLabel>(Control::StatusText)->wordWrap());
}

TEST_F(MainWindowTest, ColumnTitlesAndWidths) {
    auto* list = widget<QTableView>(Control::RecordList);
    const std::pair<const char*, int> columns[] = {{"SNR", 50},
                                                   {"KNR", 50},
                                                   {"GNR", 50},
                                                   {"Name", 250},
                                                   {"Land", 100},
                                                   {"Funddatum", 100},
                                                   {"Beschädigungen", 150}};
    // Asserting seven columns keeps the loop's index within the seven pairs of the table.
    ASSERT_EQ(list->model()->columnCount(), 7);
    int sum = 0;
    for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(list->model()->headerData(c, Qt::Horizontal).toString(),
                  QString::fromUtf8(columns[c].first));
        EXPECT_EQ(list->columnWidth(c), columns[c].second);
        sum += list->columnWidth(c);
    }
    // The seven widths add up to 50 + 50 + 50 + 250 + 100 + 100 + 150 = 750, five pixels less than
    // the list's width of 755 in the layout table.
    EXPECT_EQ(sum, 750);
}

TEST_F(MainWindowTest, WindowTitleFrameMenuAndSize) {
    // qobject_cast returns null if the main window is no QMainWindow, and the assertion then stops
    // the test.
    auto* main = qobject_cast<QMainWindow*>(app->toolkit().window(WindowNumber::Main));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Dovra"));
    const Qt::WindowFlags flags = main->windowFlags();
    // The window offers minimise and close but no maximise, matching the fixed layout.
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    // size excludes the window frame, so 769 by 610 is the client size including the menu bar.
    EXPECT_EQ(main->size(), QSize(769, 610));
    const int menuHeight = main->menuBar()->height();
    EXPECT_GT(menuHeight, 0);
    QWidget* area = widget(Control::RecordList)->parentWidget();
    // The client area starts right below the menu bar. With a menu bar 22 pixels high, it is at y
    // 22 and 588 pixels high.
    EXPECT_EQ(area->geometry(), QRect(0, menuHeight, 769, 610 - menuHeight))
        << "the menu bar takes its height from the client area";

    const QRect screen = main->screen()->geometry();
    const QRect frame = main->frameGeometry();
    // The frame is centred on the screen with integer division. For example, a screen 1920 wide
    // and a frame 785 wide give left = (1920 − 785) / 2 = 567.
    EXPECT_EQ(frame.left(), (screen.width() - frame.width()) / 2);
    EXPECT_EQ(frame.top(), (screen.height() - frame.height()) / 2);

    const QList<QAction*> menus = main->menuBar()->actions();
    QStringList titles;
    for (const QAction* menu : menus) {
        titles << menu->text();
    }
    // "Datei" first, with Alt+D; the menus of what was added beside it follow.
    ASSERT_EQ(titles, (QStringList{QStringLiteral("&Datei"), QStringLiteral("&Bearbeiten"),
                                   QStringLiteral("&Ansicht")}));
    // The entries of the window's own menu, which carry their item numbers; the commands added
    // beside them have tests of their own.
    QList<QAction*> items;
    // Only separators and actions that carry data, the item numbers, are kept. Other entries added
    // to the "Datei" menu are skipped here.
    for (QAction* item : menus[0]->menu()->actions()) {
        if (item->isSeparator() || item->data().isValid()) {
            items << item;
        }
    }
    // Open, Save, a separator and Quit.
    ASSERT_EQ(items.size(), 4);
    // A null text marks the place where a separator must be. Its shortcut entry is empty and never
    // compared.
    const char* texts[] = {"Öffnen", "Speichern", nullptr, "Beenden"};
    const QKeySequence shortcuts[] = {QKeySequence(Qt::CTRL | Qt::Key_O),
                                      QKeySequence(Qt::CTRL | Qt::Key_S),
                                      {},
                                      QKeySequence(Qt::CTRL | Qt::Key_Q)};
    for (int i = 0; i < 4; ++i) {
        if (!texts[i]) {
            EXPECT_TRUE(items[i]->isSeparator());
            continue;
        }
        EXPECT_EQ(items[i]->text(), QString::fromUtf8(texts[i]));
        EXPECT_EQ(items[i]->shortcut(), shortcuts[i]);
    }
}

// Controls have fixed geometry. Growing the window to 1000 by 800 and then shrinking it below its
// size leaves the OK button where it was.
TEST_F(MainWindowTest, ResizingMovesNoControl) {
    QWidget* main = app->toolkit().window(WindowNumber::Main);
    const QRect before = widget(Control::OkButton)->geometry();
    main->resize(1000, 800);
    EXPECT_EQ(widget(Control::OkButton)->geometry(), before);
    main->resize(400, 300);
    EXPECT_EQ(widget(Control::OkButton)->geometry(), before);
}

TEST_F(MainWindowTest, StartupStatusText) {
    // 19 characters of "Programm gestartet." plus 65 spaces plus the 7 of "Bereit." make 91, as
    // the next line checks.
    const std::string expected = "Programm gestartet." + std::string(65, ' ') + "Bereit.";
    EXPECT_EQ(expected.size(), 91u);
    EXPECT_EQ(text(Control::StatusText), expected);
}

TEST_F(MainWindowTest, DigitsFieldsRefuseEverythingElse) {
    for (const Control field : {Control::SetNumberField, Control::CapNumberField}) {
        // Letters, the dash, the dot and the space are dropped, and only the digits 1, 2 and 3
        // remain, in their order.
        type(field, QStringLiteral("a1-2.b3 x"));
        EXPECT_EQ(text(field), "123");
    }
}

TEST_F(MainWindowTest, TotalNumberFieldCannotBeTypedInto) {
    // Neither typing nor Backspace changes the read-only field, which keeps its start value "1".
    type(Control::TotalNumberField, QStringLiteral("42"));
    QTest::keyClick(widget(Control::TotalNumberField), Qt::Key_Backspace);
    EXPECT_EQ(text(Control::TotalNumberField), "1");
}

TEST_F(MainWindowTest, TabAndShiftTabFollowCreationOrderAndWrap) {
    // Focus order is the order of creation. Captions, labels, the picture view, the progress bar
    // and the statistics frame are not on the list, so Tab must skip them.
    const Control focusable[] = {
        Control::RecordList,     Control::CountryBox,       Control::SetNumberField,
        Control::CapNumberField, Control::TotalNumberField, Control::FoundDatePicker,
        Control::DamageEditor,   Control::NameField,        Control::ImagePathField,
        Control::BrowseButton,   Control::AddButton,        Control::DeleteButton,
        Control::EditButton,     Control::QuitButton,       Control::OkButton,
        Control::ResetButton,
    };
    // The focused widget is mapped back to its control number, so it can be compared with the
    // list.
    const auto focused = [&] {
        return app->toolkit().controlNumberOf(QApplication::focusWidget());
    };
    widget(Control::RecordList)->setFocus();
    ASSERT_EQ(focused(), number(Control::RecordList));
    const std::size_t n = std::size(focusable);
    // Tab is typed into the damage editor; Ctrl+Tab leaves it.
    const auto tabOn = [&](bool forward) {
        QWidget* w = QApplication::focusWidget();
        // In the damage editor a plain Tab is typed as a character, as the next test shows, so the
        // forward step uses Ctrl+Tab there.
        const bool inEditor = w == widget(Control::DamageEditor);
        if (forward) {
            QTest::keyClick(w, Qt::Key_Tab, inEditor ? Qt::ControlModifier : Qt::NoModifier);
        } else {
            // Qt reports Shift+Tab as Key_Backtab with the Shift modifier.
            QTest::keyClick(w, Qt::Key_Backtab, Qt::ShiftModifier);
        }
    };
    for (std::size_t i = 1; i <= n; ++i) {
        tabOn(true);
        // After i presses, focus is at index i mod n. With n = 16, the 16th press wraps back to
        // RecordList at index 0.
        EXPECT_EQ(focused(), number(focusable[i % n])) << "Tab number " << i;
    }
    for (std::size_t i = 1; i <= n; ++i) {
        tabOn(false);
        // Going back from RecordList, press i lands on index (2n − i) mod n. With n = 16, the
        // first press gives index 15, ResetButton, and the 16th gives 16 mod 16 = 0.
        EXPECT_EQ(focused(), number(focusable[(2 * n - i) % n])) << "Shift+Tab number " << i;
    }
}

TEST_F(MainWindowTest, TabIsTypedIntoTheDamageEditor) {
    widget(Control::DamageEditor)->setFocus();
    QTest::keyClicks(widget(Control::DamageEditor), QStringLiteral("a"));
    QTest::keyClick(widget(Control::DamageEditor), Qt::Key_Tab);
    QTest::keyClick(widget(Control::DamageEditor), Qt::Key_Return);
    QTest::keyClicks(widget(Control::DamageEditor), QStringLiteral("b"));
    // Return is given back as CR LF by text, and the Tab stays a tab character in the text.
    EXPECT_EQ(text(Control::DamageEditor), "a\t\r\nb");
    EXPECT_TRUE(widget(Control::DamageEditor)->hasFocus());
}

TEST_F(MainWindowTest, LabelsShowEveryFormOfLineBreakAndGiveBackWhatWasSet) {
    // Line breaks written as CR LF, LF CR, a lone CR and a lone LF.
    const std::string texts[] = {"a\r\nb", "a\n\rb", "a\rb", "a\nb"};
    for (const std::string& t : texts) {
        app->toolkit().setText(Control::StatusText, t);
        // text gives back exactly the string that was set, whatever its line breaks.
        EXPECT_EQ(text(Control::StatusText), t);
        // The label itself shows each of these forms as a single LF.
        EXPECT_EQ(shownText(Control::StatusText), QStringLiteral("a\nb"));
    }
    app->toolkit().setText(Control::StatusText, "a\r\n\r\nb\n\n");
    // Each CR LF becomes one LF and empty lines are kept, including the two trailing breaks.
    EXPECT_EQ(shownText(Control::StatusText), QStringLiteral("a\n\nb\n\n"));
}

TEST_F(MainWindowTest, DatePickerMaskAndShortForm) {
    toolkit::Toolkit& tk = app->toolkit();
    auto* picker = widget<QDateEdit>(Control::FoundDatePicker);
    picker->setDate(QDate(2009, 2, 3));
    EXPECT_EQ(text(Control::FoundDatePicker), "03.02.2009");
    // An empty mask switches the picker to the German short form dd.MM.yyyy without touching the
    // date.
    tk.setText(Control::FoundDatePicker, "");
    EXPECT_EQ(picker->date(), QDate(2009, 2, 3)) << "the mask changes, the date stays";
    EXPECT_EQ(text(Control::FoundDatePicker), "03.02.2009") << "the German short date";
    // The mask's %yyyy, %mm and %dd become Qt's yyyy, MM and dd. Other text, such as the word Tag,
    // is quoted so Qt shows it literally.
    EXPECT_EQ(toolkit::DatePicker::qtFormatFromMask(QStringLiteral("%yyyy-%mm-%dd Tag")),
              QStringLiteral("yyyy-MM-dd 'Tag'"));
}

TEST_F(MainWindowTest, TheStatisticsCaptionSitsInTheFramesTopEdge) {
    auto* frame = widget<QGroupBox>(Control::StatisticsFrame);
    // The group box is rendered to an image, and the vertical position of its top line is compared
    // with the rows where the caption's letters are drawn.
    const QImage shown = frame->grab().toImage();
    // The background's grey level is the reference. differs treats a pixel more than 24 grey
    // levels away from it as drawn.
    const int background = qGray(frame->palette().color(QPalette::Window).rgb());
    const auto differs = [&](int x, int y) {
        return std::abs(qGray(shown.pixel(x, y)) - background) > 24;
    };
    // The caption's ink: the rows in which its letters, near the left corner, have dark pixels.
    const int captionWidth = frame->fontMetrics().horizontalAdvance(frame->title());
    int inkTop = -1;
    int inkBottom = -1;
    // Only the upper half is searched, from x 2 to 12 pixels past the caption's width. A pixel
    // darker than grey 100 counts as ink. The first such row gives inkTop and the last gives
    // inkBottom.
    for (int y = 0; y < shown.height() / 2; ++y) {
        for (int x = 2; x < 12 + captionWidth && x < shown.width(); ++x) {
            if (qGray(shown.pixel(x, y)) < 100) {
                inkTop = inkTop < 0 ? y : inkTop;
                inkBottom = y;
                break;
            }
        }
    }
    // The frame's top edge: the first row drawn across the whole right half.
    int edge = -1;
    // The edge is the first row in which every pixel from the middle to three pixels before the
    // right border differs from the background. That is a line across the right half, where no
    // caption is drawn.
    for (int y = 0; y < shown.height() && edge < 0; ++y) {
        bool across = true;
        for (int x = shown.width() / 2; x < shown.width() - 3 && across; ++x) {
            across = differs(x, y);
        }
        // A row that is not drawn across resets edge to -1, so the search goes on to the next row.
        edge = across ? y : -1;
    }
    ASSERT_GE(inkTop, 0) << "a caption is drawn";
    ASSERT_GE(edge, 0) << "a frame is drawn";
    // Together with the next check, the frame's top line must lie within the caption's ink rows.
    EXPECT_GE(edge, inkTop) << "the edge runs through the caption, not above it";
    EXPECT_LE(edge, inkBottom) << "the edge runs through the caption, not below it";
    EXPECT_EQ(frame->title(), QStringLiteral("Statistik"));
}

// Each widget class of the toolkit knows its own name, so qobject_cast tells it from the Qt class
// it is made from: a plain line edit is no TextField.
TEST_F(MainWindowTest, TheToolkitsWidgetsAreTheirOwnClasses) {
    // Each control is paired with the exact class name its meta-object must report. Unlike
    // inherits, this comparison rejects a plain Qt class.
    const struct {
        Control number;
        const char* className;
    } cases[] = {
        {Control::RecordList, "dovra::toolkit::RecordListView"},
        {Control::NameField, "dovra::toolkit::TextField"},
        {Control::FoundDatePicker, "dovra::toolkit::DatePicker"},
        {Control::DamageEditor, "dovra::toolkit::TextEditor"},
        {Control::PictureView, "dovra::toolkit::PictureView"},
        {Control::StatusText, "dovra::toolkit::Label"},
        {Control::StatisticsFrame, "dovra::toolkit::GroupFrame"},
        {Control::ProgressBar, "dovra::toolkit::ProgressBar"},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.className);
        ASSERT_NE(widget(expected.number), nullptr);
        EXPECT_STREQ(widget(expected.number)->metaObject()->className(), expected.className);
    }
    // The list must cast to the toolkit's view class, and its model must cast to the toolkit's
    // model class.
    auto* list = qobject_cast<toolkit::RecordListView*>(widget(Control::RecordList));
    ASSERT_NE(list, nullptr);
    EXPECT_NE(qobject_cast<toolkit::RecordListModel*>(list->model()), nullptr);
    auto* box = qobject_cast<QComboBox*>(widget(Control::CountryBox));
    ASSERT_NE(box, nullptr);
    // The country box's line edit is a toolkit TextField.
    EXPECT_NE(qobject_cast<toolkit::TextField*>(box->lineEdit()), nullptr);
    const auto* picker = qobject_cast<QDateEdit*>(widget(Control::FoundDatePicker));
    ASSERT_NE(picker, nullptr);
    // This is the line edit that QDateEdit creates for itself. It must not cast to TextField,
    // which shows that the cast tells toolkit classes from their Qt bases.
    const auto* pickersOwnField = picker->findChild<QLineEdit*>();
    ASSERT_NE(pickersOwnField, nullptr);
    EXPECT_EQ(qobject_cast<const toolkit::TextField*>(pickersOwnField), nullptr);
    // A push button does not cast to the toolkit's Label.
    EXPECT_EQ(qobject_cast<toolkit::Label*>(widget(Control::BrowseButton)), nullptr);
}

} // namespace
} // namespace dovra::test
