// SPDX-License-Identifier: GPL-3.0-or-later
#include "GuiTestSupport.h"

#include "app/ListCommands.h"
#include "collection/Windows1252.h"
#include "reference/RecordLines.h"
#include "ui/toolkit/Text.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace dovra::test {

// The App gets programDialogs(), so a subclass that overrides it gets the real dialogs. Making the
// main window active lets focus and key events reach it, even on the offscreen platform.
void ProgramTest::SetUp() {
    app = std::make_unique<App>(programDialogs());
    QApplication::setActiveWindow(app->toolkit().window(WindowNumber::Main));
}

// The program is destroyed before the script is checked, and every queued answer must have been
// asked for by then.
void ProgramTest::TearDown() {
    app.reset();
    EXPECT_TRUE(dialogs.allAnswersUsed()) << "a scripted answer was never asked for";
}

// The widget kinds are tried in this order, and any other kind gives an empty QString.
QString ProgramTest::shownText(Control control) {
    QWidget* w = widget(control);
    if (auto* label = qobject_cast<QLabel*>(w)) {
        return label->text();
    }
    if (auto* field = qobject_cast<QLineEdit*>(w)) {
        return field->text();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        return button->text();
    }
    if (auto* box = qobject_cast<QComboBox*>(w)) {
        return box->currentText();
    }
    return QString();
}

void ProgramTest::chooseMenu(MenuItem item) {
    QMenuBar* bar = app->toolkit().menuBar(WindowNumber::Main);
    // Only the bar's first menu is searched, and an item is matched by the number kept in its
    // action's data. trigger() runs the handler at once, and the caller pumps afterwards when it
    // needs to.
    for (QAction* action : bar->actions().front()->menu()->actions()) {
        if (!action->isSeparator() && action->data().toInt() == number(item)) {
            action->trigger();
            return;
        }
    }
    ADD_FAILURE() << "no menu item " << number(item);
}

void ProgramTest::click(Control control) {
    // A person's click takes longer than the loop's turn for the focus change it causes, so the
    // button is released only after that turn.
    QWidget* w = widget(control);
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    pump();
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

void ProgramTest::type(Control control, const QString& keys) {
    QWidget* w = widget(control);
    // The field is clicked only when it lacks focus, so a field that already has focus keeps its
    // cursor where it is.
    if (!w->hasFocus()) {
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(5, w->height() / 2));
    }
    QTest::keyClicks(w, keys);
}

void ProgramTest::addRecords(const std::vector<std::string>& records) {
    // Through the file's own reader, so that a line here means what it means in a file; added
    // as the collection announces, so that a view open meanwhile follows.
    CapCollection& collection = app->program().collection;
    // Each line is read into a throwaway collection with a single slot at 0. Its fields are then
    // copied into a detached record of the real collection, and that record is appended at
    // count().
    for (const std::string& line : records) {
        CapCollection read;
        reference::readRecordLine(windows1252FromUtf8(line), read.insertForBuilding(0));
        CapCollection::Detached record = collection.makeDetached(read.recordAt(0)->fields());
        collection.attachAt(collection.count(), record);
    }
    // The list is refreshed once, after all the lines are added.
    refreshList(app->program());
}

QImage onScreen(QWidget* widget) {
    // grabWindow takes coordinates within the top-level window, so the widget's origin is mapped
    // into that window first.
    const QPoint origin = widget->mapTo(widget->window(), QPoint(0, 0));
    return widget->screen()
        ->grabWindow(widget->window()->winId(), origin.x(), origin.y(), widget->width(),
                     widget->height())
        .toImage();
}

void ProgramTest::openFile(const QString& path) {
    // The answer is queued before the menu item fires, because the dialog is asked while the item
    // is handled. pump() must not end the loop.
    dialogs.answerFile(path);
    chooseMenu(MenuItem::Open);
    EXPECT_TRUE(pump());
}

void ProgramTest::saveFile(const QString& path) {
    dialogs.answerFile(path);
    chooseMenu(MenuItem::Save);
    EXPECT_TRUE(pump());
}

QPoint ProgramTest::rowCentre(int row) {
    auto* list = widget<QTableView>(Control::RecordList);
    // Column 3 is the same column that shownNames reads, so a row is hit at the centre of that
    // cell.
    return list->visualRect(list->model()->index(row, 3)).center();
}

