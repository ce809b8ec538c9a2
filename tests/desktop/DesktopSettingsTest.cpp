// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop programs and web site from the settings store, mail links and the help's place.
#include "desktop/DesktopSettings.h"
#include "shell/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Readable QStrings in failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Each test gets a fresh temporary folder, so the store file is absent until read() writes it.
// read() puts the given bytes in the file unchanged, even malformed ones, and loads them through a
// new SettingsStore, so a second call in one test sees nothing of the first.
class StoredDesktop : public ::testing::Test {
protected:
    QString path() const { return dir.filePath(QStringLiteral("Sentrel.ini")); }
    DesktopSettings read(const QByteArray &ini) {
        QFile f(path());
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(ini);
        // Closing flushes the buffered bytes to disk. Without it the store could read an empty or
        // partial file.
        f.close();
        return ReadDesktopSettings(SettingsStore(path()));
    }
    QTemporaryDir dir;
};

TEST_F(StoredDesktop, NoStoreGivesTheDefaults) {
    // No file was written, so a missing store must read as one without values.
    const DesktopSettings s = ReadDesktopSettings(SettingsStore(path()));
    const DesktopSettings defaults;
    EXPECT_EQ(s.siteAddress, QStringLiteral("https://sentrel.example.org"));
    EXPECT_EQ(s.recordingControl, defaults.recordingControl);
    EXPECT_EQ(s.playbackControl, defaults.playbackControl);
    EXPECT_EQ(s.soundEditor, QStringLiteral("audacity"));
}

TEST_F(StoredDesktop, StoredValuesReplaceTheDefaults) {
    // Plain http is accepted as well as https, and the trailing slash is dropped from the result.
    const DesktopSettings s = read("[Software\\Sentrel]\nSiteAddress=http://mirror.example.net/\n"
                                   "Recording Control=alsamixer -V capture\nPlayback Control=alsamixer -V playback\n"
                                   "Sound Editor=\"/opt/sound tools/bin/editor\" --new\n");
    EXPECT_EQ(s.siteAddress, QStringLiteral("http://mirror.example.net"));
    EXPECT_EQ(s.recordingControl, QStringLiteral("alsamixer -V capture"));
    EXPECT_EQ(s.playbackControl, QStringLiteral("alsamixer -V playback"));
    // The stored command stays one string until it is split. The quotes keep the path with its
    // space together as the program and are then removed, which leaves "--new" as the only
    // argument.
    const ProgramCommand editor = SplitCommand(s.soundEditor);
    EXPECT_EQ(editor.program, QStringLiteral("/opt/sound tools/bin/editor"));
    EXPECT_EQ(editor.arguments, QStringList{QStringLiteral("--new")});
}

TEST_F(StoredDesktop, SiteAddressesThatAreNotWebAddressesKeepTheDefault) {
    // In order: an empty value, an address without a scheme, three schemes that are not http or
    // https, one without a host, one with a user and password, and one with a query. Each is
    // refused as a whole and not repaired.
    const char *bad[] = {"", "sentrel.example.org", "ftp://example.org", "file:///etc/passwd",
                         "javascript:alert(1)", "https://", "https://user:pw@example.org",
                         "https://example.org/?next=evil"};
    for (const char *site : bad) {
        SCOPED_TRACE(site);
        const DesktopSettings s = read(QByteArray("[Software\\Sentrel]\nSiteAddress=") + site + '\n');
        EXPECT_EQ(s.siteAddress, QStringLiteral("https://sentrel.example.org"));
    }
}

TEST_F(StoredDesktop, EmptyCommandsAndADamagedStoreKeepTheDefaults) {
    // A value of two quotes is not an empty string, but it names no program, so it counts as empty
    // too.
    DesktopSettings s = read("[Software\\Sentrel]\nSound Editor=\nRecording Control=\"\"\n");
    EXPECT_EQ(s.soundEditor, QStringLiteral("audacity"));
    EXPECT_EQ(s.recordingControl, DesktopSettings().recordingControl);
    // The section line lacks its closing bracket, so the value under it must not be taken as a
    // setting of that section.
    s = read("[Software\\Sentrel\nSound Editor=other\n");
    EXPECT_EQ(s.soundEditor, QStringLiteral("audacity"));
}

