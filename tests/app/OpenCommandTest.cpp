// SPDX-License-Identifier: GPL-3.0-or-later
// The open command against files that are not what a collection file should be: pipes, devices,
// sockets, a file that grows while it is read, and a file larger than the memory there is.
#include "support/GuiTestSupport.h"
#include "ui/toolkit/Text.h"
#include "ui/toolkit/Widgets.h"

#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace dovra::test {
namespace {

// What differs from the expected state, one line each; empty when nothing does.
std::string differences(const std::vector<std::pair<std::string, std::string>>& seenWanted) {
    std::string found;
    for (const auto& [seen, wanted] : seenWanted) {
        if (seen != wanted) {
            found += "seen \"" + seen + "\", wanted \"" + wanted + "\"\n";
        }
    }
    return found;
}

class OpenCommandTest : public ProgramTest {
protected:
    QString path(const char* name) const { return folder.filePath(QString::fromUtf8(name)); }
    bool inNoticeMode() { return !widget(Control::AddButton)->isEnabled(); }
    std::vector<std::string> countryEntries() {
        return app->toolkit().entryTexts(Control::CountryBox);
    }

    // Runs in a child process: ends it with 0 when the open left everything as it was.
    [[noreturn]] void openUnderAMemoryLimit(const QString& file) {
        addRecords({"1;1;1;Erster;;Belgien;;", "2;1;2;Zweiter;;Dänemark;;"});
        app->program().history.forgetSaved(); // records nobody has saved yet
        clickRow(0);                          // the next add would go behind the first record
        const std::vector<std::string> entriesBefore = countryEntries();
        const std::size_t headroom = 100 << 20;
        const rlimit limit{virtualKilobytes() * 1024 + headroom, RLIM_INFINITY};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) {
            std::fputs("setrlimit failed\n", stderr);
            std::_Exit(2);
        }
        openFile(file);
        CapCollection& collection = app->program().collection;
        const std::string names = [&] {
            std::string all;
            for (const std::string& name : shownNames()) {
                all += name + ",";
            }
            return all;
        }();
        const std::string found = differences({
            {text(Control::StatusText), cp("Die Datei ist zu groß, um sie zu öffnen.")},
            {inNoticeMode() ? "notice" : "plain", "notice"},
            {std::to_string(collection.count()), "2"},
            {std::string(collection.recordAt(0)->name()) + "," +
                 std::string(collection.recordAt(1)->name()),
             "Erster,Zweiter"},
            {"current " + std::to_string(app->program().previewed), "current 0"},
            {names, "Erster,Zweiter,"},
            {countryEntries() == entriesBefore ? "same entries" : "other entries", "same entries"},
            {app->program().modified() ? "modified" : "saved", "modified"},
            {text(Control::StatisticsLine1), "Gesamtanzahl: 2"},
            {std::to_string(widget<QProgressBar>(Control::ProgressBar)->value()), "0"},
        });
        std::fputs(found.c_str(), stderr);
        std::_Exit(found.empty() ? 0 : 1);
    }

    // Runs in a child process: opens the file under an address-space limit of `budget` bytes
    // more than the process has now; ends it with 0 when every line became a record.
    [[noreturn]] void openWithinABudget(const QString& file, std::size_t budget,
                                        std::int32_t lines) {
        const std::size_t before = virtualKilobytes();
        const rlimit limit{before * 1024 + budget, RLIM_INFINITY};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) {
            std::_Exit(2);
        }
        openFile(file);
        const std::string found = differences({
            {text(Control::StatusText), cp("Datei geöffnet.\r\nBereit.")},
            {std::to_string(app->program().collection.count()), std::to_string(lines)},
            {std::to_string(app->toolkit().rowCount(Control::RecordList)), std::to_string(lines)},
        });
        std::fputs(found.c_str(), stderr);
        std::_Exit(found.empty() ? 0 : 1);
    }

    QTemporaryDir folder;
};

