// SPDX-License-Identifier: GPL-3.0-or-later
#include "collection/NumberText.h"
#include "support/GuiTestSupport.h"
#include "ui/toolkit/Text.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>
#include <csignal>
#include <sys/resource.h>

namespace dovra::test {
namespace {

using namespace std::string_literals;

// Fixture for the file commands. Each test gets its own temporary folder, which QTemporaryDir
// removes with the fixture, so no file written by one test is seen by another.
class FileCommandsTest : public ProgramTest {
protected:
    // Joins a file name, read as UTF-8, onto the test's temporary folder.
    QString path(const char* name) const { return folder.filePath(QString::fromUtf8(name)); }

    // The collection's names in collection order, in UTF-8.
    std::string collectionNames() {
        // Each name goes through toolkit::toQString, so the result can be compared with the tests'
        // UTF-8 literals. A comma goes before every name but the first, so an empty name leaves an
        // empty slot, as in "A,,,B,C".
        const CapCollection& collection = app->program().collection;
        std::string names;
        for (std::int32_t i = 0; i < collection.count(); ++i) {
            names +=
                (i ? "," : "") + toolkit::toQString(collection.recordAt(i)->name()).toStdString();
        }
        return names;
    }
    // The country box's texts in box order, converted as in collectionNames. Its first entry is
    // "<alle>", as the expected lists show.
    std::vector<std::string> countryEntries() {
        std::vector<std::string> entries;
        for (const std::string& e : app->toolkit().entryTexts(Control::CountryBox)) {
            entries.push_back(toolkit::toQString(e).toStdString());
        }
        return entries;
    }
    // Notice mode shows as a disabled add button. The tests leave it again by clicking OkButton
    // and pumping events.
    bool inNoticeMode() { return !widget(Control::AddButton)->isEnabled(); }

    QTemporaryDir folder;
};

// The window holds X and Y before the open. The file's first record, A, goes in front and B and C
// go behind, which gives "A,X,Y,B,C".
TEST_F(FileCommandsTest, OpeningAddsTheFileFirstRecordInFrontAndTheOthersAtTheEnd) {
    addRecords({"1;1;1;X;;Belgien;;", "1;2;2;Y;;Dänemark;;"});
    writeFile(path("a.csv"), cp("5;1;7;A;01.01.2001;Belgien;;a.png\r\n"
                                "5;2;8;B;02.01.2001;belgien;;\r\n"
                                "6;1;9;C;03.01.2001;Österreich;Kratzer;\r\n"));
    // The bar is back at 0 after the open, so the highest value it reached while reading is
    // recorded here and checked against 100.
    int highestProgress = 0;
    QObject::connect(widget<QProgressBar>(Control::ProgressBar), &QProgressBar::valueChanged,
                     [&](int value) { highestProgress = std::max(highestProgress, value); });
    // Marking the history saved first lets the check below show that opening does not set the
    // modified flag.
    app->program().history.markSaved();

    openFile(path("a.csv"));

    EXPECT_EQ(collectionNames(), "A,X,Y,B,C");
    // The expected entries hold only the three countries of the file, not Dänemark from the
    // records added before.
    EXPECT_EQ(countryEntries(),
              (std::vector<std::string>{"<alle>", "Belgien", "belgien", "Österreich"}))
        << "new countries once each, compared byte for byte, in file order";
    EXPECT_EQ(highestProgress, 100);
    EXPECT_EQ(widget<QProgressBar>(Control::ProgressBar)->value(), 0);
    // The literal is split after the hex escape because a following "ff" would otherwise be read
    // as part of that escape.
    EXPECT_EQ(text(Control::StatusText), "Datei ge\xF6"
                                         "ffnet.\r\nBereit.");
    EXPECT_FALSE(app->program().modified()) << "opening changes no flag";
    EXPECT_EQ(text(Control::TotalNumberField), "1") << "nor TotalNumberField";
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"A", "X", "Y", "B", "C"}));
    EXPECT_EQ(text(Control::StatisticsLine1), "Gesamtanzahl: 5");
    EXPECT_EQ(text(Control::StatisticsLine2), cp("Anzahl Länder: 3"));
    EXPECT_EQ(text(Control::CountryBox), "<alle>") << "the selection stays";

    // The file's first record keeps its own total number, found date and image path.
    const CapRecord* a = app->program().collection.recordAt(0);
    EXPECT_EQ(a->totalNumber(), 7) << "no renumbering";
    EXPECT_EQ(a->foundDate(), "01.01.2001");
    EXPECT_EQ(a->imagePath(), "a.png");

    // A second open of the same file adds its records again: a second A in front, and B and C
    // again at the end.
    openFile(path("a.csv"));
    EXPECT_EQ(collectionNames(), "A,A,X,Y,B,C,B,C") << "a second time, every record twice";
    EXPECT_EQ(countryEntries().size(), 4u) << "and no entry twice";
}

