// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogReading.h"

#include "log/LogText.h"
#include "platform/AppError.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Follows an activity log from bytes on disk to a playback offset. A Start field is first parsed
// on its own; then whole logs, written to a temporary folder by the helper below, go through a
// double click's jump, which loads the file into a grid, takes the Start field of the chosen row
// and turns it into milliseconds. The remaining tests look separately at the grid load, the rows
// shown in the log window and the line reader. A grid outlives a load and never shrinks, so
// reusing one across loads is tested too.
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    // ASSERT_TRUE returns from the function it stands in, which must therefore be void; it ends
    // only this helper, and the calling test runs on, marked as failed. Truncate matters where a
    // test writes one path several times with shorter bytes.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The destructor of f closes and flushes the file, so the bytes can be read by path once this
    // returns.
    f.write(bytes);
}
}  // namespace

// ---- Start field -----------------------------------------------------------------------

struct StartCase {
    const char *field;  // as it stands in the file, after the second comma
    StartFieldReading reading;
    // Compared only when the reading is Ok; refused cases just carry 0.
    qint64 ms;
    // googletest prints a parameter through this when a case fails; without it the struct would
    // appear as raw bytes.
    friend void PrintTo(const StartCase &c, std::ostream *os) { *os << '"' << c.field << '"'; }
};

class ReadStartFieldTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(ReadStartFieldTest, Offset) {
    const StartFieldResult r = ReadStartField(QString::fromLatin1(GetParam().field));
    EXPECT_EQ(r.reading, GetParam().reading);
    if (GetParam().reading == StartFieldReading::Ok) {
        EXPECT_EQ(r.offsetMs, GetParam().ms);
    }
    // These two hold for refused fields as well. The text is the field with "0:" in front, so the
    // 10 characters of "  0:05.120" give a count of "12", and an empty field gives "0:" and "2".
    EXPECT_EQ(r.getTimeString, QStringLiteral("0:") + QString::fromLatin1(GetParam().field));
    EXPECT_EQ(r.displayStringCount, QString::number(r.getTimeString.size()));
}

constexpr auto Ok = StartFieldReading::Ok;
constexpr auto Form = StartFieldReading::IncorrectForm;
constexpr auto Invalid = StartFieldReading::InvalidTime;

// The fields here are 10, 11 or 13 characters long, for m:ss, mm:ss and h:mm:ss with milliseconds.
// "  1:02:05.004" is 3600000 + 120000 + 5000 + 4 = 3725004. In "  0: 5. 12" the last part is the
// number 12, not the fraction .12, so the result is 5012.
INSTANTIATE_TEST_SUITE_P(
    Accepted, ReadStartFieldTest,
    ::testing::Values(StartCase{"  0:00.000", Ok, 0}, StartCase{"  0:05.120", Ok, 5120},
                      StartCase{"  4:05.120", Ok, 245120}, StartCase{"  9:59.999", Ok, 599999},
                      StartCase{"  10:00.000", Ok, 600000}, StartCase{"  12:34.008", Ok, 754008},
                      StartCase{"  59:59.999", Ok, 3599999},
                      StartCase{"  1:00:00.000", Ok, 3600000},
                      StartCase{"  1:02:05.004", Ok, 3725004},
                      StartCase{"  6:30:00.000", Ok, 23400000},
                      StartCase{"  9:59:59.999", Ok, 35999999},
                      // Blanks may follow the milliseconds and stand before each number.
                      StartCase{"0:05.120  ", Ok, 5120}, StartCase{"  0: 5. 12", Ok, 5012}));

// The length is judged before the content: fields of 0, 8, 9, 14 or 16 characters are of incorrect
// form even where they spell a plausible time, such as "  10:00:00.000" with 14. The invalid ones
// have a length of 10, 11 or 13 but a wrong separator, a stray character, or minutes or seconds of
// 60.
INSTANTIATE_TEST_SUITE_P(
    Refused, ReadStartFieldTest,
    ::testing::Values(StartCase{"", Form, 0}, StartCase{"  10:00:00.000", Form, 0},
                      StartCase{"  23:59:59.999", Form, 0},
                      StartCase{"  1:00:00:00.000", Form, 0}, StartCase{"0:05.120", Form, 0},
                      StartCase{" 0:05.120", Form, 0}, StartCase{"  1:02:05.0041", Form, 0},
                      // Accepted lengths that are no time.
                      StartCase{"  0:05,120", Invalid, 0}, StartCase{"  0:60.000", Invalid, 0},
                      StartCase{"  60:00.000", Invalid, 0}, StartCase{"  0:05.12x", Invalid, 0},
                      StartCase{"  0:0x.120", Invalid, 0}, StartCase{"  1:02:05:004", Invalid, 0},
                      StartCase{"  1:60:05.004", Invalid, 0}, StartCase{"  0:05.1 2", Invalid, 0},
                      StartCase{"  -0:05.12", Invalid, 0}, StartCase{"  0:5.1200", Invalid, 0}));

