// SPDX-License-Identifier: GPL-3.0-or-later
// Where the recorder works: the per-user folder of a desktop start, its creation, the copy
// of the default lists, and the errors of folders that cannot be used.
#include "shell/RecordingsFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// A short write counts as a failure. Callers assert on the result, so a bad setup stops the test
// before its real checks.
bool writeText(const QString &path, const QByteArray &text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

// The marker keeps a file that cannot be opened apart from an empty one, and shows up in the
// failed comparison.
QByteArray readText(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

struct UserDirsCase {
    const char *name;
    const char *text;
    const char *music;  // with home = /home/ann
};

void PrintTo(const UserDirsCase &c, std::ostream *os) { *os << c.name; }

class UserDirsTest : public ::testing::TestWithParam<UserDirsCase> {};

TEST_P(UserDirsTest, FindsTheMusicFolder) {
    EXPECT_EQ(MusicFolderFromUserDirs(QString::fromUtf8(GetParam().text), QStringLiteral("/home/ann")),
              QString::fromUtf8(GetParam().music));
}

// $HOME is replaced by the given home and a trailing slash is dropped, so "$HOME/My Music/"
// becomes /home/ann/My Music. A value of just "$HOME/" counts as no music folder, a relative path
// is ignored, and a later line overrides an earlier one.
INSTANTIATE_TEST_SUITE_P(
    Files, UserDirsTest,
    ::testing::Values(
        UserDirsCase{"Usual", "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                              "XDG_MUSIC_DIR=\"$HOME/Music\"\n", "/home/ann/Music"},
        UserDirsCase{"Translated", "XDG_MUSIC_DIR=\"$HOME/Musik\"\n", "/home/ann/Musik"},
        UserDirsCase{"Absolute", "XDG_MUSIC_DIR=\"/srv/audio\"\n", "/srv/audio"},
        UserDirsCase{"SpacesAndTrailingSlash", "  XDG_MUSIC_DIR=\"$HOME/My Music/\"  \n", "/home/ann/My Music"},
        UserDirsCase{"HomeMeansNone", "XDG_MUSIC_DIR=\"$HOME/\"\n", ""},
        UserDirsCase{"Missing", "XDG_VIDEOS_DIR=\"$HOME/Videos\"\n", ""},
        UserDirsCase{"CommentedOut", "#XDG_MUSIC_DIR=\"$HOME/Music\"\n", ""},
        UserDirsCase{"RelativeIsNotAllowed", "XDG_MUSIC_DIR=\"Music\"\n", ""},
        UserDirsCase{"LastLineWins", "XDG_MUSIC_DIR=\"$HOME/Old\"\nXDG_MUSIC_DIR=\"$HOME/New\"\n",
                     "/home/ann/New"},
        UserDirsCase{"Empty", "", ""}),
    [](const auto &info) { return std::string(info.param.name); });

// The environment of one case, restored afterwards.
class EnvironmentScope {
public:
    // A null value unsets the variable, while an empty but non-null one would set it to an empty
    // text. Give each name once: restoring runs in list order, so a repeated name would end with
    // the value set by its first entry.
    explicit EnvironmentScope(std::initializer_list<std::pair<const char *, QByteArray>> values) {
        for (const auto &[name, value] : values) {
            // The old state is saved before the change. What qgetenv returns is empty for an unset
            // and for an empty variable alike, so wasSet tells them apart on restoring.
            m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }
    ~EnvironmentScope() {
        for (const Saved &s : m_saved) {
            if (s.wasSet)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }

private:
    struct Saved {
        // Just the pointer is kept, so the name must outlive the scope; the callers here pass
        // literals.
        const char *name;
        QByteArray value;
        bool wasSet;
    };
    QList<Saved> m_saved;
};

TEST(PerUserFolder, FollowsTheEnvironmentThenTheUserDirsFileThenHome) {
    QTemporaryDir home;
    const QString h = home.path();
    ASSERT_TRUE(QDir().mkpath(h + QStringLiteral("/.config")));
    ASSERT_TRUE(QDir().mkpath(h + QStringLiteral("/other-config")));
    {
        // Runs before a user-dirs.dirs is written, so neither the variable nor a file names a
        // music folder and the result falls back to the home folder itself. HOME points to the
        // temporary folder to keep the real user's settings out.
        EnvironmentScope env{{"HOME", h.toUtf8()}, {"XDG_MUSIC_DIR", QByteArray()}, {"XDG_CONFIG_HOME", QByteArray()}};
        EXPECT_EQ(PerUserRecordingsFolder(), h + QStringLiteral("/Sentrel")) << "no Music folder named anywhere";
    }
    ASSERT_TRUE(writeText(h + QStringLiteral("/.config/user-dirs.dirs"), "XDG_MUSIC_DIR=\"$HOME/Musik\"\n"));
    ASSERT_TRUE(writeText(h + QStringLiteral("/other-config/user-dirs.dirs"), "XDG_MUSIC_DIR=\"$HOME/Tunes\"\n"));
    {
        EnvironmentScope env{{"HOME", h.toUtf8()}, {"XDG_MUSIC_DIR", QByteArray()}, {"XDG_CONFIG_HOME", QByteArray()}};
        EXPECT_EQ(PerUserRecordingsFolder(), h + QStringLiteral("/Musik/Sentrel"));
    }
    {
        // Both files exist by now and name different folders, so Tunes in the result shows that
        // XDG_CONFIG_HOME replaced .config.
        EnvironmentScope env{{"HOME", h.toUtf8()},
                             {"XDG_MUSIC_DIR", QByteArray()},
                             {"XDG_CONFIG_HOME", (h + QStringLiteral("/other-config")).toUtf8()}};
        EXPECT_EQ(PerUserRecordingsFolder(), h + QStringLiteral("/Tunes/Sentrel"));
    }
    {
        // The .config file still names Musik at this point. The variable's trailing slash must not
        // lead to a double slash in the result.
        EnvironmentScope env{{"HOME", h.toUtf8()}, {"XDG_MUSIC_DIR", "/srv/audio/"}, {"XDG_CONFIG_HOME", QByteArray()}};
        EXPECT_EQ(PerUserRecordingsFolder(), QStringLiteral("/srv/audio/Sentrel")) << "the variable wins";
    }
}

// An installed data folder with the default lists.
struct ListsFixture : ::testing::Test {
    QTemporaryDir tmp;
    QString data, folder;
    // Creates the data folder but leaves the recordings folder missing, so that a test can see it
    // being created. A failed assertion here makes googletest skip the test body.
    void SetUp() override {
        data = tmp.filePath(QStringLiteral("share/sentrel"));
        folder = tmp.filePath(QStringLiteral("home/Music/Sentrel"));
        ASSERT_TRUE(QDir().mkpath(data));
        ASSERT_TRUE(writeText(data + QStringLiteral("/prefix.txt"), "G,England\n"));
        ASSERT_TRUE(writeText(data + QStringLiteral("/mylist.txt"), "; my own prefixes\n"));
        // Installed files are read-only to the user; the copies must be editable.
        QFile::setPermissions(data + QStringLiteral("/prefix.txt"), QFile::ReadOwner | QFile::ReadGroup);
    }
};

TEST_F(ListsFixture, FirstStartCreatesTheFolderAndCopiesTheLists) {
    // The first source does not exist, so the search must go on to the second.
    const RecordingsFolderResult r = PrepareRecordingsFolder(folder, {tmp.filePath(QStringLiteral("nothing")), data});
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(r.copied, (QStringList{QStringLiteral("prefix.txt"), QStringLiteral("mylist.txt")}));
    EXPECT_EQ(readText(folder + QStringLiteral("/prefix.txt")), "G,England\n");
    EXPECT_EQ(readText(folder + QStringLiteral("/mylist.txt")), "; my own prefixes\n");
    // A plain QFile::copy takes over the source's permissions, and the source was made read-only,
    // so this fails unless write permission is added to the copy.
    EXPECT_TRUE(QFile::permissions(folder + QStringLiteral("/prefix.txt")) & QFile::WriteOwner);
    // Nothing of the write check is left behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(ListsFixture, AListTheUserHasIsNeverReplaced) {
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(writeText(folder + QStringLiteral("/prefix.txt"), "G,edited by me\n"));
    // A link to a list elsewhere, even a broken one, is the user's choice too.
    ASSERT_TRUE(QFile::link(tmp.filePath(QStringLiteral("gone.txt")), folder + QStringLiteral("/mylist.txt")));
    // Two starts in a row: the first must not leave behind a state in which the second would copy.
    for (int start = 0; start < 2; ++start) {
        const RecordingsFolderResult r = PrepareRecordingsFolder(folder, {data});
        EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
        EXPECT_TRUE(r.copied.isEmpty());
    }
    EXPECT_EQ(readText(folder + QStringLiteral("/prefix.txt")), "G,edited by me\n");
    // QFile::exists follows links and reports false for a broken one, so a check with it alone
    // would take this list for missing.
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/mylist.txt")).isSymLink());
}

TEST_F(ListsFixture, NoDefaultListsInstalledIsNoError) {
    const RecordingsFolderResult r = PrepareRecordingsFolder(folder, {tmp.filePath(QStringLiteral("nothing"))});
    EXPECT_TRUE(r.error.isEmpty());
    EXPECT_TRUE(r.copied.isEmpty());
    // The folder is created even when there is nothing to copy into it.
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

struct BadFolderCase {
    const char *name;
    const char *folder;  // "@" stands for the temporary folder
    const char *errorHas;
};

void PrintTo(const BadFolderCase &c, std::ostream *os) { *os << c.name; }

class BadFolderTest : public ::testing::TestWithParam<BadFolderCase> {};

// sysfs refuses new files even to root, so these hold for every user.
TEST_P(BadFolderTest, ErrorNamesTheFolderAndTheReason) {
    const BadFolderCase &c = GetParam();
    QTemporaryDir tmp;
    ASSERT_TRUE(writeText(tmp.filePath(QStringLiteral("Music")), "a file, not a folder"));
    // Replaced before the call, so the message is compared with the real path and not with the
    // placeholder.
    const QString folder = QString::fromUtf8(c.folder).replace(QLatin1Char('@'), tmp.path());
    const RecordingsFolderResult r = PrepareRecordingsFolder(folder, {});
    EXPECT_TRUE(r.error.contains(folder)) << r.error.toStdString();
    EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.errorHas))) << r.error.toStdString();
}

// /sys already exists, so its row gets past the creation step and fails at the write check. The
// /sys/Sentrel row stops after the colon and leaves the system's reason open.
INSTANTIATE_TEST_SUITE_P(
    Folders, BadFolderTest,
    ::testing::Values(
        BadFolderCase{"FileInTheWay", "@/Music/Sentrel", "cannot be created: Not a directory"},
        BadFolderCase{"ParentRefusesFolders", "/sys/Sentrel", "cannot be created: "},
        BadFolderCase{"FolderRefusesFiles", "/sys", "cannot be written in the folder /sys: Permission denied"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CurrentFolder, WritableOrNamedWithTheReason) {
    QTemporaryDir tmp;
    EXPECT_EQ(CheckFolderWritable(tmp.path()), QString());
    // Hidden entries count too, so a trial file left by the check would show.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 0);
    EXPECT_EQ(CheckFolderWritable(QStringLiteral("/sys")),
              QStringLiteral("Recordings cannot be written in the folder /sys: Permission denied."));
    // Never created: the check must report a missing folder, not make one.
    const QString gone = tmp.filePath(QStringLiteral("gone"));
    EXPECT_EQ(CheckFolderWritable(gone),
              QStringLiteral("Recordings cannot be written in the folder %1: No such file or directory.").arg(gone));
}

TEST(DefaultLists, BesideTheProgramFirst) {
    const QStringList folders = DefaultListFolders(QStringLiteral("/opt/sentrel/bin"));
    ASSERT_FALSE(folders.isEmpty());
    // The share folder is looked for next to bin, so a program installed under another prefix
    // finds its own lists before those in /usr/share.
    EXPECT_EQ(folders.first(), QStringLiteral("/opt/sentrel/share/sentrel"));
    EXPECT_TRUE(folders.contains(QStringLiteral("/usr/share/sentrel")));
}

}  // namespace
