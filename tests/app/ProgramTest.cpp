// SPDX-License-Identifier: GPL-3.0-or-later
// The recorder program itself, started as a user starts it: the command line without a
// display, and the recordings folder problems it reports on the terminal.
#include "support/ProgramRun.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// Starts the recorder as a child process and judges it by exit code, standard output and standard
// error. The command line cases run to their end through programrun::run. The folder cases drive a
// QProcess themselves, because that program stays open: they gather standard error until the
// wanted sentence turns up or 20 seconds pass, then kill it. The path is built from
// SENTREL_BINARY_DIR, which is read at run time and must be set in the test's environment.
QString recorder() { return qEnvironmentVariable("SENTREL_BINARY_DIR") + QStringLiteral("/bin/Sentrel"); }

struct CliCase {
    const char *name;
    QStringList args;
    int exitCode;
    const char *outHas;
    const char *errHas;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in messages instead of
// the raw bytes of the struct.
void PrintTo(const CliCase &c, std::ostream *os) { *os << c.name; }

class CommandLineProgramTest : public ::testing::TestWithParam<CliCase> {};

// With no display at all: a program that opened its window would abort instead.
TEST_P(CommandLineProgramTest, AnswersWithoutADisplay) {
    const CliCase &c = GetParam();
    const programrun::Result r = programrun::run(recorder(), c.args, programrun::withoutDisplay());
    ASSERT_TRUE(r.started);
    ASSERT_TRUE(r.finished) << "still running: " << r.err.toStdString();
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QString::fromUtf8(c.outHas))) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.errHas))) << r.err.toStdString();
    // The two streams exclude each other: an answer with exit code 0 leaves standard error empty,
    // while a refusal such as --bogus (2) must write nothing to standard output.
    if (c.exitCode == 0)
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    else
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineProgramTest,
    ::testing::Values(CliCase{"Help", {"--help"}, 0, "--desktop", ""},
                      CliCase{"Version", {"--version"}, 0, "Sentrel 2.0\n", ""},
                      CliCase{"UnknownOption", {"--bogus"}, 2, "", "Unknown option 'bogus'"},
                      CliCase{"StrayArgument", {"file.wav"}, 2, "", "unexpected argument 'file.wav'"}),
    [](const auto &info) { return std::string(info.param.name); });

struct FolderCase {
    const char *name;
    QStringList args;
    const char *music;    // XDG_MUSIC_DIR; "@" is a temporary folder
    const char *workDir;  // "@" is a temporary folder
    const char *errHas;   // "@" is that folder
};

void PrintTo(const FolderCase &c, std::ostream *os) { *os << c.name; }

class FolderProblemTest : public ::testing::TestWithParam<FolderCase> {};

// The problem is on standard error before any window; the program then shows it in a
// message box, which nobody answers here.
TEST_P(FolderProblemTest, NamesTheFolderAndTheReason) {
    const FolderCase &c = GetParam();
    QTemporaryDir tmp;
    {
        // A plain file where a folder is expected: "@/file" as the music folder makes creating
        // "Sentrel" below it fail with "Not a directory".
        QFile file(tmp.filePath(QStringLiteral("file")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Puts the temporary path in place of "@", so "@/file" becomes a path inside tmp, while "/sys"
    // has no "@" and passes unchanged.
    auto fill = [&](const char *s) { return QString::fromUtf8(s).replace(QLatin1Char('@'), tmp.path()); };
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), tmp.path());
    env.insert(QStringLiteral("XDG_MUSIC_DIR"), fill(c.music));
    env.insert(QStringLiteral("SENTREL_SETTINGS"), tmp.filePath(QStringLiteral("settings.ini")));
    // Names a socket that this test never creates, so that PulseAudio clients do not reach the
    // user's own sound server.
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + tmp.filePath(QStringLiteral("no-server")));

    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(fill(c.workDir));
    p.start(recorder(), c.args);
    ASSERT_TRUE(p.waitForStarted(10000));
    QByteArray err;
    const QString wanted = fill(c.errHas);
    const bool seen = programrun::waitUntil(
        [&] {
            // Paces the loop at up to 50 ms a round. The result is ignored because it tells of the
            // current read channel, standard output by default; standard error is collected either
            // way, and the search covers all of it, since a sentence may arrive in pieces.
            p.waitForReadyRead(50);
            err += p.readAllStandardError();
            return QString::fromLocal8Bit(err).contains(wanted);
        },
        20000);
    p.kill();
    p.waitForFinished(5000);
    EXPECT_TRUE(seen) << "standard error: " << err.toStdString();
}

// Linux's sysfs takes no new files or folders, even from root, so /sys serves as the unwritable
// place. With --desktop the music folder is tested, without it the working folder.
INSTANTIATE_TEST_SUITE_P(
    Folders, FolderProblemTest,
    ::testing::Values(
        FolderCase{"DesktopFolderBlockedByAFile", {"--desktop"}, "@/file", "@",
                   "The recordings folder @/file/Sentrel cannot be created: Not a directory."},
        FolderCase{"DesktopFolderCannotBeWritten", {"--desktop"}, "/sys", "@",
                   "/sys/Sentrel cannot be created: "},
        FolderCase{"TerminalFolderCannotBeWritten", {}, "@", "/sys",
                   "Recordings cannot be written in the folder /sys: Permission denied."}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