// ---- Jump to an event ------------------------------------------------------------------

class JumpToEventTest : public ::testing::Test {
protected:
    void SetUp() override {
        logPath = dir.filePath("rec.log");
        // The trailing numbers are list items, which start after the header and the empty line:
        // item 0 is the third line of the file. Item 7 has no line end and stops after its Start
        // field, like a burst still being logged.
        writeFile(logPath, "Date,       Time,      Start,     Finish,     Duration\r\n"
                           "\r\n"
                           "20/11/2002, 14:05:33,  0:05.120,  0:09.300,   0:04.180\r\n"  // 0
                           "Activity: net check\r\n"                                     // 1
                           "20/11/2002, 14:06:00,  12:34.008,  12:40.000,   0:05.992\r\n" // 2
                           "Activity: a, b,  0:07.000, c\r\n"                            // 3
                           "20/11/2002, 15:00:00,  1:02:05.004,  1:02:06.000,   0:00.996\r\n" // 4
                           "21/11/2002, 00:10:00,  10:00:00.000,  10:00:01.000,   0:01.000\r\n" // 5
                           "21/11/2002, 00:11:00,  0:05.1x0,  0:06.000,   0:00.880\r\n"  // 6
                           "21/11/2002, 00:12:00,  9:59:59.999,  ");                     // 7
    }
    // googletest builds a new fixture for each test, so folder, log and grid are shared only by
    // the jumps within one test.
    QTemporaryDir dir;
    QString logPath;
    LogGrid grid;
};

struct JumpCase {
    int item;
    JumpOutcome outcome;
    qint64 ms;
    const char *logtime;
    friend void PrintTo(const JumpCase &c, std::ostream *os) { *os << "item " << c.item; }
};

// WithParamInterface adds just the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class JumpItemTest : public JumpToEventTest, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(JumpItemTest, OutcomeOfADoubleClick) {
    const JumpResult r = JumpToEvent(logPath, GetParam().item, grid);
    EXPECT_EQ(r.outcome, GetParam().outcome);
    EXPECT_EQ(r.offsetMs, GetParam().ms);
    // The field's text is reported even when it is refused, as items 5 and 6 show; it is empty
    // when the row has no such field.
    EXPECT_EQ(r.Logtime, QString::fromLatin1(GetParam().logtime));
    if (r.outcome == JumpOutcome::Play)
        EXPECT_TRUE(r.messageText().isEmpty());
    else
        EXPECT_EQ(r.messageText(), QString::fromLatin1(kIncorrectDataText));
}

// Only the third comma-separated field counts. Item 1 has no comma and so no Start field, while
// item 7 plays because a comma already closes its field. Items -1 and 8 lie just outside the eight
// rows and end as an incorrect form instead of an error.
INSTANTIATE_TEST_SUITE_P(
    Table, JumpItemTest,
    ::testing::Values(JumpCase{0, JumpOutcome::Play, 5120, "  0:05.120"},
                      JumpCase{1, JumpOutcome::IncorrectForm, 0, ""},
                      JumpCase{2, JumpOutcome::Play, 754008, "  12:34.008"},
                      // A stamp with three commas has a Start field of its own.
                      JumpCase{3, JumpOutcome::Play, 7000, "  0:07.000"},
                      JumpCase{4, JumpOutcome::Play, 3725004, "  1:02:05.004"},
                      JumpCase{5, JumpOutcome::IncorrectForm, 0, "  10:00:00.000"},
                      JumpCase{6, JumpOutcome::InvalidTime, 0, "  0:05.1x0"},
                      JumpCase{7, JumpOutcome::Play, 35999999, "  9:59:59.999"},
                      JumpCase{-1, JumpOutcome::IncorrectForm, 0, ""},
                      JumpCase{8, JumpOutcome::IncorrectForm, 0, ""}));