// A socket file that stays bound while the test runs.
class BoundSocket {
public:
    explicit BoundSocket(const std::string& path) : socket_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        bound_ = ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~BoundSocket() { ::close(socket_); }
    bool bound() const { return bound_; }

private:
    int socket_;
    bool bound_ = false;
};

TEST_F(OpenCommandTest, OnlyARegularFileIsReadAndNothingWaitsForAWriter) {
    addRecords({"1;1;1;Vorher;;Belgien;;"});
    ASSERT_EQ(::mkfifo(path("rohr").toLocal8Bit().constData(), 0600), 0);
    BoundSocket socket(path("sockel").toStdString());
    ASSERT_TRUE(socket.bound());
    // A pipe nobody writes into would wait for ever, a device without end would fill the
    // memory: the alarm ends the test instead of hanging it.
    ::alarm(120);
    const QString notRegular[] = {path("rohr"),
                                  QStringLiteral("/dev/zero"),
                                  QStringLiteral("/dev/urandom"),
                                  QStringLiteral("/dev/null"),
                                  path("sockel"),
                                  folder.path()};
    for (const QString& target : notRegular) {
        SCOPED_TRACE(target.toStdString());
        openFile(target);
        EXPECT_TRUE(inNoticeMode());
        EXPECT_EQ(text(Control::StatusText), "Die Datei konnte nicht korrekt ge\xF6"
                                             "ffnet werden.");
        EXPECT_EQ(app->program().collection.count(), 1);
        EXPECT_EQ(shownNames(), std::vector<std::string>{"Vorher"});
        click(Control::OkButton);
        pump();
    }
    ::alarm(0);
}

TEST_F(OpenCommandTest, AFileThatGrowsWhileItIsReadIsReadToItsSizeAtOpening) {
    // More than one read block, so some of the file is still to be read when it grows.
    std::string bytes;
    constexpr int lines = 60000;
    for (int i = 1; i <= lines; ++i) {
        bytes += "1;" + std::to_string(i) + ";1;Name;01.01.2001;Land;;\r\n";
    }
    writeFile(path("wachsend.csv"), bytes);
    std::FILE* writer = std::fopen(path("wachsend.csv").toLocal8Bit().constData(), "ab");
    ASSERT_NE(writer, nullptr);
    // Another program appends while the open command reads: here as soon as the first progress
    // is shown, which is after the file was opened and before its end was read.
    bool appended = false;
    QObject::connect(widget<QProgressBar>(Control::ProgressBar), &QProgressBar::valueChanged,
                     [&](int) {
                         if (!appended) {
                             appended = true;
                             for (int i = 0; i < 5000; ++i) {
                                 std::fputs("9;9;9;Angeh\xE4ngt;;Anderswo;;\r\n", writer);
                             }
                             std::fflush(writer);
                         }
                     });
    openFile(path("wachsend.csv"));
    std::fclose(writer);
    ASSERT_TRUE(appended);
    CapCollection& collection = app->program().collection;
    EXPECT_EQ(collection.count(), lines);
    EXPECT_EQ(collection.recordAt(lines - 1)->capNumber(), lines);
    EXPECT_EQ(countryEntries(), (std::vector<std::string>{"<alle>", "Land"}));
    EXPECT_EQ(text(Control::StatusText), "Datei ge\xF6"
                                         "ffnet.\r\nBereit.");
}