// The open shows the statistics it kept up while reading, and, with no filter set, every
// record as a row without reading them again: both must be what a refresh of the list shows.
// The file's first record goes in front and, with the same biggest cap as one already there,
// names its set.
TEST_F(FileCommandsTest, AfterAnOpenListAndStatisticsAreThoseOfARefresh) {
    // Every statistics line and label whose text must match after a refresh.
    const Control labels[] = {Control::StatisticsLine1, Control::StatisticsLine2,
                              Control::StatisticsLine3, Control::StatisticsLine4,
                              Control::StatisticsLine5, Control::TotalLabel,
                              Control::CountryLabel,    Control::SetLabel};
    // The shown names followed by the texts of all these labels, so one comparison covers list and
    // statistics together.
    const auto shown = [&] {
        std::vector<std::string> texts = shownNames();
        for (const Control label : labels) {
            texts.push_back(text(label));
        }
        return texts;
    };
    writeFile(path("a.csv"), cp("9;5;3;A;;Belgien;;\r\n"
                                "3;1;4;B;;Belgien;Kratzer;\r\n"
                                "4;2;5;AB;;Italien;;\r\n"));
    // The second round has ten records, six of them with an "A" in the name.
    for (const QString& filter : {QString(), QStringLiteral("A")}) {
        SCOPED_TRACE(filter.toStdString());
        addRecords({"1;5;1;X;;Belgien;Delle;", "2;3;2;YA;;D\xC3\xA4nemark;;"});
        replaceText(Control::NameField, filter);
        ASSERT_TRUE(pump());
        openFile(path("a.csv"));
        const std::vector<std::string> afterOpen = shown();
        const std::int32_t current = app->program().previewed;
        // Typing "x" and then the filter again forces a refresh of the list under the same filter,
        // which is compared with the state just after the open.
        replaceText(Control::NameField, QStringLiteral("x"));
        replaceText(Control::NameField, filter);
        ASSERT_TRUE(pump());
        EXPECT_EQ(afterOpen, shown());
        // The refresh must not move the previewed record.
        EXPECT_EQ(current, app->program().previewed) << "the last record current, as after a walk";
        EXPECT_EQ(shownNames().size(), filter.isEmpty() ? 5u : 6u);
    }
    EXPECT_EQ(text(Control::StatisticsLine1), "Gesamtanzahl: 10");
}

// A missing name is created as an empty file and reported with the same status as a successful
// open.
TEST_F(FileCommandsTest, OpeningANameThatDoesNotExistCreatesAnEmptyFile) {
    openFile(path("neu.csv"));
    EXPECT_TRUE(QFile::exists(path("neu.csv")));
    EXPECT_EQ(readFile(path("neu.csv")), "");
    EXPECT_EQ(app->program().collection.count(), 0);
    EXPECT_EQ(text(Control::StatusText), "Datei ge\xF6"
                                         "ffnet.\r\nBereit.");
}

// Every target in the list must end in the notice, and the collection must stay empty.
TEST_F(FileCommandsTest, OpeningFailsWithANotice) {
    writeFile(path("datei"), "x");
    const QString failing[] = {
        QString(),                  // the dialog was cancelled
        folder.path(),              // a folder
        path("datei/unter.csv"),    // a "folder" that is a file
        path("fehlt/nirgends.csv"), // a folder that does not exist
    };
    // Clicking OkButton after each failure leaves notice mode, so the next open starts from the
    // normal window.
    for (const QString& target : failing) {
        SCOPED_TRACE(target.toStdString());
        openFile(target);
        EXPECT_TRUE(inNoticeMode());
        EXPECT_EQ(text(Control::StatusText), "Die Datei konnte nicht korrekt ge\xF6"
                                             "ffnet werden.");
        EXPECT_EQ(app->program().collection.count(), 0);
        click(Control::OkButton);
        pump();
    }
    // The first dialog request shows the open dialog's title, its filter in the "text|pattern"
    // form, the home folder and an empty file name.
    const auto& requests = dialogs.fileRequests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].title, QStringLiteral("Öffnen"));
    EXPECT_EQ(
        requests[0].filter,
        QStringLiteral("Microsoft Excel-Datenbankdatei (*.csv)|*.csv; Alle Dateien (*.*)|*.*"));
    EXPECT_EQ(requests[0].folder, QDir::homePath());
    EXPECT_EQ(requests[0].fileName, QString());
    EXPECT_EQ(requests[0].kind, toolkit::FileDialogRequest::Kind::Open);
}