// An empty path means that no log is current, which is an ordinary outcome with a message of its
// own; a path that cannot be read throws instead.
TEST_F(JumpToEventTest, NoCurrentLog) {
    const JumpResult r = JumpToEvent(QString(), 0, grid);
    EXPECT_EQ(r.outcome, JumpOutcome::NoLogFile);
    EXPECT_EQ(r.messageText(), QString::fromLatin1(kNoLogForJumpText));
}

TEST_F(JumpToEventTest, UnreadableOrEmptyLogIsAnError) {
    EXPECT_THROW(JumpToEvent(dir.filePath("gone.log"), 0, grid), AppError);
    writeFile(dir.filePath("empty.log"), QByteArray());
    EXPECT_THROW(JumpToEvent(dir.filePath("empty.log"), 0, grid), AppError);
}

// The grid is never emptied, yet a jump reads only what its own load wrote.
TEST_F(JumpToEventTest, AnEarlierLongerLogLeavesNoStartField) {
    // Fills grid rows 1 to 10 first, so that the shorter log below is loaded over old cells.
    ASSERT_EQ(JumpToEvent(logPath, 7, grid).outcome, JumpOutcome::Play);
    const QString shorter = dir.filePath("short.log");
    // Four lines: item 0 is a stamp without commas in grid row 3, where the earlier log had "
    // 0:05.120", and item 1 in row 4 is the one row with a Start field. Item 5 would be row 8,
    // beyond this log.
    writeFile(shorter, "H\r\n\r\nActivity: one\r\nd, t,  0:01.000,  0:02.000,   0:01.000\r\n");
    EXPECT_EQ(JumpToEvent(shorter, 0, grid).outcome, JumpOutcome::IncorrectForm);  // row 3 held a start
    EXPECT_EQ(JumpToEvent(shorter, 5, grid).outcome, JumpOutcome::IncorrectForm);  // past the end
    EXPECT_EQ(JumpToEvent(shorter, 1, grid).offsetMs, 1000);
    // Ten lines of the first log plus the fixed row 0.
    EXPECT_GE(grid.rowCount(), 11);  // it did not shrink
}

// ---- Grid and log window -----------------------------------------------------------------

TEST(LoadCSV, LinesToRowsFieldsToColumns) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.log");
    writeFile(path, "Date,       Time,      Start,     Finish,     Duration\r\n\r\n"
                    "d, t,  0:05.120,  0:09.300,   0:04.180\r\n"
                    "no commas\r\n"
                    "x,y,z,1,2,3,4,last\r\n");
    LogGrid grid;
    LoadCSV(path, grid);
    // Five lines plus the fixed row 0. Cells are addressed as column, then row, both counted from
    // 1 for the log's own text.
    EXPECT_EQ(grid.rowCount(), 6);
    EXPECT_GE(grid.colCount(), 6);
    EXPECT_EQ(grid.cell(1, 1), QStringLiteral("Date"));
    EXPECT_EQ(grid.cell(4, 1), QStringLiteral("     Finish"));
    EXPECT_EQ(grid.cell(5, 1), QString());  // the text after the last comma is not kept
    // The empty second line still takes a row, which keeps list items and grid rows a constant
    // distance apart.
    EXPECT_EQ(grid.cell(1, 2), QString());
    EXPECT_EQ(grid.cell(2, 3), QStringLiteral(" t"));
    EXPECT_EQ(grid.cell(3, 3), QStringLiteral("  0:05.120"));
    EXPECT_EQ(grid.cell(4, 3), QStringLiteral("  0:09.300"));
    // Column 3 is the Start field, with its leading blanks kept; the parser counts them in the
    // field's length.
    EXPECT_EQ(grid.cell(1, 4), QString());
    // Eight fields give seven cells, since a cell is stored only when a comma ends it.
    EXPECT_EQ(grid.cell(7, 5), QStringLiteral("4"));
    EXPECT_EQ(grid.cell(0, 3), QString());  // fixed column
}