TEST_F(OpenCommandTest, TheBarShowsEachPercentOnceThenGoesBackToZero) {
    // Lines of three lengths and every kind of break, so that the read's progress crosses the
    // percent marks at uneven places.
    std::string bytes;
    std::vector<std::uint64_t> lineEnds;
    for (int i = 1; i <= 3000; ++i) {
        bytes += "1;" + std::to_string(i) + ";1;" +
                 std::string(static_cast<std::size_t>(i % 3) * 7, 'n') + ";;Land;;";
        bytes += i % 4 == 0 ? "\n" : i % 4 == 1 ? "\r" : "\r\n";
        lineEnds.push_back(bytes.size());
    }
    writeFile(path("fortschritt.csv"), bytes);
    // What dividing at every line gives: each percent where it is first reached.
    std::vector<int> expected;
    int shown = 0;
    for (const std::uint64_t end : lineEnds) {
        const auto percent = static_cast<int>(end * 100 / bytes.size());
        if (percent != shown) {
            expected.push_back(percent);
            shown = percent;
        }
    }
    expected.push_back(0);
    std::vector<int> seen;
    QObject::connect(widget<QProgressBar>(Control::ProgressBar), &QProgressBar::valueChanged,
                     [&](int value) { seen.push_back(value); });
    openFile(path("fortschritt.csv"));
    EXPECT_EQ(app->program().collection.count(), 3000);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(expected.size(), 101u); // 1 to 100, then 0
}

// What the bar shows on the screen (the window's backing store): how many pixels along its
// middle line, inside the edge, are in the highlight colour.
int shownDoneWidth(QWidget* bar) {
    const int edge = toolkit::ProgressBar::edge;
    const QImage shown = onScreen(bar);
    const QRgb done = bar->palette().color(QPalette::Highlight).rgb();
    int width = 0;
    for (int x = edge; x < shown.width() - edge; ++x) {
        width += shown.pixel(x, shown.height() / 2) == done ? 1 : 0;
    }
    return width;
}

TEST_F(OpenCommandTest, EachPercentIsOnTheScreenBeforeTheNextComes) {
    std::string bytes;
    for (int i = 1; i <= 3000; ++i) {
        bytes += "1;" + std::to_string(i) + ";1;" +
                 std::string(static_cast<std::size_t>(i % 5), 'n') + ";;Land;;\r\n";
    }
    writeFile(path("fortschritt.csv"), bytes);
    auto* bar = widget<QProgressBar>(Control::ProgressBar);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar->window()));
    const int inside = bar->width() - 2 * toolkit::ProgressBar::edge;
    ASSERT_GT(inside, 100) << "a step of one percent moves the bar";
    // Each new value arrives while the one before must be on the screen.
    std::vector<std::string> wrong;
    int before = 0;
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) {
        const int shown = shownDoneWidth(bar);
        if (shown != inside * before / 100) {
            wrong.push_back(std::to_string(before) + " % shows as " + std::to_string(shown) +
                            " of " + std::to_string(inside) + " pixels");
        }
        before = value;
    });
    openFile(path("fortschritt.csv"));
    EXPECT_EQ(before, 0);
    EXPECT_EQ(shownDoneWidth(bar), 0) << "back to empty after the open";
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " values not shown, the first: "
                               << (wrong.empty() ? "" : wrong.front());
}

TEST_F(OpenCommandTest, AFileTooLargeForTheMemoryLeavesEverythingAsItWas) {
    // Ten million empty lines need far more than the memory this child process may still take.
    std::string bytes = "3;1;1;Neu;01.01.2001;Neuland;;\r\n";
    bytes.append(10'000'000, '\n');
    writeFile(path("riesig.csv"), bytes);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(openUnderAMemoryLimit(path("riesig.csv")), testing::ExitedWithCode(0), "");
}

TEST_F(OpenCommandTest, EmptyLinesCostLittle) {
    // NUL bytes and empty lines are records without texts: two million of them, with their
    // rows in the list, fit into 160 bytes of address space a line (their resident memory is
    // far less), where each record alone used to take 200 bytes.
    constexpr std::int32_t lines = 2'000'000;
    writeFile(path("leer.csv"), std::string(lines / 2, '\n') + std::string(lines / 2, '\0'));
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(openWithinABudget(path("leer.csv"), std::size_t{160} * lines, lines),
                testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace dovra::test
