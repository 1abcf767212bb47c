// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AtomicFileDevice.h"

#include "support/GuiTestSupport.h"

#include <QTemporaryDir>
#include <memory>
#include <sys/resource.h>

namespace dovra::test {
namespace {

// QPdfWriter writes through the device from Qt's own code, which no exception may cross: with
// no memory for the pending block, the write fails as a full disk would, and says why.
TEST(AtomicFileDeviceTest, NoMemoryFailsTheWriteRatherThanThrowing) {
    QTemporaryDir folder;
    AtomicFile file(folder.filePath(QStringLiteral("liste.pdf")).toStdString(),
                    AtomicFile::Temporary::Unnamed, AtomicFile::Backup::None);
    ASSERT_TRUE(file.open());
    AtomicFileDevice device(file);
    ASSERT_TRUE(device.open(QIODevice::WriteOnly));
    EXPECT_EQ(device.write("%PDF-", 5), 5);

    // Taken before the limit, and never touched: more than the limit leaves room to copy.
    constexpr std::size_t size = std::size_t{256} << 20;
    const std::unique_ptr<char[]> block(new char[size]);
    rlimit old{};
    ::getrlimit(RLIMIT_AS, &old);
    const rlimit limit{virtualKilobytes() * 1024 + (std::size_t{16} << 20), old.rlim_max};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) {
        GTEST_SKIP() << "the address space cannot be limited here";
    }
    const qint64 written = device.write(block.get(), static_cast<qint64>(size));
    ::setrlimit(RLIMIT_AS, &old);

    EXPECT_EQ(written, -1);
    EXPECT_FALSE(device.intact());
    EXPECT_EQ(device.error(), std::errc::not_enough_memory);
    EXPECT_EQ(device.write("%%EOF", 5), -1) << "no write after a failed one";
    device.close();
    EXPECT_EQ(device.error(), std::errc::not_enough_memory) << "closing keeps the reason";
}

} // namespace
} // namespace dovra::test
