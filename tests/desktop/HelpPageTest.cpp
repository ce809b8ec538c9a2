// SPDX-License-Identifier: GPL-3.0-or-later
// The help page as shipped: every picture and every link inside the page resolves, and it
// has the sections the program's messages send users to.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

QString helpDir() { return qEnvironmentVariable("SENTREL_SOURCE_DIR") + QStringLiteral("/docs/help"); }

QString helpText() {
    QFile f(helpDir() + QStringLiteral("/Sentrel.html"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

TEST(HelpPage, PicturesAndLinksInsideThePageResolve) {
    const QString html = helpText();
    ASSERT_FALSE(html.isEmpty());
    QSet<QString> ids;
    for (const auto &m : QRegularExpression(QStringLiteral("\\bid=\"([^\"]+)\"")).globalMatch(html))
        ids.insert(m.captured(1));
    int links = 0;
    for (const auto &m : QRegularExpression(QStringLiteral("href=\"#([^\"]+)\"")).globalMatch(html)) {
        ++links;
        EXPECT_TRUE(ids.contains(m.captured(1))) << m.captured(1).toStdString();
    }
    EXPECT_GT(links, 0);
    int pictures = 0;
    for (const auto &m : QRegularExpression(QStringLiteral("<img[^>]*src=\"([^\"]+)\"")).globalMatch(html)) {
        ++pictures;
        EXPECT_TRUE(QFileInfo(QDir(helpDir()).filePath(m.captured(1))).isFile()) << m.captured(1).toStdString();
    }
    EXPECT_GT(pictures, 0);
    // Nothing outside the help folder: it is installed on its own.
    EXPECT_FALSE(html.contains(QStringLiteral("src=\"../"))) << "a picture outside the help folder";
}

TEST(HelpPage, HasTheSectionsUsersAreSentTo) {
    const QString html = helpText();
    for (const char *id : {"getting-started", "log", "programmed", "formats", "prefix", "files", "troubleshooting"})
        EXPECT_TRUE(html.contains(QStringLiteral("id=\"%1\"").arg(QLatin1String(id)))) << id;
}

// Example recording names have the form the recorder gives them: date, then hours, minutes
// and seconds ("15Dec2026-213012.wav").
TEST(HelpPage, ExampleNamesAreNamesTheRecorderGives) {
    const QString html = helpText();
    int examples = 0;
    for (const auto &m :
         QRegularExpression(QStringLiteral("\\b\\d{2}[A-Z][a-z]{2}\\d{4}-[0-9-]*\\.wav")).globalMatch(html)) {
        ++examples;
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{2}[A-Z][a-z]{2}\\d{4}-\\d{6}(-\\d+)?\\.wav$"))
                        .match(m.captured(0))
                        .hasMatch())
            << m.captured(0).toStdString();
    }
    EXPECT_GT(examples, 0);
}

// The conversion is described as it runs: in a window with a progress bar, not in the
// background.
TEST(HelpPage, TheConversionIsDescribedAsItRuns) {
    const QString html = helpText();
    const qsizetype at = html.indexOf(QStringLiteral("<b>convert</b>"));
    ASSERT_GE(at, 0);
    const QString paragraph = html.mid(at, html.indexOf(QStringLiteral("</p>"), at) - at);
    EXPECT_TRUE(paragraph.contains(QStringLiteral("progress bar"))) << paragraph.toStdString();
    EXPECT_FALSE(paragraph.contains(QStringLiteral("background"))) << paragraph.toStdString();
}

}  // namespace
