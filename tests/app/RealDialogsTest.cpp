// SPDX-License-Identifier: GPL-3.0-or-later
// The program with Qt's real dialogs, answered through their widgets as a user would: keys and
// clicks sent to the dialog QApplication shows as modal.
#include "app/App.h"
#include "support/GuiTestSupport.h"
#include "ui/toolkit/WindowSystem.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <iostream>
#include <map>

// Lets googletest print a QString in a failed expectation as quoted text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace dovra::test {
namespace {

// Runs fn once a modal dialog other than `over` is shown, from inside that dialog's own loop.
void whenModal(std::function<void(QWidget*)> fn, QWidget* over = nullptr, int tries = 500) {
    // Polls every 5 ms, up to 500 more times (at least about 2.5 seconds). The timer fires from
    // the running event loop, which is the modal dialog's own loop once it is shown. `over` lets a
    // caller wait for a second dialog opened over a first one that is still modal.
    QTimer::singleShot(5, [fn = std::move(fn), over, tries]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        // Only a visible modal widget other than `over` is answered. Until one appears, the check
        // is scheduled again with one try fewer.
        if (modal && modal != over && modal->isVisible()) {
            // The window manager's part: a new dialog becomes the active window.
            QApplication::setActiveWindow(modal);
            fn(modal);
        } else if (tries > 0) {
            whenModal(std::move(fn), over, tries - 1);
        } else {
            ADD_FAILURE() << "no dialog was shown";
        }
    });
}

QAbstractButton* buttonShowing(QWidget* dialog, const QString& shown) {
    // The first visible button whose text matches once the mnemonic ampersands are removed, so
    // "&Nein" matches "Nein". The result is null when none matches.
    for (auto* button : dialog->findChildren<QAbstractButton*>()) {
        if (button->isVisible() && button->text().remove(QLatin1Char('&')) == shown) {
            return button;
        }
    }
    return nullptr;
}

// Sends a key the way the window system does: to the widget with the focus.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    if (!target) {
        // With no focused widget, the key goes to the modal dialog itself.
        target = QApplication::activeModalWidget();
    }
    QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
}

// Tries every way out but the two answers; the question must stay.
void tryToEscape(QWidget* box) {
    EXPECT_FALSE(box->windowFlags() & Qt::WindowCloseButtonHint) << "no close box";
    press(Qt::Key_Escape);
    EXPECT_TRUE(box->isVisible()) << "Escape answers nothing";
    // close() sends the same close event as the title bar's box. The question must refuse it and
    // stay the active modal widget.
    box->close(); // what the window manager's close box does
    EXPECT_TRUE(box->isVisible()) << "the close box answers nothing";
    EXPECT_EQ(QApplication::activeModalWidget(), box);
}

class RealDialogsTest : public ProgramTest {
protected:
    // ProgramTest takes the program's dialogs from this override. Here it gets Qt's real ones, so
    // the questions and file dialogs are real widgets that the tests drive.
    toolkit::Dialogs& programDialogs() override { return realDialogs; }

    toolkit::QtDialogs realDialogs;
};

// Puts a name into a file dialog's name field and presses Enter. The name is pasted rather than
// typed: typing opens the field's completion list, which would take the Enter.
void enterName(QWidget* dialog, const QString& name) {
    // fileNameEdit is the name field of Qt's own file dialog widget. If no such child exists, the
    // test stops here.
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(field, nullptr);
    field->setFocus();
    field->setText(name);
    // Return in the name field accepts the dialog with that name.
    QTest::keyClick(field, Qt::Key_Return);
}