// The NUL needs the std::string literal and operator+, since a plain char literal would end at it.
// The content holds five records: "1;2;3;A", "4;5", an empty line between the two "\r", the line
// starting with " \t7", and "0;0;0;C" after the NUL.
TEST_F(FileCommandsTest, ReadingRulesReachTheWindow) {
    // Ends of line of every kind, a NUL, an empty line, a short and a long line, no final break.
    writeFile(path("r.csv"), "1;2;3;A\n4;5\r\r \t7;+8;9a;B;d;Land;x;y;9;10"s + '\0' + "0;0;0;C"s);
    openFile(path("r.csv"));
    EXPECT_EQ(collectionNames(), "A,,,B,C");
    CapCollection& c = app->program().collection;
    // In " \t7", "+8" and "9a", the leading blanks, the plus sign and the trailing letter are all
    // read past, giving 7, 8 and 9.
    const CapRecord* b = c.recordAt(3);
    EXPECT_EQ((std::vector<std::int32_t>{b->setNumber(), b->capNumber(), b->totalNumber()}),
              (std::vector<std::int32_t>{7, 8, 9}));
    EXPECT_EQ(b->foundDate(), "d");
    EXPECT_EQ(b->country(), "Land");
    EXPECT_EQ(b->imagePath(), "y") << "fields past the eighth are ignored";
    const CapRecord* shortLine = c.recordAt(1);
    EXPECT_EQ(shortLine->setNumber(), 4);
    EXPECT_EQ(shortLine->capNumber(), 5);
    // The short line has no third field, so its total number reads as 0.
    EXPECT_EQ(shortLine->totalNumber(), 0);
    EXPECT_EQ(c.recordAt(2)->fields(), CapFields{}) << "an empty line is an empty record";
    EXPECT_EQ(countryEntries(), (std::vector<std::string>{"<alle>", "", "Land"}))
        << "the empty country is an entry too";
}

// The negative set number and the backslashes in the image path must reach the file unchanged.
TEST_F(FileCommandsTest, SavingWritesTheExactBytesAndReplacesTheFile) {
    addRecords({"12;3;40;Pils;05.04.2008;Belgien;;C:\\Bilder\\pils.png",
                "-1;0;2;Bräu;;Österreich;Delle;"});
    // forgetSaved sets the modified flag, so the check after saving shows that a save clears it.
    app->program().history.forgetSaved();
    // A large old file, so the check can see that it is replaced as a whole and kept as the "~"
    // backup.
    writeFile(path("alt.csv"), std::string(5000, 'x'));

    saveFile(path("alt.csv"));

    // Each record ends in "\r\n", with the fields in the order they were added.
    EXPECT_EQ(readFile(path("alt.csv")),
              cp("12;3;40;Pils;05.04.2008;Belgien;;C:\\Bilder\\pils.png\r\n"
                 "-1;0;2;Bräu;;Österreich;Delle;\r\n"));
    EXPECT_FALSE(app->program().modified());
    EXPECT_EQ(text(Control::StatusText), "Datei gespeichert.\r\nBereit.");
    EXPECT_EQ(readFile(path("alt.csv~")), std::string(5000, 'x')) << "the old file as backup";
    // Hidden files are listed too, so that a leftover temporary file with a dot name would also
    // show.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"alt.csv", "alt.csv~"}))
        << "no temporary file is left behind";

    saveFile(path("ohne_endung"));
    EXPECT_TRUE(QFile::exists(path("ohne_endung"))) << "no extension is added";

    // The front request is the one from the first save.
    const auto& request = dialogs.fileRequests().front();
    EXPECT_EQ(request.title, QStringLiteral("Speichern"));
    EXPECT_EQ(request.filter, QStringLiteral("Microsoft Excel-Datenbankdatei (*.csv)|*.csv"));
    EXPECT_EQ(request.folder, QDir::homePath());
    EXPECT_EQ(request.kind, toolkit::FileDialogRequest::Kind::Save);
}