TEST(LoadCSV, GridStartsAtFiveByFiveAndNeverShrinks) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.log");
    writeFile(path, "a,b\r\n");
    LogGrid grid;
    EXPECT_EQ(grid.rowCount(), 5);
    EXPECT_EQ(grid.colCount(), 5);
    LoadCSV(path, grid);
    // One line needs only rows 0 and 1, so the starting size stays.
    EXPECT_EQ(grid.rowCount(), 5);
    EXPECT_EQ(grid.colCount(), 5);
    EXPECT_EQ(grid.cell(1, 1), QStringLiteral("a"));
    EXPECT_THROW(LoadCSV(dir.filePath("none.log"), grid), AppError);
}

TEST(LoadCSV, FieldsAfterTheFirst999CharactersOfTheRestAreDropped) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.log");
    // After "a," is taken, the rest is 998 x's and ",b,c", and its first 999 characters end
    // exactly at the comma after the x's. The second field is thus still complete, while b is
    // lost.
    writeFile(path, "a," + QByteArray(998, 'x') + ",b,c\r\n");
    LogGrid grid;
    LoadCSV(path, grid);
    EXPECT_EQ(grid.cell(2, 1), QString(998, u'x'));
    EXPECT_EQ(grid.cell(3, 1), QString());  // the rest after 'a,' was cut to "xxx...x,"
}

// The first two lines go by position, whatever their text: this header is spaced more widely than
// the one in the next write. With both lines and nothing after them the result is an empty list,
// but a log with fewer than two lines throws.
TEST(LogWindowItems, HeaderAndEmptyLineRemovedWhicheverHeader) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.log");
    writeFile(path, "Date,         Time,        Start,       Finish,      Duration\r\n\r\n"
                    "Activity: x\r\nd, t,  0:01.000,  ");
    EXPECT_EQ(LogWindowItems(path), (QStringList{"Activity: x", "d, t,  0:01.000,  "}));
    writeFile(path, "Date,       Time,      Start,     Finish,     Duration\r\n\r\n");
    EXPECT_TRUE(LogWindowItems(path).isEmpty());
    writeFile(path, "only a header\r\n");
    EXPECT_THROW(LogWindowItems(path), AppError);
}

// A log is read line by line with each line kept to its first kMaxLogLineBytes: a row of
// tens of megabytes costs no more than a normal one, and the rows after it are all there.
TEST(ReadLogLines, AnEndlessRowIsCutAndTheRestIsRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.log");
    const QByteArray header = "Date,       Time,      Start,     Finish,     Duration\r\n\r\n";
    // The long row is 50 MiB with a normal line end, so the reader must skip from the cut to that
    // end; otherwise the remainder would turn up as further rows and shift the ones after it.
    writeFile(path, header + "d, t,  0:01.000,  " + QByteArray(50 * 1024 * 1024, 'x') + "\r\n" +
                        "d, t,  0:02.000,  0:03.000,   0:01.000\r\nlast without end");
    const QStringList lines = ReadLogLines(path);
    // Header, empty line, cut row, complete row, and a last row without a line end.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[2].size(), kMaxLogLineBytes);
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("d, t,  0:01.000,  xxx")));
    EXPECT_EQ(lines[3], QStringLiteral("d, t,  0:02.000,  0:03.000,   0:01.000"));
    EXPECT_EQ(lines[4], QStringLiteral("last without end"));
}

TEST(ReadLogLines, LineEndsSplitAsTheLogTextDoes) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.log");
    // Mixes of CR, LF and CRLF, alone, doubled and at the very end, where a byte-wise reader could
    // count a line too many or too few.
    const QByteArray cases[] = {"", "a", "a\r\n", "a\r\n\r\nb", "a\rb\nc\r\n\n", "\r\n", "\r\r\n\n"};
    for (const QByteArray &bytes : cases) {
        writeFile(path, bytes);
        // The expected value comes from SplitLogLines on the same bytes, so the two must change
        // together; the lines themselves are pinned in that function's own tests.
        EXPECT_EQ(ReadLogLines(path), SplitLogLines(QString::fromLatin1(bytes))) << bytes.toStdString();
    }
}

TEST(ReadLogLines, ALogLargerThanTheBoundIsRefused) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.log");
    {
        // The inner scope closes the file before it is read.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(kMaxLogFileBytes + 1));  // sparse: no disk is spent
    }
    // EXPECT_THROW would check only the type. The message is examined too, so that another
    // AppError, such as a failed open, does not pass for the size refusal.
    try {
        ReadLogLines(path);
        FAIL() << "no error";
    } catch (const AppError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("larger than"))) << e.message().toStdString();
    }
}