TEST_F(RealDialogsTest, OnlyJaOrNeinAnswersAQuestion) {
    struct Case {
        const char* name;
        std::function<void(QWidget* box)> answer;
        bool yes;
    };
    const Case cases[] = {
        {"a click on Ja",
         [](QWidget* box) { QTest::mouseClick(buttonShowing(box, "Ja"), Qt::LeftButton); }, true},
        {"a click on Nein",
         [](QWidget* box) { QTest::mouseClick(buttonShowing(box, "Nein"), Qt::LeftButton); },
         false},
        {"Enter on Ja, which has the focus", [](QWidget*) { press(Qt::Key_Return); }, true},
        {"Tab to Nein, then Enter",
         [](QWidget*) {
             // One Tab moves the focus from Ja to Nein.
             press(Qt::Key_Tab);
             press(Qt::Key_Return);
         },
         false},
        {"Space on Nein",
         [](QWidget* box) {
             buttonShowing(box, "Nein")->setFocus();
             press(Qt::Key_Space);
         },
         false},
        {"the mnemonic of Nein", [](QWidget*) { press(Qt::Key_N, Qt::AltModifier); }, false},
        {"the mnemonic of Ja", [](QWidget*) { press(Qt::Key_J, Qt::AltModifier); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool asked = false;
        // Armed before askYesNo, because askYesNo blocks in the box's loop until it is answered.
        // The timer then fires inside that loop.
        whenModal([&](QWidget* box) {
            asked = true;
            // A last resort, so that a box the answer missed cannot hang the test.
            QTimer::singleShot(500, box, [box] {
                ADD_FAILURE() << "the answer did not close the question";
                static_cast<QMessageBox*>(box)->done(0);
            });
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Dovra"));
            ASSERT_NE(buttonShowing(box, "Ja"), nullptr);
            ASSERT_NE(buttonShowing(box, "Nein"), nullptr);
            EXPECT_EQ(QApplication::focusWidget(), buttonShowing(box, "Ja"));
            // Every case first checks that Escape and the close box leave the question open, then
            // gives its answer.
            tryToEscape(box);
            c.answer(box);
        });
        EXPECT_EQ(realDialogs.askYesNo(QStringLiteral("Dovra"), QStringLiteral("Abspeichern?")),
                  c.yes);
        // Shows that the callback ran at all, so the result above came from an answered box.
        EXPECT_TRUE(asked);
    }
}

TEST_F(RealDialogsTest, TheProgramsQuestionsCannotBeEscaped) {
    Program& program = app->program();
    addRecords({"1;1;1;Pils;;Belgien;;"});
    // Selects the one record so that Delete has something to ask about.
    clickRow(0);

    // The delete question: Escape and the close box keep the record, "Ja" deletes it.
    whenModal([](QWidget* box) {
        EXPECT_EQ(static_cast<QMessageBox*>(box)->text(),
                  QStringLiteral("Soll der ausgewählte Datensatz wirklich gelöscht werden?"));
        tryToEscape(box);
        QTest::mouseClick(buttonShowing(box, "Ja"), Qt::LeftButton);
    });
    click(Control::DeleteButton);
    EXPECT_TRUE(pump());
    EXPECT_EQ(program.collection.count(), 0);

    // "Abspeichern?" at shutdown: Escape and the close box do not end the program unsaved.
    ASSERT_TRUE(program.modified());
    bool asked = false;
    whenModal([&](QWidget* box) {
        asked = true;
        EXPECT_EQ(static_cast<QMessageBox*>(box)->text(), QStringLiteral("Abspeichern?"));
        tryToEscape(box);
        // Alt+N answers Nein, so shutdown goes on without saving.
        press(Qt::Key_N, Qt::AltModifier);
    });
    app->shutdown();
    EXPECT_TRUE(asked);
}

// Each refused name must bring a warning naming its folder and leave the dialog open; then a name
// in a folder that exists is taken.
void refuseThenTake(QWidget* dialog, const QStringList& refused, const QString& taken) {
    for (const QString& name : refused) {
        SCOPED_TRACE(name.toStdString());
        QString warning;
        // The file dialog is passed as `over`: it stays the active modal widget until the warning
        // opens, and it must not be mistaken for the warning.
        whenModal(
            [&](QWidget* box) {
                warning = static_cast<QMessageBox*>(box)->text();
                // Return answers the warning and hands control back to the file dialog.
                press(Qt::Key_Return);
            },
            dialog);
        enterName(dialog, name);
        // The warning must name the folder part of the refused name, for example
        // ".../fehlt/tiefer" for ".../fehlt/tiefer/x.png".
        EXPECT_TRUE(warning.contains(QFileInfo(name).path()))
            << warning.toStdString() << " " << QFileInfo(name).path().toStdString();
        EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
        // Stops here if a refused name closed the dialog, so the accepted name is not entered into
        // a dialog that is gone.
        if (!dialog->isVisible()) {
            return;
        }
    }
    enterName(dialog, taken);
}

// The open dialog offers the collection's files and every file; the second by a name, not as a
// bare pattern.
TEST_F(RealDialogsTest, TheOpenDialogsFileTypesAreNamed) {
    QStringList shown;
    whenModal([&](QWidget* dialog) {
        // fileTypeCombo is the type list of Qt's own file dialog. Without it, `shown` stays empty
        // and the comparison below fails.
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        if (types) {
            for (int i = 0; i < types->count(); ++i) {
                shown << types->itemText(i);
            }
        }
        // Escape cancels the open dialog, so choosing the menu item returns.
        press(Qt::Key_Escape);
    });
    chooseMenu(MenuItem::Open);
    EXPECT_TRUE(pump());
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Microsoft Excel-Datenbankdatei (*.csv)"),
                                  QStringLiteral("Alle Dateien (*)")}));
}