// No record gives no bytes at all, not even a line break.
TEST_F(FileCommandsTest, SavingAnEmptyCollectionLeavesAnEmptyFile) {
    writeFile(path("alt.csv"), "1;2;3;x\r\n");
    saveFile(path("alt.csv"));
    EXPECT_EQ(readFile(path("alt.csv")), "");
}

// The targets are a cancelled dialog, a path under a plain file, a folder and a path in a missing
// folder.
TEST_F(FileCommandsTest, SavingFailsWithANoticeAndKeepsTheFlag) {
    addRecords({"1;1;1;A;;;;"});
    writeFile(path("datei"), "x");
    QDir(folder.path()).mkdir(QStringLiteral("ordner"));
    const QString failing[] = {QString(), path("datei/unter.csv"), path("ordner"),
                               path("fehlt/x.csv")};
    for (const QString& target : failing) {
        SCOPED_TRACE(target.toStdString());
        // The flag is set again before each try, so each failure is checked on its own for keeping
        // it.
        app->program().history.forgetSaved();
        saveFile(target);
        EXPECT_TRUE(inNoticeMode());
        EXPECT_EQ(text(Control::StatusText), "Die Datei konnte nicht korrekt gespeichert werden.");
        EXPECT_TRUE(app->program().modified());
        click(Control::OkButton);
        pump();
    }
    // The plain file used as a "folder" is left unchanged by the failed save.
    EXPECT_EQ(readFile(path("datei")), "x");
}

TEST_F(FileCommandsTest, AWriteErrorLeavesTheOldFileWholeAndIsReported) {
    std::vector<std::string> records;
    // Each line is at least 30 bytes with its "\r\n", so 200 records make at least 6000 bytes, far
    // past the 1000-byte limit below.
    for (int i = 0; i < 200; ++i) {
        records.push_back("1;" + std::to_string(i) + ";1;Name;01.01.2000;Land;;");
    }
    addRecords(records);
    const std::string old = "alt;alt\r\n";
    writeFile(path("sammlung.csv"), old);
    app->program().history.forgetSaved();
    {
        // The limit object lives only in this block, so it is gone before the checks and the reads
        // of the files.
        FileSizeLimit limit(1000);
        saveFile(path("sammlung.csv"));
    }
    EXPECT_TRUE(inNoticeMode());
    EXPECT_EQ(text(Control::StatusText), "Die Datei konnte nicht korrekt gespeichert werden.");
    EXPECT_TRUE(app->program().modified());
    EXPECT_EQ(readFile(path("sammlung.csv")), old);
    // Only the old file is left: no backup and no temporary file.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"sammlung.csv"});
}

// Under a file-size limit the kernel ends a process that writes past it with SIGXFSZ unless
// the process ignores the signal. The save runs in a fresh process of this test (a forked one
// would lack Qt's painting threads), which starts with the signal's default, as any program.
TEST_F(FileCommandsTest, AFileSizeLimitGivesTheNoticeAndTheProgramGoesOn) {
    // The variable is set only in the child process started below. It tells that process which
    // folder to save into.
    const QByteArray childFolder = qgetenv("DOVRA_TEST_FILE_SIZE_LIMIT_FOLDER");
    std::vector<std::string> records;
    for (int i = 0; i < 200; ++i) {
        records.push_back("1;" + std::to_string(i) + ";1;Name;01.01.2000;Land;;");
    }
    // Both processes add the records, because the child builds its own program from scratch.
    addRecords(records);
    if (!childFolder.isEmpty()) {
        app->program().history.forgetSaved();
        // The default action for SIGXFSZ is set again here, so the save meets the signal as any
        // program would.
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{1000, 1000};
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        // The check runs inside the child. Its result reaches the parent only through the child's
        // output and exit code.
        saveFile(QString::fromLocal8Bit(childFolder) + QStringLiteral("/sammlung.csv"));
        EXPECT_TRUE(inNoticeMode());
        EXPECT_EQ(text(Control::StatusText), "Die Datei konnte nicht korrekt gespeichert werden.");
        EXPECT_TRUE(app->program().modified());
        click(Control::OkButton);
        EXPECT_TRUE(pump());
        EXPECT_FALSE(inNoticeMode()) << "the program takes input again";
        return;
    }
    // Both an existing file and an existing backup are written, so the parent can see that the
    // failed save touched neither.
    writeFile(path("sammlung.csv"), "alt\r\n");
    writeFile(path("sammlung.csv~"), "älter\r\n");

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DOVRA_TEST_FILE_SIZE_LIMIT_FOLDER"), folder.path());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    const testing::TestInfo* self = testing::UnitTest::GetInstance()->current_test_info();
    // The child is this same test binary, filtered down to this one test.
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=%1.%2")
             .arg(QString::fromUtf8(self->test_suite_name()), QString::fromUtf8(self->name()))});
    // Waits at most 120000 ms, two minutes, for the child.
    ASSERT_TRUE(child.waitForFinished(120000));
    const std::string output = child.readAll().toStdString();
    // A kill by SIGXFSZ shows as a crash exit, not as a normal one.
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << "the program was killed:\n" << output;
    EXPECT_EQ(child.exitCode(), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    EXPECT_EQ(readFile(path("sammlung.csv")), "alt\r\n");
    EXPECT_EQ(readFile(path("sammlung.csv~")), "älter\r\n");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"sammlung.csv", "sammlung.csv~"}));
}