std::vector<std::int32_t> ProgramTest::rowData() {
    std::vector<std::int32_t> data;
    for (int row = 0; row < app->toolkit().rowCount(Control::RecordList); ++row) {
        data.push_back(app->toolkit().rowData(Control::RecordList, row));
    }
    return data;
}

const CapRecord& ProgramTest::record(std::int32_t position) {
    return *app->program().collection.recordAt(position);
}

void ProgramTest::replaceText(Control field, const QString& value) {
    auto* edit = widget<QLineEdit>(field);
    // The field is cleared with select-all and Delete, and then the value is typed as key events,
    // so the field's editing handlers run as they do for a user.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    typeChars(edit, value);
}

void ProgramTest::clickRow(int row) {
    auto* list = widget<QTableView>(Control::RecordList);
    // visualRect gives viewport coordinates, so the click goes to the viewport rather than to the
    // view.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(row));
    EXPECT_TRUE(pump());
}

void ProgramTest::clickColumnTitle(int column) {
    QHeaderView* header = widget<QTableView>(Control::RecordList)->horizontalHeader();
    // sectionViewportPosition takes horizontal scrolling into account, so the click lands in the
    // middle of the column title as it is shown.
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

std::vector<std::string> ProgramTest::shownNames() {
    std::vector<std::string> names;
    toolkit::Toolkit& tk = app->toolkit();
    for (int row = 0; row < tk.rowCount(Control::RecordList); ++row) {
        names.push_back(toolkit::toQString(tk.cellText(Control::RecordList, row, 3)).toStdString());
    }
    return names;
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
    // process. Only the soft limit is changed, and the destructor puts back the whole old limit.
    std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
}

std::size_t virtualKilobytes() {
    // The VmSize value in /proc is in kilobytes. The result is 0 when the file cannot be opened or
    // has no such line, and strtoull skips the spaces after the label.
    std::FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    std::size_t size = 0;
    while (status && std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "VmSize:", 7) == 0) {
            size = std::strtoull(line + 7, nullptr, 10);
        }
    }
    if (status) {
        std::fclose(status);
    }
    return size;
}

void writeFile(const QString& path, const std::string& bytes) {
    QFile file(path);
    // A failed open stops the test here, so nothing is written.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

std::string readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A marker rather than an empty string lets a test tell a missing file from an empty one.
        return "<missing>";
    }
    return file.readAll().toStdString();
}

std::string cp(const char* utf8) {
    return windows1252FromUtf8(utf8);
}

QWidget* namedControl(const QWidget* window, const QString& accessibleName) {
    QWidget* found = nullptr;
    // Every descendant is searched. A duplicate fails the test, but the last match found is still
    // returned.
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (control->accessibleName() == accessibleName) {
            EXPECT_EQ(found, nullptr) << "two controls named " << accessibleName.toStdString();
            found = control;
        }
    }
    EXPECT_NE(found, nullptr) << "no control named " << accessibleName.toStdString();
    return found;
}

void typeChars(QWidget* widget, const QString& characters) {
    // One event per character as the keyboard sends it: a character beyond 16 bits as its
    // two halves together.
    for (qsizetype i = 0; i < characters.size();) {
        // A high surrogate followed by another unit is sent together with it as one character. A
        // lone high surrogate at the end is sent alone, and each event carries only text, with key
        // code 0.
        const qsizetype length =
            characters[i].isHighSurrogate() && i + 1 < characters.size() ? 2 : 1;
        const QString c = characters.mid(i, length);
        i += length;
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, c);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, c);
        QApplication::sendEvent(widget, &release);
    }
}

void whenIdle(std::function<void()> fn) {
    // A zero timer fires at the next turn of whichever loop is running, including a dialog's
    // nested loop.
    QTimer::singleShot(0, std::move(fn));
}

} // namespace dovra::test

namespace dovra::test {

void script(std::vector<std::function<void()>> steps) {
    // An empty list ends the chain.
    if (steps.empty()) {
        return;
    }
    // The first step is taken off the front, and the rest move into the closure and are scheduled
    // again after that step has run.
    auto first = std::move(steps.front());
    steps.erase(steps.begin());
    whenIdle([first = std::move(first), rest = std::move(steps)]() mutable {
        first();
        // Later than any zero timer the step itself started, so its effects come first.
        QTimer::singleShot(1, [rest = std::move(rest)]() mutable { script(std::move(rest)); });
    });
}

} // namespace dovra::test
