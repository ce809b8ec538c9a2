// SPDX-License-Identifier: GPL-3.0-or-later
// The installed recorder started as its desktop entry starts it and as a terminal starts
// it, recording from start-up through the private sound server: where the recording
// lands, what is copied there, and how the server lists the recorder's stream.
#include "InstallFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

struct StartCase {
    const char *name;
    bool desktop;         // started with --desktop, as the desktop entry does
    const char *music;    // XDG_MUSIC_DIR; "" for unset; "@" is the home folder
    const char *userDirs; // ~/.config/user-dirs.dirs; "" for none
    const char *lands;    // folder of the recording, under the home folder
};

void PrintTo(const StartCase &c, std::ostream *os) { *os << c.name; }

class DesktopStartTest : public InstallFixture, public ::testing::WithParamInterface<StartCase> {};

// The block of `pactl list source-outputs` that belongs to process `pid`.
QString streamOf(const QString &listing, qint64 pid) {
    const QStringList blocks = listing.split(QRegularExpression(QStringLiteral("\n(?=Source Output #)")));
    for (const QString &block : blocks)
        if (block.contains(QStringLiteral("application.process.id = \"%1\"").arg(pid)))
            return block;
    return {};
}

TEST_P(DesktopStartTest, RecordingLandsInItsFolderUnderTheProgramsName) {
    const StartCase &c = GetParam();
    const QString home = tmp.filePath(QStringLiteral("home"));
    const QString work = home + QStringLiteral("/work");
    ASSERT_TRUE(QDir().mkpath(work));
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/.config")));
    if (*c.userDirs) {
        QFile dirs(home + QStringLiteral("/.config/user-dirs.dirs"));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write(c.userDirs);
    }
    const QString settings = tmp.filePath(QStringLiteral("settings.ini"));
    {
        QFile f(settings);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Software\\Sentrel]\nROS=1\n");  // record on start-up
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home);
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    env.remove(QStringLiteral("PULSE_PROP"));
    env.remove(QStringLiteral("PULSE_PROP_OVERRIDE"));
    if (*c.music)
        env.insert(QStringLiteral("XDG_MUSIC_DIR"), QString::fromUtf8(c.music).replace(QLatin1Char('@'), home));
    else
        env.remove(QStringLiteral("XDG_MUSIC_DIR"));
    env.insert(QStringLiteral("SENTREL_SETTINGS"), settings);

    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(work);
    p.start(prefix + QStringLiteral("/bin/sentrel"), c.desktop ? QStringList{QStringLiteral("--desktop")} : QStringList{});
    ASSERT_TRUE(p.waitForStarted(10000));

    const QString lands = home + QLatin1Char('/') + QString::fromUtf8(c.lands);
    QStringList recordings;
    const bool recorded = programrun::waitUntil(
        [&] {
            recordings = QDir(lands).entryList({QStringLiteral("*.wav")}, QDir::Files);
            return !recordings.isEmpty();
        },
        30000);
    QString listing;
    if (recorded) {
        // The stream is there while the recording runs.
        programrun::waitUntil(
            [&] {
                const programrun::Result r = programrun::run(
                    QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("source-outputs")}, env);
                listing = streamOf(r.out, p.processId());
                return !listing.isEmpty();
            },
            10000);
    }
    p.terminate();
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(5000);
    }
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    ASSERT_TRUE(recorded) << "no recording in " << lands.toStdString() << "; standard error: " << err.toStdString();
    EXPECT_EQ(recordings.size(), 1);
    if (lands != work) {
        EXPECT_TRUE(QDir(work).entryList({QStringLiteral("*.wav")}).isEmpty()) << "also in the current folder";
    }

    // The default lists come with the per-user folder, and only with it.
    for (const char *list : {"prefix.txt", "mylist.txt"}) {
        if (!QFileInfo::exists(source(QStringLiteral("data/") + QLatin1String(list))))
            continue;
        EXPECT_EQ(QFileInfo::exists(lands + QLatin1Char('/') + QLatin1String(list)), c.desktop) << list;
    }

    ASSERT_FALSE(listing.isEmpty()) << "no stream of the recorder at the sound server";
    for (const char *property : {"application.name = \"Sentrel\"", "media.role = \"production\"",
                                 "application.icon_name = \"org.example.sentrel.Sentrel\"",
                                 "application.id = \"org.example.sentrel.Sentrel\""})
        EXPECT_TRUE(listing.contains(QString::fromUtf8(property))) << property << "\n" << listing.toStdString();
    EXPECT_FALSE(listing.contains(QStringLiteral("QtPulseAudio"))) << listing.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Starts, DesktopStartTest,
    ::testing::Values(StartCase{"DesktopEntryWithMusicFolder", true, "", "XDG_MUSIC_DIR=\"$HOME/Musik\"\n", "Musik/Sentrel"},
                      StartCase{"DesktopEntryMusicFromEnvironment", true, "@/Audio", "", "Audio/Sentrel"},
                      StartCase{"DesktopEntryWithoutMusicFolder", true, "", "", "Sentrel"},
                      StartCase{"Terminal", false, "@/Audio", "XDG_MUSIC_DIR=\"$HOME/Musik\"\n", "work"}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