// Marks a file or folder immutable, which even root cannot write to, while it lives.
class Immutable {
public:
    // made_ is set only if chattr exits with 0.
    explicit Immutable(const QString& path) : path_(path) {
        made_ = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path_}) == 0;
    }
    // The flag is removed only if this object set it. Otherwise the temporary folder could not be
    // cleaned up afterwards.
    ~Immutable() {
        if (made_) {
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path_});
        }
    }
    bool made() const { return made_; }

private:
    QString path_;
    bool made_ = false;
};

TEST_F(FileCommandsTest, AFileOrFolderThatMayNotBeWrittenFailsWithANotice) {
    writeFile(path("fest.csv"), "1;1;1;A\r\n");
    QDir(folder.path()).mkdir(QStringLiteral("fest"));
    const Immutable file(path("fest.csv"));
    const Immutable folderGuard(path("fest"));
    // Without the immutable flag on both the file and the folder, the test proves nothing, so it
    // is skipped.
    if (!file.made() || !folderGuard.made()) {
        GTEST_SKIP()
            << "chattr +i is not possible here (it needs root on a file system that has it)";
    }
    addRecords({"2;2;2;B;;;;"});
    app->program().history.forgetSaved();

    openFile(path("fest.csv")); // reading asks for no write access
    EXPECT_FALSE(inNoticeMode());
    // One added record plus the file's one.
    EXPECT_EQ(app->program().collection.count(), 2);

    // Both replacing the immutable file and creating a new file in the immutable folder must fail.
    for (const QString& target : {path("fest.csv"), path("fest/neu.csv")}) {
        SCOPED_TRACE(target.toStdString());
        saveFile(target);
        EXPECT_TRUE(inNoticeMode());
        EXPECT_EQ(text(Control::StatusText), "Die Datei konnte nicht korrekt gespeichert werden.");
        EXPECT_TRUE(app->program().modified());
        click(Control::OkButton);
        EXPECT_TRUE(pump());
    }
    EXPECT_EQ(readFile(path("fest.csv")), "1;1;1;A\r\n");
}

TEST_F(FileCommandsTest, RoundTripKeepsEveryRecordAlsoWithSemicolonsAndLineBreaks) {
    addRecords({"7;1;1;Altbräu;01.02.2003;Deutschland;;/bilder/a.png",
                "7;2;2;Zeta \"Spezial\";;Belgien;  Rand ;", "-3;0;3;;;;;", "8;1;4;A;C;B;D;E"});
    CapCollection& collection = app->program().collection;
    // The fields are changed after adding, through recordForBuilding, so they can hold characters
    // that the record text of addRecords could not carry.
    collection.recordForBuilding(1)->setName(cp("Bier;Bräu"));
    collection.recordForBuilding(2)->setDamage("Delle\r\nKratzer\nRost\rBeule\n\rEnde");
    collection.recordForBuilding(3)->setCountry(std::string("Nul\0l", 5));
    // The fields are captured before the save. The three lines after the reload below adjust them
    // to what the file format keeps.
    std::vector<CapFields> before;
    for (std::int32_t i = 0; i < collection.count(); ++i) {
        before.push_back(collection.recordAt(i)->fields());
    }
    saveFile(path("rund.csv"));

    // The old program is destroyed before a new one is made, so the reload starts from an empty
    // collection.
    app.reset();
    app = std::make_unique<App>(dialogs);
    openFile(path("rund.csv"));

    CapCollection& loaded = app->program().collection;
    ASSERT_EQ(loaded.count(), 4) << "no record shifted or split";
    // The semicolon in a name comes back as a comma.
    before[1].name = cp("Bier,Bräu");
    // Each line break in the damage text, whether "\r\n", "\n", "\r" or "\n\r", comes back as one
    // space.
    before[2].damage = "Delle Kratzer Rost Beule Ende";
    // The NUL in the country is dropped.
    before[3].country = "Null";
    for (std::int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(loaded.recordAt(i)->fields(), before[static_cast<std::size_t>(i)])
            << "record " << i;
    }
}

