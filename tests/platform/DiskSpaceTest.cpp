// SPDX-License-Identifier: GPL-3.0-or-later
// The free and total space of real file systems: two small tmpfs disks of known sizes, asked
// about through one SystemDiskSpace in turn, for files that exist and files not made yet.
#include "platform/DiskSpace.h"
#include "support/SmallDrive.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

constexpr qint64 kMiB = 1024 * 1024;

class SmallDisks : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        for (const auto &[name, size] : {std::pair{"one", "1m"}, std::pair{"two", "2m"}}) {
            m_drives.push_back(std::make_unique<SmallDrive>(m_dir.filePath(QString::fromLatin1(name)), size));
            if (!m_drives.back()->mounted())
                GTEST_SKIP() << "cannot mount a tmpfs here";
        }
    }
    QString path(const char *relative) const { return m_dir.filePath(QString::fromLatin1(relative)); }
    static bool write(const QString &path, qint64 bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(QByteArray(bytes, 'x')) == bytes && f.flush();
    }

    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<SmallDrive>> m_drives;  // unmounted before the folder goes
};

TEST_F(SmallDisks, EachPathIsMeasuredOnItsOwnDiskWhetherItExistsOrNot) {
    ASSERT_TRUE(write(path("one/rec.wav"), 4096));
    ASSERT_TRUE(write(path("two/rec.wav"), 4096));
    SystemDiskSpace disk;
    struct Case {
        const char *path;
        qint64 total;  // -1: cannot be read
    };
    // In turn, so that what is remembered of one path is never used for the next.
    const Case cases[] = {
        {"one/rec.wav", 1 * kMiB},     {"two/rec.wav", 2 * kMiB},  {"one/rec.wav", 1 * kMiB},
        {"two/new.wav", 2 * kMiB},     // not made yet: its folder
        {"one/new.wav", 1 * kMiB},     {"one", 1 * kMiB},          {"two/", 2 * kMiB},
        {"one/missing/new.wav", -1},   // its folder does not exist either
        {"two/rec.wav", 2 * kMiB},     {"", -1},
    };
    for (const Case &c : cases) {
        const QString p = c.path[0] ? path(c.path) : QString();
        EXPECT_EQ(disk.totalBytes(p), c.total) << c.path;
        if (c.total < 0)
            EXPECT_EQ(disk.freeBytes(p), -1) << c.path;
        else
            EXPECT_LT(disk.freeBytes(p), c.total) << c.path;
    }
}

TEST_F(SmallDisks, FreeSpaceFollowsWhatIsWrittenAndRemoved) {
    SystemDiskSpace disk;
    const QString file = path("one/rec.wav");
    const qint64 empty = disk.freeBytes(file);  // not made yet: the disk's free space
    ASSERT_GT(empty, 512 * 1024);
    ASSERT_TRUE(write(file, 512 * 1024));
    EXPECT_LE(disk.freeBytes(file), empty - 512 * 1024);
    EXPECT_EQ(disk.freeBytes(path("two/rec.wav")), 2 * kMiB);  // the other disk is untouched
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_EQ(disk.freeBytes(file), empty);  // gone again: measured by its folder
}

}  // namespace
