// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/AppError.h"
#include "shell/SettingsStore.h"

#include "support/HangGuard.h"
#include "support/LockedFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

const QString kKey = QString::fromUtf16(kSettingsKey);

class SettingsStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("conf/Sentrel.ini"));
    SettingsStore store{path};

    QString fileText() const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    void writeFile(const QByteArray &bytes) const {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QString errorOf(const std::function<void()> &f) {
        try {
            f();
        } catch (const AppError &e) {
            return e.message();
        }
        return QStringLiteral("<no error>");
    }
};

TEST_F(SettingsStoreTest, NoFileMeansNoKeyAndReadsFailWithTheSystemText) {
    EXPECT_FALSE(store.openKeyFullAccess(kKey));
    EXPECT_EQ(errorOf([&] { store.readValue(kKey, QStringLiteral("Trigger")); }),
              QStringLiteral("No such file or directory"));
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(SettingsStoreTest, CreatingASubKeyCreatesTheKeyAboveIt) {
    ASSERT_TRUE(store.createKey(kKey + QStringLiteral("\\Delay")));
    EXPECT_TRUE(store.openKeyFullAccess(kKey));
    EXPECT_TRUE(store.openKeyFullAccess(QStringLiteral("\\SOFTWARE\\sentrel\\delay")));
    EXPECT_EQ(store.readValue(kKey, QStringLiteral("Delay")), QString());  // missing value: empty
    EXPECT_TRUE(store.createKey(kKey + QStringLiteral("\\Delay")));        // again: no change
    // A key without values is not written: a program that ends now leaves no empty keys.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(SettingsStore(path).openKeyFullAccess(kKey));
    // It reaches the file with its first value, and only keys with values do.
    store.writeValue(kKey, QStringLiteral("Trigger"), QStringLiteral("10"));
    EXPECT_EQ(fileText(), QStringLiteral("[Software\\Sentrel]\nTrigger=10\n"));
    EXPECT_TRUE(store.openKeyFullAccess(kKey + QStringLiteral("\\Delay")));  // still there for this store
}

// The start-up's probes on a first run, then the program is killed before its exit: the file
// holds nothing (it is not even made), so the next start is a first start again. Keys left
// empty by an earlier version go with the next write.
TEST_F(SettingsStoreTest, ProbesAloneLeaveNothingOnDisk) {
    for (const char *name : {"Trigger", "Delay", "Logging", "Sample Rate", "ROS", "FOH"}) {
        EXPECT_TRUE(store.createKey(kKey + u'\\' + QLatin1String(name)));
        EXPECT_EQ(store.readValue(kKey, QLatin1String(name)), QString());
    }
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(SettingsStore(path).openKeyFullAccess(kKey));

    writeFile("[Software\\Sentrel\\Delay]\n[Software\\Sentrel\\ROS]\n[Software\\Other]\nName=kept\n");
    SettingsStore old(path);
    EXPECT_TRUE(old.openKeyFullAccess(kKey));  // as it was
    old.writeValue(kKey, QStringLiteral("ROS"), QStringLiteral("0"));
    EXPECT_EQ(fileText(), QStringLiteral("[Software\\Other]\nName=kept\n\n[Software\\Sentrel]\nROS=0\n"));
}

// A probe where the store cannot be made fails without writing anything.
TEST_F(SettingsStoreTest, AProbeInAFolderThatCannotBeWrittenFails) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    const QString folder = QFileInfo(path).absolutePath();
    const bool locked = lockFolder(folder);
    if (!locked) {
        unlockFolder(folder);
        GTEST_SKIP() << "this file system lets every change through";
    }
    const bool probed = store.createKey(kKey + QStringLiteral("\\Delay"));
    unlockFolder(folder);
    EXPECT_FALSE(probed);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(SettingsStoreTest, ValuesRoundTripExactly) {
    const QList<std::pair<QString, QString>> values{
        {QStringLiteral("Trigger"), QStringLiteral("10")},
        {QStringLiteral("Sample Rate"), QStringLiteral("8000")},
        {QStringLiteral("Bit Rate"), QString()},
        {QStringLiteral("a=b"), QStringLiteral("x=y")},
        {QStringLiteral("[odd"), QStringLiteral("  spaced  ")},
        {QStringLiteral(" edges\t"), QStringLiteral("\ttabbed \t")},
        {QStringLiteral("ends in a backslash"), QStringLiteral("C:\\ ")},
        {QStringLiteral(";semi"), QStringLiteral("C:\\Temp\\n and\nnew line\r\n")},
        {QStringLiteral("Straße"), QStringLiteral("日本語")},
    };
    for (const auto &[name, value] : values)
        store.writeValue(kKey, name, value);
    const SettingsStore again(path);
    for (const auto &[name, value] : values)
        EXPECT_EQ(again.readValue(kKey, name), value) << name.toStdString();
}

TEST_F(SettingsStoreTest, WritingAValueReplacesItWhateverItsCase) {
    store.writeValue(kKey, QStringLiteral("ROS"), QStringLiteral("0"));
    store.writeValue(kKey, QStringLiteral("ros"), QStringLiteral("1"));
    EXPECT_EQ(store.readValue(kKey, QStringLiteral("Ros")), QStringLiteral("1"));
    EXPECT_EQ(fileText(), QStringLiteral("[Software\\Sentrel]\nROS=1\n"));
}

TEST_F(SettingsStoreTest, HandWrittenFileIsRead) {
    writeFile("; written by hand\r\n\r\n[Software\\Sentrel]\r\n  Trigger = 42\r\n# comment\r\nLogging=0\r\n"
              "[Other]\r\nTrigger=7\r\n");
    EXPECT_TRUE(store.openKeyFullAccess(kKey));
    EXPECT_EQ(store.readValue(kKey, QStringLiteral("Trigger")), QStringLiteral("42"));
    EXPECT_EQ(store.readValue(kKey, QStringLiteral("Logging")), QStringLiteral("0"));
    EXPECT_EQ(store.readValue(QStringLiteral("Other"), QStringLiteral("Trigger")), QStringLiteral("7"));
}

TEST_F(SettingsStoreTest, DamagedFileIsReportedAndNeverRewritten) {
    const QByteArray damaged = "[Software\\Sentrel]\nTrigger=10\nthis line has no equals sign\n";
    writeFile(damaged);
    const QString error = errorOf([&] { store.readValue(kKey, QStringLiteral("Trigger")); });
    EXPECT_TRUE(error.contains(QStringLiteral("line 3"))) << error.toStdString();
    EXPECT_FALSE(store.openKeyFullAccess(kKey));
    EXPECT_FALSE(store.createKey(kKey + QStringLiteral("\\Delay")));
    EXPECT_EQ(errorOf([&] { store.writeValue(kKey, QStringLiteral("Trigger"), QStringLiteral("5")); }), error);
    EXPECT_EQ(fileText().toUtf8(), damaged);
}

TEST_F(SettingsStoreTest, ValueBeforeAnyKeyIsDamage) {
    writeFile("Trigger=10\n");
    EXPECT_TRUE(errorOf([&] { store.readValue(kKey, QStringLiteral("Trigger")); }).contains(QStringLiteral("line 1")));
}

TEST_F(SettingsStoreTest, UnwritableLocationFailsTheProbeAndTheWrite) {
    writeFile("");  // conf/Sentrel.ini is now a file; put the store beneath it
    const SettingsStore blocked(path + QStringLiteral("/Sentrel.ini"));
    EXPECT_FALSE(blocked.createKey(kKey + QStringLiteral("\\Delay")));
    EXPECT_FALSE(blocked.openKeyFullAccess(kKey));
    const QString error = errorOf([&] { blocked.writeValue(kKey, QStringLiteral("Trigger"), QStringLiteral("1")); });
    EXPECT_NE(error, QStringLiteral("<no error>"));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(SettingsStoreTest, UnreadableFileIsAnError) {
    QDir().mkpath(path);  // a folder where the file should be
    EXPECT_NE(errorOf([&] { store.readValue(kKey, QStringLiteral("Trigger")); }), QStringLiteral("<no error>"));
    EXPECT_FALSE(store.createKey(kKey));
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST_F(SettingsStoreTest, DeleteKeyRemovesItsSubKeysAndKeepsOthers) {
    store.createKey(kKey + QStringLiteral("\\Delay"));
    store.writeValue(kKey, QStringLiteral("Trigger"), QStringLiteral("10"));
    store.writeValue(QStringLiteral("\\Software\\Other"), QStringLiteral("x"), QStringLiteral("1"));
    EXPECT_TRUE(store.deleteKey(kKey));
    EXPECT_FALSE(store.openKeyFullAccess(kKey));
    EXPECT_FALSE(store.openKeyFullAccess(kKey + QStringLiteral("\\Delay")));
    EXPECT_EQ(store.readValue(QStringLiteral("\\Software\\Other"), QStringLiteral("x")), QStringLiteral("1"));
    EXPECT_FALSE(store.deleteKey(kKey));
    EXPECT_TRUE(store.deleteKey(QStringLiteral("\\Software")));
    EXPECT_FALSE(QFile::exists(path));  // nothing left: the file goes
}

// What a hand edit leaves around the "=" and the value is not part of the value; escaped
// blanks are.
TEST_F(SettingsStoreTest, BlanksAroundNamesAndValuesAreTrimmed) {
    struct Case {
        const char *line;
        const char *value;
    };
    const Case cases[] = {
        {" ROS = 1 ", "1"},
        {"ROS\t=\t1\t", "1"},
        {"ROS=1   \r", "1"},
        {"   ROS=1", "1"},
        {"ROS =", ""},
        {"ROS = \\ 1\\ ", " 1 "},
        {"ROS = a b ", "a b"},
    };
    for (const Case &c : cases) {
        writeFile(QByteArray("[Software\\Sentrel]\n") + c.line + "\n");
        EXPECT_EQ(SettingsStore(path).readValue(kKey, QStringLiteral("ROS")), QString::fromUtf8(c.value))
            << c.line;
    }
}

// The store keeps its reading of the file only while the file is unchanged: an edit made
// beside the program, in place or by replacing the file, is seen by the next read.
TEST_F(SettingsStoreTest, ChangesMadeOutsideAreSeen) {
    store.writeValue(kKey, QStringLiteral("Trigger"), QStringLiteral("10"));
    EXPECT_EQ(store.readValue(kKey, QStringLiteral("Trigger")), QStringLiteral("10"));
    {
        QFile f(path);  // same file, same size, rewritten in place
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.write("[Software\\Sentrel]\nTrigger=77\n");
    }
    // Its modification time is set apart from the first write's, as a later edit's is.
    struct timespec times[2] = {{0, UTIME_OMIT}, {12345, 678}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    EXPECT_EQ(store.readValue(kKey, QStringLiteral("Trigger")), QStringLiteral("77"));
    writeFile("[Software\\Sentrel]\nTrigger=5\n");
    EXPECT_EQ(store.readValue(kKey, QStringLiteral("Trigger")), QStringLiteral("5"));
    QFile::remove(path);
    EXPECT_FALSE(store.openKeyFullAccess(kKey));
}

TEST_F(SettingsStoreTest, LargeFileIsReadAndAnOversizedOneRefused) {
    // Many keys of other programs before ours, as a shared file might hold.
    QByteArray big;
    for (int i = 0; big.size() < 20 * 1024 * 1024; ++i)
        big += "[Other\\Program" + QByteArray::number(i) + "]\nsome value=" + QByteArray(200, 'x') + "\n";
    writeFile(big + "[Software\\Sentrel]\nROS = 1\n");
    EXPECT_EQ(store.readValue(kKey, QStringLiteral("ROS")), QStringLiteral("1"));

    writeFile(QByteArray(SettingsStore::kMaxSettingsFileBytes + 1, ';'));
    const QString error = errorOf([&] { store.readValue(kKey, QStringLiteral("ROS")); });
    EXPECT_TRUE(error.contains(QStringLiteral("too large"))) << error.toStdString();
    EXPECT_FALSE(store.createKey(kKey));
    EXPECT_EQ(QFileInfo(path).size(), SettingsStore::kMaxSettingsFileBytes + 1);  // never rewritten
}

// A FIFO or a device in the settings file's place is refused at once: it is neither waited
// on nor read without end, and it is never replaced.
TEST_F(SettingsStoreTest, FilesThatAreNotRegularAreRefusedAtOnce) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString targets[] = {fifo, QStringLiteral("/dev/zero")};
    for (const QString &target : targets) {
        QFile::remove(path);
        ASSERT_TRUE(QFile::link(target, path));
        HangGuard guard(10000, "the settings store on " + target.toStdString());
        const QString error = errorOf([&] { store.readValue(kKey, QStringLiteral("Trigger")); });
        EXPECT_TRUE(error.contains(QStringLiteral("not a regular file"))) << error.toStdString();
        EXPECT_FALSE(store.openKeyFullAccess(kKey));
        EXPECT_FALSE(store.createKey(kKey + QStringLiteral("\\Delay")));
        EXPECT_NE(errorOf([&] { store.writeValue(kKey, QStringLiteral("Trigger"), QStringLiteral("5")); }),
                  QStringLiteral("<no error>"));
        EXPECT_TRUE(QFileInfo(path).isSymLink());  // left in place
    }
    QFile::remove(path);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    HangGuard guard(10000, "the settings store on a FIFO");
    EXPECT_TRUE(errorOf([&] { store.readValue(kKey, QStringLiteral("Trigger")); })
                    .contains(QStringLiteral("not a regular file")));
}

TEST(SettingsFilePathTest, EnvironmentNamesTheFileElseTheUsersConfigFolder) {
    const QByteArray saved = qgetenv("SENTREL_SETTINGS");
    qputenv("SENTREL_SETTINGS", "/tmp/elsewhere/s.ini");
    EXPECT_EQ(SettingsFilePath(), QStringLiteral("/tmp/elsewhere/s.ini"));
    qputenv("SENTREL_SETTINGS", "");
    EXPECT_TRUE(SettingsFilePath().endsWith(QStringLiteral("/Sentrel/Sentrel.ini")));
    EXPECT_TRUE(QDir::isAbsolutePath(SettingsFilePath()));
    if (saved.isNull())
        qunsetenv("SENTREL_SETTINGS");
    else
        qputenv("SENTREL_SETTINGS", saved);
}

}  // namespace