TEST_F(RealDialogsTest, ANameWhoseFolderDoesNotExistIsRefused) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto at = [&](const char* name) { return folder.filePath(QString::fromUtf8(name)); };
    // "eine-datei" is a file, so "eine-datei/x.csv" names a folder that is not a folder.
    writeFile(at("eine-datei"), "kein Ordner");
    // One record, so the Öffnen case can check for a count of 1 after opening it.
    writeFile(at("da.csv"), "1;1;1;Pils;Belgien;;;\r\n");
    const QStringList refused = {at("fehlt/x.csv"), at("fehlt/tiefer/x.png"),
                                 at("eine-datei/x.csv")};
    struct Case {
        const char* title;
        std::function<void()> show; // what the user does to get the dialog
        QString taken;
        std::function<void()> check; // that the name taken was used
    };
    const Case cases[] = {
        {"Öffnen", [&] { chooseMenu(MenuItem::Open); }, at("da.csv"),
         [&] { EXPECT_EQ(app->program().collection.count(), 1); }},
        {"Speichern", [&] { chooseMenu(MenuItem::Save); }, at("neu.csv"),
         [&] { EXPECT_TRUE(QFileInfo::exists(at("neu.csv"))); }},
        {"Bild laden", [&] { click(Control::BrowseButton); }, at("neu.png"),
         [&] { EXPECT_EQ(shownText(Control::ImagePathField), at("neu.png")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        bool shown = false;
        whenModal([&](QWidget* dialog) {
            shown = true;
            // Each dialog's title must equal its case's title.
            EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(c.title));
            refuseThenTake(dialog, refused, c.taken);
        });
        c.show();
        EXPECT_TRUE(pump());
        EXPECT_TRUE(shown);
        c.check();
    }

    // The edit dialog's picture button asks the same way.
    clickRow(0);
    click(Control::EditButton);
    bool shown = false;
    script({[&] {
        // The edit window is made active as the window manager would, and whenModal is armed
        // before the click, because the picture button blocks in the file dialog's loop.
        QApplication::setActiveWindow(app->toolkit().window(WindowNumber::Edit));
        whenModal([&](QWidget* dialog) {
            shown = true;
            refuseThenTake(dialog, refused, at("anders.png"));
            // Back in the edit window's loop once the dialog has gone.
            QTimer::singleShot(10, [&] {
                EXPECT_EQ(shownText(Control::EditImagePathField), at("anders.png"));
                app->toolkit().window(WindowNumber::Edit)->close();
            });
        });
        click(Control::EditBrowseButton);
    }});
    EXPECT_TRUE(pump());
    EXPECT_TRUE(shown);
}

// Tests whose locale or home folder must be fixed before Qt first reads it run in a child process:
// this executable again, with DOVRA_TEST_CHILD set and only that test selected. Run alone, the
// child's half skips.
bool inChild() {
    // Set only by runChild for the process it starts.
    return qEnvironmentVariableIsSet("DOVRA_TEST_CHILD");
}

void runChild(const QString& test, const std::map<QString, QString>& set,
              const QStringList& unset = {}) {
    // The child starts from the parent's environment. Names are removed before the given ones are
    // set, so a name in both lists ends up set: in the third call LC_ALL is removed and then set
    // to en_US.UTF-8.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : unset) {
        environment.remove(name);
    }
    for (const auto& [name, value] : set) {
        environment.insert(name, value);
    }
    environment.insert(QStringLiteral("DOVRA_TEST_CHILD"), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The same executable, with a filter that selects only the named RealDialogsTest test.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=RealDialogsTest.") + test});
    // 300,000 ms is five minutes. A child still running then is killed, and the checks below fail
    // on its exit status.
    if (!child.waitForFinished(300'000)) {
        child.kill();
        child.waitForFinished();
    }
    const std::string output = QString::fromLocal8Bit(child.readAll()).toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(child.exitCode(), 0) << output;
    // The child must report exactly one passed test. A skipped one, which is what happens without
    // DOVRA_TEST_CHILD, fails the next check.
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
    EXPECT_EQ(output.find("[  SKIPPED ]"), std::string::npos) << output;
    // What the child found, for the log.
    for (const QString& line : QString::fromStdString(output).split(QLatin1Char('\n'))) {
        // Lines starting with two spaces are the child's own prints, such as the "  LANG=" line.
        // They are copied into the parent's output.
        if (line.startsWith(QLatin1String("  "))) {
            std::cout << line.toStdString() << '\n';
        }
    }
    std::cout << std::flush;
}

// What a file dialog shows in words: its labels, buttons, tool tips and column titles.
QStringList wordsShown(QWidget* dialog) {
    // Only visible widgets count. Ampersands are removed, empty texts dropped and the list sorted,
    // so it can be compared regardless of widget order.
    QStringList words;
    for (auto* label : dialog->findChildren<QLabel*>()) {
        if (label->isVisible()) {
            words << label->text();
        }
    }
    for (auto* button : dialog->findChildren<QAbstractButton*>()) {
        if (button->isVisible()) {
            words << button->text() << button->toolTip();
        }
    }
    for (auto* view : dialog->findChildren<QTreeView*>()) {
        // The visibility test is part of the loop condition, so a hidden view adds no column
        // titles.
        for (int column = 0; view->isVisible() && column < view->model()->columnCount(); ++column) {
            words << view->model()->headerData(column, Qt::Horizontal).toString();
        }
    }
    words.replaceInStrings(QStringLiteral("&"), QString());
    words.removeAll(QString());
    words.sort();
    return words;
}

// Sorts a copy, so an expected list can be compared with the sorted list from wordsShown.
QStringList sorted(QStringList words) {
    words.sort();
    return words;
}

TEST_F(RealDialogsTest, GermanWhateverTheLocale) {
    if (!inChild()) {
        GTEST_SKIP() << "the child's half of GermanUnderEveryLocale";
    }
    const QString translations =
        QDir(toolkit::germanTranslationsFolder()).filePath(QStringLiteral("qtbase_de.qm"));
    // When qtbase_de.qm is missing, the file dialog checks below relax to "something was shown".
    const bool translated = QFileInfo::exists(translations);
    std::cout << "  LANG=" << qEnvironmentVariable("LANG").toStdString()
              << " LC_ALL=" << qEnvironmentVariable("LC_ALL").toStdString() << ": "
              << (translated ? "found " : "did not find ") << translations.toStdString()
              << (translated ? "" : "; Qt's own dialog texts stay English") << std::endl;

    // The date picker's calendar.
    auto* picker = widget<QDateEdit>(Control::FoundDatePicker);
    QCalendarWidget* calendar = picker->calendarWidget();
    // qt_calendar_monthbutton and qt_calendar_calendarview are QCalendarWidget's own child names.
    // The month button's menu lists all twelve months.
    auto* monthButton =
        calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_NE(monthButton, nullptr);
    QStringList months;
    for (const QAction* month : monthButton->menu()->actions()) {
        months << month->text();
    }
    EXPECT_EQ(months, QStringList({"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli",
                                   "August", "September", "Oktober", "November", "Dezember"}));
    // With 11 March 2026 set, the month button must read März.
    picker->setDate(QDate(2026, 3, 11));
    EXPECT_EQ(monthButton->text(), QStringLiteral("März"));
    auto* days = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    ASSERT_NE(days, nullptr);
    QStringList dayNames;
    for (int column = 0; column < days->model()->columnCount(); ++column) {
        dayNames << days->model()->index(0, column).data().toString();
    }
    dayNames.removeAll(QString()); // the column of week numbers, where shown
    EXPECT_EQ(dayNames, QStringList({"Mo.", "Di.", "Mi.", "Do.", "Fr.", "Sa.", "So."}));

    // The short date, as shown and as stored.
    click(Control::ResetButton);
    // Lets the reset take effect before the picker's shown text is read.
    EXPECT_TRUE(pump());
    EXPECT_EQ(text(Control::FoundDatePicker), "11.03.2026");

    // Qt's file dialogs.
    const QStringList common = {"Suchen in:",
                                "Dateiname:",
                                "Dateien des Typs:",
                                "Abbrechen",
                                "Zurück",
                                "Vorwärts",
                                "Übergeordnetes Verzeichnis",
                                "Neuen Ordner erstellen",
                                "Liste",
                                "Details",
                                "Name",
                                "Größe",
                                "Typ",
                                "Änderungsdatum"};
    const struct {
        MenuItem item;
        const char* button;
    } dialogs[] = {{MenuItem::Open, "Öffnen"}, {MenuItem::Save, "Speichern"}};
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.button);
        QStringList shown;
        whenModal([&](QWidget* dialog) {
            shown = wordsShown(dialog);
            // Without the German translations the button reads Cancel, so the dialog is closed
            // either way.
            QAbstractButton* cancel = buttonShowing(dialog, QStringLiteral("Abbrechen"));
            if (!cancel) {
                cancel = buttonShowing(dialog, QStringLiteral("Cancel"));
            }
            QTest::mouseClick(cancel, Qt::LeftButton);
        });
        chooseMenu(d.item);
        EXPECT_TRUE(pump());
        std::cout << "  " << d.button << ": " << shown.join(QStringLiteral(" | ")).toStdString()
                  << std::endl;
        if (translated) {
            // The words shared by both dialogs plus the accept button, sorted as wordsShown sorts
            // them.
            EXPECT_EQ(shown, sorted(common + QStringList{QString::fromUtf8(d.button)}));
        } else {
            EXPECT_FALSE(shown.isEmpty());
        }
    }
}

