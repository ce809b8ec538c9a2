// SPDX-License-Identifier: GPL-3.0-or-later
// What `cmake --install` puts on a system and the Debian package made from the same rules:
// the list of files, the desktop files checked by the desktop's own validators, the manual
// page through man, and the installed program run from the prefix.
#include "InstallFixture.h"

#include <QFile>
#include <QFileInfo>

namespace {

// An installation is compared with a list built here from the source tree, its files are passed to
// outside checkers, and its programs are run. Tests built on InstallFixture get a new installation
// in a temporary prefix before each body, so they share no files and can run in any order. The
// package tests work differently: one cpack run serves the whole suite, and its result is kept in
// static members that SetUp checks before a body runs. The file names of the desktop entry,
// metainfo and icons all derive from this one id, so it must match the installed names exactly.
const QString kId = QStringLiteral("org.example.sentrel.Sentrel");

// The files of an installation, less the help pages (checked against docs/help).
QStringList expectedFiles(const InstallFixture &f) {
    // The list is compared for equality, so a new install rule needs its file added here, or the
    // test fails on the extra name.
    QStringList files{QStringLiteral("bin/sentrel"),
                      QStringLiteral("share/applications/") + kId + QStringLiteral(".desktop"),
                      QStringLiteral("share/metainfo/") + kId + QStringLiteral(".metainfo.xml"),
                      QStringLiteral("share/icons/hicolor/scalable/apps/") + kId + QStringLiteral(".svg"),
                      QStringLiteral("share/man/man1/sentrel.1.gz"),
                      QStringLiteral("share/doc/sentrel/copyright"),
                      QStringLiteral("share/doc/sentrel/changelog.gz")};
    // Both %1 marks take the same number: 48 gives share/icons/hicolor/48x48/apps/ followed by the
    // id and .png.
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        files.append(QStringLiteral("share/icons/hicolor/%1x%1/apps/").arg(size) + kId + QStringLiteral(".png"));
    // This program's files are expected only when its folder is in the source tree, so a tree
    // without it still has a matching list.
    if (QFileInfo::exists(f.source(QStringLiteral("src/uninstall/CMakeLists.txt"))))
        files << QStringLiteral("bin/sentrel-uninstall")
              << QStringLiteral("share/man/man1/sentrel-uninstall.1.gz");
    if (QFileInfo::exists(f.source(QStringLiteral("src/vox/CMakeLists.txt"))))
        files << QStringLiteral("bin/sentrel-vox")
              << QStringLiteral("lib/sentrel/modules/sentrel-vox-codecs.so")
              << QStringLiteral("lib/sentrel/modules/sentrel-vox-capture.so")
              << QStringLiteral("lib/systemd/user/sentrel-vox@.service")
              << QStringLiteral("share/man/man1/sentrel-vox.1.gz");
    // These lists are expected under share/sentrel only if the source tree has them in data/.
    for (const char *list : {"prefix.txt", "mylist.txt"})
        if (QFileInfo::exists(f.source(QStringLiteral("data/") + QLatin1String(list))))
            files.append(QStringLiteral("share/sentrel/") + QLatin1String(list));
    // filesUnder sorts in the same way, so the comparison depends on the names and not on the
    // order in which they were added above.
    files.sort();
    return files;
}

using InstallTest = InstallFixture;

TEST_F(InstallTest, InstallsEveryPieceUnderItsName) {
    // Help pages are moved into a list of their own and compared with docs/help, so adding a page
    // there needs no change in expectedFiles. Cutting off the common folder leaves names relative
    // to the help root, for example share/sentrel/help/a/b.html becomes a/b.html, and keeps the
    // sorted order that the comparison relies on.
    QStringList installed = filesUnder(prefix);
    QStringList help;
    for (const QString &file : installed)
        if (file.startsWith(QStringLiteral("share/sentrel/help/")))
            help.append(file.mid(int(qstrlen("share/sentrel/help/"))));
    // This must follow the loop above, which still reads the help entries from the full list.
    installed.removeIf([](const QString &file) { return file.startsWith(QStringLiteral("share/sentrel/help/")); });
    EXPECT_EQ(installed, expectedFiles(*this));
    EXPECT_EQ(help, filesUnder(source(QStringLiteral("docs/help"))));
    // The list comparison sees only names, so the execute permission is checked separately.
    EXPECT_TRUE(QFileInfo(prefix + QStringLiteral("/bin/sentrel")).isExecutable());
}

struct CheckCase {
    const char *name;
    const char *program;
    // The prefix is known only once SetUp has run, after the cases are created, so the arguments
    // carry a mark that the test body replaces.
    QStringList args;  // "@" is the prefix
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CheckCase; failures then show the case name instead of raw bytes.
void PrintTo(const CheckCase &c, std::ostream *os) { *os << c.name; }

class DesktopFilesTest : public InstallFixture, public ::testing::WithParamInterface<CheckCase> {};

// Each validator passes the installed file without errors or warnings.
TEST_P(DesktopFilesTest, ValidatorAccepts) {
    const CheckCase &c = GetParam();
    QStringList args;
    // The replacement works on a copy because the parameter is const. Every @ in an argument is
    // replaced, so an argument can't contain a literal one.
    for (const QString &a : c.args)
        args.append(QString(a).replace(QLatin1Char('@'), prefix));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With cat as the pager, man writes the page straight out and doesn't wait for a key.
    env.insert(QStringLiteral("MANPAGER"), QStringLiteral("cat"));
    env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    const programrun::Result r = programrun::run(QString::fromUtf8(c.program), args, env);
    // Checked first, so that a missing tool is reported as such and not as a bad exit code.
    ASSERT_TRUE(r.started) << c.program << " is not installed";
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    // A tool may exit with 0 and still print warnings, so both output streams are searched as
    // well. The search is case-sensitive and matches anywhere in the text.
    EXPECT_FALSE(r.out.contains(QStringLiteral("W:")) || r.out.contains(QStringLiteral("E:")))
        << r.out.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("warning")) || r.err.contains(QStringLiteral("error")))
        << r.err.toStdString();
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores. The --no-net option keeps appstreamcli off the network, and -l makes man
// read the given file instead of searching the manual path.
INSTANTIATE_TEST_SUITE_P(
    Validators, DesktopFilesTest,
    ::testing::Values(
        CheckCase{"DesktopEntry", "desktop-file-validate", {"@/share/applications/" + kId + ".desktop"}},
        CheckCase{"Metainfo",
                  "appstreamcli",
                  {"validate", "--no-net", "@/share/metainfo/" + kId + ".metainfo.xml"}},
        CheckCase{"ManualPage", "man", {"--warnings", "-l", "@/share/man/man1/sentrel.1.gz"}},
        CheckCase{"VoxManualPage", "man", {"--warnings", "-l", "@/share/man/man1/sentrel-vox.1.gz"}},
        CheckCase{
            "UninstallManualPage", "man", {"--warnings", "-l", "@/share/man/man1/sentrel-uninstall.1.gz"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(InstallTest, DesktopEntryStartsTheInstalledProgramInItsFolderMode) {
    QFile entry(prefix + QStringLiteral("/share/applications/") + kId + QStringLiteral(".desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    // The line breaks on both sides make this match a whole line, so a further argument after
    // --desktop would fail the test.
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=sentrel --desktop\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nIcon=") + kId + QLatin1Char('\n')));
}

// Each page names every option of its program (as the program's --help does).
TEST_F(InstallTest, ManualPagesTellTheOptionsAndWhereRecordingsGo) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MANPAGER"), QStringLiteral("cat"));
    // Wide lines keep man from breaking a phrase such as "current folder" across two lines, where
    // the plain text search would miss it.
    env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("200"));
    const QList<std::pair<const char *, QStringList>> pages{
        {"sentrel",
         {"--desktop", "--help", "--version", "--convert", "--format", "--format list",
          "$XDG_MUSIC_DIR/Sentrel", "~/Sentrel", "current folder"}},
        {"sentrel-uninstall",
         {"--help", "--version", "SENTREL_SETTINGS", "~/.config/Sentrel/Sentrel.ini", "EXIT STATUS"}},
    };
    for (const auto &[page, texts] : pages) {
        const programrun::Result r =
            programrun::run(QStringLiteral("man"),
                            {QStringLiteral("-l"),
                             prefix + QStringLiteral("/share/man/man1/%1.1.gz").arg(QLatin1String(page))},
                            env);
        // A page that can't be shown ends the test here, while a missing text below is only
        // recorded and the search goes on.
        ASSERT_EQ(r.exitCode, 0) << page << r.err.toStdString();
        for (const QString &text : texts)
            EXPECT_TRUE(r.out.contains(text)) << page << ": " << text.toStdString();
    }
}

TEST_F(InstallTest, InstalledProgramRunsFromThePrefix) {
    const programrun::Result r = programrun::run(prefix + QStringLiteral("/bin/sentrel"), {QStringLiteral("--version")},
                                                 programrun::withoutDisplay());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The whole output is compared, including the line end, so a change of version must be made
    // here and in the sentrel-vox check below.
    EXPECT_EQ(r.out, QStringLiteral("Sentrel 2.0\n"));
    const programrun::Result vox = programrun::run(prefix + QStringLiteral("/bin/sentrel-vox"),
                                                   {QStringLiteral("--version")}, programrun::withoutDisplay());
    EXPECT_EQ(vox.exitCode, 0) << vox.err.toStdString();
    EXPECT_EQ(vox.out, QStringLiteral("sentrel-vox 2.0\n"));
    // The installed sentrel-vox finds its codec module under the prefix.
    const programrun::Result formats =
        programrun::run(prefix + QStringLiteral("/bin/sentrel-vox"),
                        {QStringLiteral("--format"), QStringLiteral("list")}, programrun::withoutDisplay());
    EXPECT_EQ(formats.exitCode, 0) << formats.err.toStdString();
    EXPECT_TRUE(formats.out.contains(QStringLiteral("ima,8000,mono"))) << formats.out.toStdString();
}

// The package of `cpack -G DEB`, made once from this build for the tests below.
class DebianPackage : public ::testing::Test {
protected:
    // GoogleTest calls this once before the first test of the suite. A failure isn't asserted
    // here: it leaves deb empty and the output in packOutput for SetUp to report.
    static void SetUpTestSuite() {
        out = new QTemporaryDir;
        const QString build = qEnvironmentVariable("SENTREL_BINARY_DIR");
        const programrun::Result r =
            programrun::run(QStringLiteral(SENTREL_CPACK),
                            {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                             build + QStringLiteral("/CPackConfig.cmake"), QStringLiteral("-B"), out->path()},
                            QProcessEnvironment::systemEnvironment(), build, 300000);
        packOutput = r.out + r.err;
        const QStringList debs = QDir(out->path()).entryList({QStringLiteral("*.deb")});
        // Exactly one package must come out. With none or two, deb stays empty and the tests of
        // this suite stop in SetUp.
        if (r.exitCode == 0 && debs.size() == 1)
            deb = out->filePath(debs.first());
    }
    // Deleting the QTemporaryDir also removes the package from disk, so deb names a real file only
    // while the suite runs.
    static void TearDownTestSuite() {
        delete out;
        out = nullptr;
    }
    // A failed assertion here keeps the test body from running, so the bodies can rely on deb
    // naming a package.
    void SetUp() override { ASSERT_FALSE(deb.isEmpty()) << packOutput.toStdString(); }

    // Static because GoogleTest creates a new fixture object for each test, while the package has
    // to outlive them.
    static inline QTemporaryDir *out = nullptr;
    static inline QString deb, packOutput;
};

// The same files under /usr, and the libraries and run-time pieces it depends on.
TEST_F(DebianPackage, HoldsTheInstalledFilesAndNamesItsDependencies) {
    programrun::Result r = programrun::run(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), deb},
                                           QProcessEnvironment::systemEnvironment());
    ASSERT_EQ(r.exitCode, 0);
    // Unlike the exact comparison for the prefix, this looks for chosen files only, so further
    // files in the package don't fail it.
    for (const QString &file :
         {QStringLiteral("./usr/bin/sentrel"),
          QStringLiteral("./usr/share/applications/") + kId + QStringLiteral(".desktop"),
          QStringLiteral("./usr/share/metainfo/") + kId + QStringLiteral(".metainfo.xml"),
          QStringLiteral("./usr/share/icons/hicolor/scalable/apps/") + kId + QStringLiteral(".svg"),
          QStringLiteral("./usr/share/icons/hicolor/48x48/apps/") + kId + QStringLiteral(".png"),
          QStringLiteral("./usr/share/man/man1/sentrel.1.gz"),
          QStringLiteral("./usr/share/doc/sentrel/copyright"),
          QStringLiteral("./usr/share/doc/sentrel/changelog.gz"), QStringLiteral("./usr/bin/sentrel-vox"),
          QStringLiteral("./usr/lib/sentrel/modules/sentrel-vox-codecs.so"),
          QStringLiteral("./usr/share/man/man1/sentrel-vox.1.gz"),
          QStringLiteral("./usr/lib/sentrel/modules/sentrel-vox-capture.so"),
          QStringLiteral("./usr/lib/systemd/user/sentrel-vox@.service")})
        EXPECT_TRUE(r.out.contains(file)) << file.toStdString();

    r = programrun::run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb, QStringLiteral("Depends")},
                        QProcessEnvironment::systemEnvironment());
    ASSERT_EQ(r.exitCode, 0);
    // The names are matched as parts of the Depends field, so libavcodec also fits a package name
    // that continues with a library version number.
    for (const char *dep :
         {"libqt6widgets6", "libpulse0", "libavcodec", "libavformat", "qt6-qpa-plugins", "fonts-liberation2"})
        EXPECT_TRUE(r.out.contains(QString::fromUtf8(dep))) << dep << " not in " << r.out.toStdString();
}

// Debian's package checker, at its most demanding, finds no error and no warning, and none of
// its hardening notes (the optimised builds are hardened).
TEST_F(DebianPackage, LintianAcceptsIt) {
    // A display limit of 0 makes lintian print every occurrence of a tag, so the complaints
    // gathered below are complete.
    const programrun::Result r =
        programrun::run(QStringLiteral("lintian"),
                        {QStringLiteral("--pedantic"), QStringLiteral("--info"),
                         QStringLiteral("--tag-display-limit"), QStringLiteral("0"), deb},
                        QProcessEnvironment::systemEnvironment(), {}, 300000);
    ASSERT_TRUE(r.started) << "lintian is not installed";
    // A run cut short could have printed no complaint yet and would look like a pass.
    ASSERT_TRUE(r.finished);
    QStringList complaints;
    // Errors and warnings are known by the letter that starts the line. Hardening notes can come
    // at a lower level with another letter, so they are found by their tag; other notes, such as
    // pedantic ones starting with P, are passed over.
    for (const QString &line : r.out.split(u'\n'))
        if (line.startsWith(QStringLiteral("E: ")) || line.startsWith(QStringLiteral("W: "))
            || line.contains(QStringLiteral(" hardening-")))
            complaints.append(line);
    EXPECT_TRUE(complaints.isEmpty()) << complaints.join(u'\n').toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
}

}  // namespace