TEST(DesktopNames, ProgramNamesAreTheFileNamesOfTheCommands) {
    // The second argument is the name to use when the command names no program. Here "x" would
    // show up only if that fallback were used wrongly.
    EXPECT_EQ(ProgramName(QStringLiteral("audacity"), QStringLiteral("x")), QStringLiteral("audacity"));
    EXPECT_EQ(ProgramName(QStringLiteral("\"/opt/a b/tenacity\" --x"), QStringLiteral("x")),
              QStringLiteral("tenacity"));
    EXPECT_EQ(ProgramName(QString(), QStringLiteral("the text editor")), QStringLiteral("the text editor"));
}

TEST(DesktopNames, MailLinksEncodeWhatWouldChangeTheLink) {
    EXPECT_EQ(MailLink(QStringLiteral("author@sentrel.example.org"), QStringLiteral("Sentrel")),
              QStringLiteral("mailto:author@sentrel.example.org?subject=Sentrel&body="));
    EXPECT_EQ(MailLink(QStringLiteral("bugs@sentrel.example.org"), QStringLiteral("Sentrel Bugs")),
              QStringLiteral("mailto:bugs@sentrel.example.org?subject=Sentrel%20Bugs&body="));
    // In the address "&" and "=" are encoded, or they would start a field of their own, while "@"
    // stays. In the subject "100%" becomes "100%25", so the percent sign is encoded once and the
    // codes made for other characters are not encoded again.
    EXPECT_EQ(MailLink(QStringLiteral("a&cc=b@x.org"), QStringLiteral("Q&A? #1 100%")),
              QStringLiteral("mailto:a%26cc%3Db@x.org?subject=Q%26A%3F%20%231%20100%25&body="));
}

TEST(DesktopHelp, TheStartupFolderComesBeforeTheInstalledCopy) {
    QTemporaryDir startup, data;
    ASSERT_TRUE(QDir(data.path()).mkpath(QStringLiteral("sentrel/help")));
    const QString installed = data.filePath(QStringLiteral("sentrel/help/Sentrel.html"));
    QFile(installed).open(QIODevice::WriteOnly);
    // A data folder that does not exist is passed over and the search goes on to the next one.
    EXPECT_EQ(FindHelpFile(startup.path(), {QStringLiteral("/nonexistent"), data.path()}), installed);

    const QString local = startup.filePath(QStringLiteral("Sentrel.html"));
    QFile(local).open(QIODevice::WriteOnly);
    EXPECT_EQ(FindHelpFile(startup.path(), {data.path()}), local);

    QTemporaryDir empty;
    // An empty result means not found, and an empty list of data folders is allowed.
    EXPECT_TRUE(FindHelpFile(empty.path(), {}).isEmpty());
    // A folder with the help's name is not the help.
    ASSERT_TRUE(QDir(empty.path()).mkdir(QStringLiteral("Sentrel.html")));
    EXPECT_TRUE(FindHelpFile(empty.path(), {}).isEmpty());
}

TEST(DesktopPrograms, ProgramsAreFoundOnThePathOrByTheirFile) {
    // Only a result is required here, since the folder that holds sh differs between systems.
    EXPECT_FALSE(FindProgram(QStringLiteral("sh")).isEmpty());
    EXPECT_EQ(FindProgram(QStringLiteral("/bin/sh")), QStringLiteral("/bin/sh"));
    EXPECT_TRUE(FindProgram(QStringLiteral("sentrel-no-such-program")).isEmpty());
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain"));
    // A file created this way has no execute permission, so existing is not enough to count as a
    // program.
    QFile(plain).open(QIODevice::WriteOnly);
    EXPECT_TRUE(FindProgram(plain).isEmpty());  // not executable
    // Folders usually carry execute permission as well, so the search has to ask for a regular
    // file too.
    EXPECT_TRUE(FindProgram(QStringLiteral("/bin")).isEmpty());           // a folder
    EXPECT_TRUE(FindProgram(QString()).isEmpty());
}

}  // namespace