TEST_F(FileCommandsTest, QuittingWithoutChangesAsksNothing) {
    click(Control::QuitButton);
    // After the quit button, each quit test expects pump to return false. Elsewhere, while the
    // program runs, it must return true.
    EXPECT_FALSE(pump());
    app->shutdown();
    EXPECT_TRUE(dialogs.questions().empty());
}

// Opening does not set the modified flag, so quitting afterwards asks no question.
TEST_F(FileCommandsTest, QuittingAfterOpeningAFileAsksNothing) {
    writeFile(path("a.csv"), "1;1;1;A\r\n");
    openFile(path("a.csv"));
    click(Control::QuitButton);
    EXPECT_FALSE(pump());
    app->shutdown();
    EXPECT_TRUE(dialogs.questions().empty());
}

TEST_F(FileCommandsTest, TheSavePromptAsksAgainUntilSavedOrNo) {
    addRecords({"1;1;1;A;;;;"});
    const struct {
        const char* what;
        std::vector<int> script; // 1 Ja, 0 Nein, 2 a file, 3 a cancelled dialog, 4 a failing file
        std::size_t questions;
        bool saved;
    } cases[] = {
        {"Nein", {0}, 1, false},
        {"Ja and a file", {1, 2}, 1, true},
        {"Ja, a cancelled dialog, Nein", {1, 3, 0}, 2, false},
        {"Ja, a failing file, Ja, a file", {1, 4, 1, 2}, 2, true},
    };
    // Trace of the last case: Ja, then a folder as the file, which fails, so the question comes
    // again. Then Ja and ende.csv, which gives 2 questions and a saved file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is removed first, so the check of whether it exists speaks only for this case.
        QFile::remove(path("ende.csv"));
        // The old program is destroyed before a new one is made with this case's own scripted
        // dialogs.
        app.reset();
        ScriptedDialogs scripted;
        app = std::make_unique<App>(scripted);
        addRecords({"1;1;1;A;;;;"});
        app->program().history.forgetSaved();
        for (int step : c.script) {
            if (step <= 1) {
                scripted.answerYesNo(step == 1);
            } else if (step == 2) {
                scripted.answerFile(path("ende.csv"));
            } else if (step == 3) {
                scripted.cancelFile();
            } else {
                scripted.answerFile(folder.path());
            }
        }
        std::string statusWhileAsking;
        // Only the status at the first question is kept.
        scripted.whileAsking = [&] {
            if (statusWhileAsking.empty()) {
                statusWhileAsking = text(Control::StatusText);
            }
        };
        click(Control::QuitButton);
        EXPECT_FALSE(pump());
        app->shutdown();
        EXPECT_EQ(scripted.questions().size(), c.questions);
        EXPECT_EQ(scripted.questions().front().title, QStringLiteral("Dovra"));
        EXPECT_EQ(scripted.questions().front().text, QStringLiteral("Abspeichern?"));
        EXPECT_EQ(statusWhileAsking, "Programm wird geschlossen...");
        EXPECT_EQ(QFile::exists(path("ende.csv")), c.saved);
        // Every scripted answer must be used, so a question that was never asked cannot pass
        // unnoticed.
        EXPECT_TRUE(scripted.allAnswersUsed());
        // The program is destroyed here, inside the loop, because it refers to scripted, which is
        // destroyed at the end of this loop body.
        app.reset();
    }
}

} // namespace
} // namespace dovra::test
