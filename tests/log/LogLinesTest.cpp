// SPDX-License-Identifier: GPL-3.0-or-later
// The log window's lines held as bytes: read from a log they give exactly the lines the
// text reading gives, and any text appended comes back as it went in.
#include "log/LogCalls.h"
#include "log/LogLines.h"
#include "log/LogReading.h"

#include "platform/AppError.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QByteArray kHeader = "Date,       Time,      Start,     Finish,     Duration\r\n\r\n";

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray allHighBytes() {
    QByteArray b;
    for (int c = 0x80; c <= 0xFF; ++c)
        b.append(char(c));
    return b;
}

}  // namespace

TEST(LogWindowLines, HoldTheLinesThatTheTextReadingGives) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.log"));
    const QByteArray cases[] = {
        kHeader,
        kHeader + "d, t,  0:01.000,  0:02.000,   0:01.000\r\n",
        kHeader + "Activity: x\r\nd, t,  0:01.000,  ",  // a row still being written
        "Date,         Time,        Start,       Finish,      Duration\r\n\r\nActivity: y\r\n",
        kHeader + "a\rb\nc\r\n\n\r\r\n",                   // every line end, empty lines
        kHeader + "Activity: " + allHighBytes() + "\r\n",  // the whole upper half of the code page
        kHeader + "d, t,  0:01.000,  " + QByteArray(3 * kMaxLogLineBytes, 'x') + "\r\nafter\r\n",
        "H\n\n",
        "H\r\n",
    };
    for (const QByteArray &bytes : cases) {
        SCOPED_TRACE(bytes.left(120).toStdString());
        writeFile(path, bytes);
        QStringList expected;
        try {
            expected = LogWindowItems(path);
        } catch (const AppError &) {
            EXPECT_THROW(LogWindowLines(path), AppError);
            continue;
        }
        const LogLines lines = LogWindowLines(path);
        ASSERT_EQ(lines.size(), expected.size());
        for (qsizetype i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines.at(i), expected[i]) << "line " << i;
        EXPECT_EQ(lines.toStringList(), expected);
    }
}

TEST(LogWindowLines, AMissingLogIsAnError) {
    QTemporaryDir dir;
    EXPECT_THROW(LogWindowLines(dir.filePath(QStringLiteral("none.log"))), AppError);
}

// Text added by the window (a row read back, "No log associated with this file") and text
// the log's encoding cannot hold both come back unchanged, in order, among empty lines.
TEST(LogLines, AppendedTextComesBackAsItWent) {
    const QStringList texts = {
        QStringLiteral("20/11/2002, 14:05:33,  0:05.120,  0:09.300,   0:04.180"),
        QString(),
        QStringLiteral("Activity: caf\u00E9 \u20AC5 \u201Cquoted\u201D"),  // in the code page
        QStringLiteral("Activity: \u4E2D\u6587 \U0001F4FB"),               // outside it
        QString(),
        QStringLiteral("Activity: \u0081 kept as its own value"),
        QStringLiteral("No log associated with this file"),
    };
    LogLines one;
    for (const QString &t : texts)
        one.append(t);
    EXPECT_EQ(one.toStringList(), texts);
    EXPECT_EQ(LogLines::fromStrings(texts).toStringList(), texts);

    // Appending lines to lines keeps every line where it was, the ones held as text too.
    LogLines joined = LogLines::fromStrings(texts.mid(0, 4));
    joined.append(LogLines::fromStrings(texts.mid(4)));
    joined.append(LogLines::fromStrings(texts));
    EXPECT_EQ(joined.toStringList(), texts + texts);

    joined.clear();
    EXPECT_TRUE(joined.isEmpty());
    joined.append(QStringLiteral("\u4E2D"));
    EXPECT_EQ(joined.toStringList(), QStringList{QStringLiteral("\u4E2D")});
}

TEST(LogLines, FromLogBytesSkipsTheFirstLines) {
    const QByteArray bytes = "h\r\n\r\none\r\ntwo";
    EXPECT_EQ(LogLines::fromLogBytes(bytes).toStringList(), (QStringList{"h", "", "one", "two"}));
    EXPECT_EQ(LogLines::fromLogBytes(bytes, 2).toStringList(), (QStringList{"one", "two"}));
    EXPECT_TRUE(LogLines::fromLogBytes(bytes, 4).isEmpty());
    EXPECT_TRUE(LogLines::fromLogBytes(bytes, 9).isEmpty());
    EXPECT_TRUE(LogLines::fromLogBytes(QByteArray()).isEmpty());
}

TEST(LogLines, CallsReadFromThemAreTheCallsOfTheText) {
    const QStringList items = {
        QStringLiteral("Activity: Net control, check-in"),
        QStringLiteral("20/11/2002, 14:05:33,  0:05.120,  0:09.300,   0:04.180"),
        QStringLiteral("Activity: \u20AC"),
        QStringLiteral("20/11/2002, 14:06:00,  1:02:05.004,  1:02:06.000,   0:00.996"),
        QStringLiteral("damaged, row"),
        QStringLiteral("20/11/2002, 14:07:00,  1:03:00.000,  "),
    };
    const QVector<LogCall> calls = CallsOfLog(items);
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(CallsOfLog(LogLines::fromStrings(items)), calls);
}