TEST_F(RealDialogsTest, WithoutQtsTranslationsDatesStayGerman) {
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    // speakGerman reports whether Qt's translations loaded. From an empty folder they cannot, yet
    // the locale must still be German.
    EXPECT_FALSE(toolkit::speakGerman(empty.path())) << "nothing to load from an empty folder";
    EXPECT_EQ(QLocale().language(), QLocale::German);
    // The month name comes from QLocale's data, not from a translation file, so it is German here
    // as well.
    EXPECT_EQ(QLocale().toString(QDate(2026, 3, 11), QStringLiteral("dd. MMMM yyyy")),
              QStringLiteral("11. März 2026"));
    // Installed translations and a true result from speakGerman must go together.
    EXPECT_EQ(QFileInfo::exists(QDir(toolkit::germanTranslationsFolder()).filePath("qtbase_de.qm")),
              toolkit::speakGerman(toolkit::germanTranslationsFolder()))
        << "where Qt's translations are installed, they load";
}

TEST(RealDialogsInChild, GermanUnderEveryLocale) {
    // These are removed in every child, so only the given LANG and LC_ALL decide the locale. The
    // third call pairs a German LANG with an English LC_ALL.
    const QStringList unset = {"LC_ALL", "LANGUAGE", "LC_MESSAGES", "LC_TIME"};
    runChild("GermanWhateverTheLocale", {{"LANG", "C"}}, unset);
    runChild("GermanWhateverTheLocale", {{"LANG", "en_US.UTF-8"}}, unset);
    runChild("GermanWhateverTheLocale", {{"LANG", "de_DE.UTF-8"}, {"LC_ALL", "en_US.UTF-8"}},
             unset);
}

