// SPDX-License-Identifier: GPL-3.0-or-later
// The command line as the program reads it before it opens any window.
#include "shell/CommandLine.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

// One command line and what parsing it must yield. The texts are read from the returned object, so
// the test has no stream to capture.
struct LineCase {
    const char *name;
    QStringList args;  // after the program's name
    CommandLine::Action action;
    int exitCode;
    // Stays false when the action is Exit, even with --desktop on the line, as HelpWinsOverTheRest
    // shows.
    bool desktop;
    const char *outputHas;  // part of standard output, "" for none
    const char *errorHas;   // part of standard error, "" for none
};

void PrintTo(const LineCase &c, std::ostream *os) { *os << c.name; }

class CommandLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLineTest, DecidesRunOrExit) {
    const LineCase &c = GetParam();
    // The program's path goes in as the first entry, as in QCoreApplication::arguments(), so a
    // row's own arguments start at index 1.
    const CommandLine line = ParseCommandLine(QStringList{QStringLiteral("/usr/bin/sentrel")} + c.args);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.exitCode, c.exitCode);
    EXPECT_EQ(line.desktopStart, c.desktop);
    // An empty expectation is a check too: the text must then be empty, so an error line cannot
    // also print help.
    if (*c.outputHas)
        EXPECT_TRUE(line.output.contains(QString::fromUtf8(c.outputHas))) << line.output.toStdString();
    else
        EXPECT_TRUE(line.output.isEmpty()) << line.output.toStdString();
    if (*c.errorHas)
        EXPECT_TRUE(line.error.contains(QString::fromUtf8(c.errorHas))) << line.error.toStdString();
    else
        EXPECT_TRUE(line.error.isEmpty()) << line.error.toStdString();
}

using A = CommandLine::Action;
// An unknown option beats --help, and --help beats --desktop. Help and version exit with 0 and
// fill the output; bad lines exit with 2 and fill the error text. -platform can take its value
// from the next argument, so alone at the end it is an error. The function at the end puts the
// row's name into the test's name, so names must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineTest,
    ::testing::Values(
        LineCase{"Nothing", {}, A::Run, 0, false, "", ""},
        LineCase{"Desktop", {"--desktop"}, A::Run, 0, true, "", ""},
        // The toolkit's own options stay for QApplication, in each of their spellings.
        LineCase{"ToolkitOptions", {"-platform", "offscreen", "-style=fusion", "--reverse", "--desktop"}, A::Run, 0,
                 true, "", ""},
        LineCase{"Help", {"--help"}, A::Exit, 0, false, "Usage: sentrel [options]", ""},
        LineCase{"HelpNamesTheFolderOption", {"-h"}, A::Exit, 0, false, "--desktop", ""},
        LineCase{"HelpSaysWhereRecordingsGo", {"--help"}, A::Exit, 0, false, "$XDG_MUSIC_DIR/Sentrel", ""},
        LineCase{"HelpWinsOverTheRest", {"--desktop", "--help"}, A::Exit, 0, false, "Usage:", ""},
        LineCase{"Version", {"--version"}, A::Exit, 0, false, "Sentrel 2.0\n", ""},
        LineCase{"ShortVersion", {"-v"}, A::Exit, 0, false, "Sentrel 2.0\n", ""},
        LineCase{"UnknownOption", {"--record-now"}, A::Exit, 2, false, "", "Unknown option 'record-now'"},
        LineCase{"UnknownOptionPointsToHelp", {"--bogus"}, A::Exit, 2, false, "", "Try 'sentrel --help'"},
        LineCase{"UnknownShortOption", {"-q"}, A::Exit, 2, false, "", "Unknown option 'q'"},
        LineCase{"UnknownWinsOverHelp", {"--help", "--bogus"}, A::Exit, 2, false, "", "Unknown option 'bogus'"},
        LineCase{"ToolkitOptionWithoutValue", {"-platform"}, A::Exit, 2, false, "", "Missing value after"},
        LineCase{"StrayArgument", {"recording.wav"}, A::Exit, 2, false, "", "unexpected argument 'recording.wav'"},
        LineCase{"ValueForAFlag", {"--desktop=yes"}, A::Exit, 2, false, "", "Unexpected value after"}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