// Every dialog once, each answered with a name or a button; the files go to DOVRA_TEST_FILES.
TEST_F(RealDialogsTest, EveryDialogOnce) {
    if (!inChild()) {
        GTEST_SKIP() << "the child's half of NothingIsPersisted";
    }
    const QDir files(qEnvironmentVariable("DOVRA_TEST_FILES"));
    ASSERT_TRUE(files.exists());
    // The file the Open dialog will take, with one record.
    writeFile(files.filePath(QStringLiteral("da.csv")), "1;1;1;Pils;Belgien;;;\r\n");
    const struct {
        std::function<void()> show;
        QString name;
    } fileDialogs[] = {
        {[&] { chooseMenu(MenuItem::Open); }, files.filePath(QStringLiteral("da.csv"))},
        {[&] { chooseMenu(MenuItem::Save); }, files.filePath(QStringLiteral("neu.csv"))},
        {[&] { click(Control::BrowseButton); }, files.filePath(QStringLiteral("bild.png"))},
    };
    for (const auto& d : fileDialogs) {
        // Each file dialog is answered with its name; Open, Save and Bild laden run in that order.
        whenModal([&](QWidget* dialog) { enterName(dialog, d.name); });
        d.show();
        EXPECT_TRUE(pump());
    }
    // Opening da.csv gave one record, and saving wrote neu.csv.
    EXPECT_EQ(app->program().collection.count(), 1);
    EXPECT_TRUE(QFileInfo::exists(files.filePath(QStringLiteral("neu.csv"))));

    clickRow(0);
    click(Control::EditButton);
    script({[&] {
        QApplication::setActiveWindow(app->toolkit().window(WindowNumber::Edit));
        whenModal([&](QWidget* dialog) {
            enterName(dialog, files.filePath(QStringLiteral("anders.png")));
            QTimer::singleShot(10, [&] { app->toolkit().window(WindowNumber::Edit)->close(); });
        });
        click(Control::EditBrowseButton);
    }});
    EXPECT_TRUE(pump());
    // The name entered in the edit window's picture dialog is the record's picture path.
    EXPECT_EQ(app->program().collection.recordAt(0)->imagePath(),
              files.filePath(QStringLiteral("anders.png")).toStdString());

    clickRow(0);
    whenModal([](QWidget* box) { QTest::mouseClick(buttonShowing(box, "Ja"), Qt::LeftButton); });
    click(Control::DeleteButton);
    EXPECT_TRUE(pump());
    EXPECT_EQ(app->program().collection.count(), 0);
    ASSERT_TRUE(app->program().modified());
    // Nein to "Abspeichern?" ends the program without saving the deletion.
    whenModal([](QWidget* box) { QTest::mouseClick(buttonShowing(box, "Nein"), Qt::LeftButton); });
    app->shutdown();
}

// Every file below a folder: its bytes and when it last changed.
std::map<QString, std::pair<QByteArray, QDateTime>> filesBelow(const QString& folder) {
    std::map<QString, std::pair<QByteArray, QDateTime>> found;
    // Hidden and system entries count too, in every subfolder. Entries that cannot be read, such
    // as folders, get empty bytes, so only their change time is compared.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        found[path] = {bytes, it.fileInfo().lastModified()};
    }
    return found;
}

TEST(RealDialogsInChild, NothingIsPersisted) {
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QDir root(scratch.path());
    // HOME and XDG_CONFIG_HOME of the child point into this scratch folder, and files take the
    // dialogs' output.
    for (const char* folder : {"home/.config", "config", "files"}) {
        ASSERT_TRUE(root.mkpath(QString::fromUtf8(folder)));
    }
    // What another Qt program left: it must stay as it is.
    writeFile(root.filePath(QStringLiteral("home/.config/QtProject.conf")),
              "[FileDialog]\nhistory=file:///fremd\nlastVisited=file:///fremd\n");
    // Files that exist before the child runs; they must come out with the same bytes and change
    // times.
    writeFile(root.filePath(QStringLiteral("config/QtProject.conf")),
              "[FileDialog]\nviewMode=Detail\n");
    const auto homeBefore = filesBelow(root.filePath(QStringLiteral("home")));
    const auto configBefore = filesBelow(root.filePath(QStringLiteral("config")));

    runChild("EveryDialogOnce", {{"HOME", root.filePath(QStringLiteral("home"))},
                                 {"XDG_CONFIG_HOME", root.filePath(QStringLiteral("config"))},
                                 {"DOVRA_TEST_FILES", root.filePath(QStringLiteral("files"))}});
    // The maps compare paths, bytes and change times. A new file, a changed file or a file
    // rewritten with the same bytes all make the comparison fail.
    EXPECT_TRUE(filesBelow(root.filePath(QStringLiteral("home"))) == homeBefore);
    EXPECT_TRUE(filesBelow(root.filePath(QStringLiteral("config"))) == configBefore);
    // Lists every file below the scratch folder with its size, for the log.
    for (const auto& [path, contents] : filesBelow(root.path())) {
        std::cout << "  " << path.toStdString() << ": " << contents.first.size() << " bytes\n";
    }
}

} // namespace
} // namespace dovra::test
