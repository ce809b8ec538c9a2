// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading the activity log back: the lines for the log window, the grid of fields that the
// jump to an event reads, and the reading of an event's Start field as an offset in
// milliseconds. Pure apart from reading the file; UI thread.
#include "log/LogLines.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

#include <algorithm>
#include <cstring>

// Texts the window shows for the log commands.
inline constexpr char kNoLogForJumpText[] = "There is no log file available to use this feature.";
inline constexpr char kIncorrectDataText[] = "Unable to use feature due to incorrect data!";
inline constexpr char kNoLogForShowText[] = "No log associated with this file!";
inline constexpr char kNoLogItemText[] = "No log associated with this file";
inline constexpr char kLogWinHint[] = "Double click on a log event to Play";

// A log is read only when it is a regular file of at most kMaxLogFileBytes (a FIFO or a
// device is refused at once), and each line is kept to its first kMaxLogLineBytes bytes:
// no log can take the machine's memory. A row of the log is under a hundred bytes.
inline constexpr qint64 kMaxLogFileBytes = 64LL * 1024 * 1024;
inline constexpr qsizetype kMaxLogLineBytes = 4096;

// All lines of the log at `path` (decoded from the log's encoding), split as SplitLogLines
// splits. Throws AppError when the file cannot be read, is not a regular file or is too
// large.
QStringList ReadLogLines(const QString &path);
// The bytes of the log at `path`, with the checks of ReadLogLines.
QByteArray ReadLogBytes(const QString &path);
// Calls line(start, length) for each line of the bytes, split as ReadLogLines splits (the
// line end not counted, nor a line's bytes past kMaxLogLineBytes); returns the number of lines.
template <typename Line>
qsizetype ForEachLogLine(const QByteArray &bytes, Line line);
// The log window's items: the lines after the header and the empty line. Throws AppError
// when the file cannot be read or has fewer than two lines.
QStringList LogWindowItems(const QString &path);
// The same lines held compactly, decoded only when read: what the log window shows.
LogLines LogWindowLines(const QString &path);

// A grid of text cells, [column, row]; column 0 and row 0 are fixed and never written.
// Starts at 5 x 5 and only grows.
class LogGrid {
public:
    static constexpr int kFixedCols = 1;
    static constexpr int kFixedRows = 1;
    int colCount() const { return m_cols; }
    int rowCount() const { return m_rows; }
    void setColCount(int n);
    void setRowCount(int n);
    // Empty text outside the grid.
    QString cell(int col, int row) const;
    // Grows the grid when the cell lies outside it.
    void setCell(int col, int row, const QString &text);

private:
    int m_cols = 5;
    int m_rows = 5;
    QVector<QStringList> m_cells;  // by row
};

// Reads the log at `fileName` into `grid`: file line k in grid row k + 1, its field f (the
// text before its f-th comma) in column f. The grid grows to the lines and to the fields of
// the first line; it is never emptied, but every row that is loaded is rewritten whole.
// Throws AppError when the file cannot be read.
void LoadCSV(const QString &fileName, LogGrid &grid);

// The Start field of a log line: the text between its second and third comma, or empty when
// it has fewer than three commas.
QString StartFieldOfLine(const QString &line);

enum class StartFieldReading {
    Ok,             // offsetMs holds the offset
    IncorrectForm,  // a length other than 12, 13 or 15: information message
    InvalidTime,    // an accepted length that is not a valid time: warning message
};

struct StartFieldResult {
    StartFieldReading reading = StartFieldReading::IncorrectForm;
    qint64 offsetMs = 0;
    QString getTimeString;       // "0:" + the Start field
    QString displayStringCount;  // its length in decimal
};

// Reads a Start field (as it is in the file, with its two leading blanks) as an offset in
// milliseconds: "  0:05.120" -> 5120, "  12:34.008" -> 754008, "  1:02:05.004" -> 3725004.
StartFieldResult ReadStartField(const QString &logtime);

enum class JumpOutcome {
    Play,          // set the player's position to offsetMs and Play
    NoLogFile,     // kNoLogForJumpText, information
    IncorrectForm, // kIncorrectDataText, information
    InvalidTime,   // kIncorrectDataText, warning
};

struct JumpResult {
    JumpOutcome outcome = JumpOutcome::NoLogFile;
    qint64 offsetMs = 0;
    QString Logtime;  // the Start field read by this jump
    QString GetTimeString;
    QString DisplayStringCOunt;
    QString messageText() const;  // the text to show; empty for Play
};

// The double-click on log window item `selectedIndex` (-1 when none): reads the log at
// `logfilename` again into `grid` and reads the item's Start field. Throws AppError when the
// log cannot be read or has no line at all.
// Only the lines it needs are decoded and only the selected item's row of the grid is
// loaded (the rest keep what they held): a jump costs one reading of the bytes, not the
// decoding of a long night's log.
JumpResult JumpToEvent(const QString &logfilename, int selectedIndex, LogGrid &grid);

template <typename Line>
qsizetype ForEachLogLine(const QByteArray &bytes, Line line) {
    const char *const begin = bytes.constData();
    const char *const end = begin + bytes.size();
    // The next CR and the next LF at or after p; looked for again only once p has passed them.
    const char *cr = nullptr;
    const char *lf = nullptr;
    const auto next = [end](const char *from, const char *&cached, char c) {
        if (!cached || cached < from) {
            const void *found = std::memchr(from, c, size_t(end - from));
            cached = found ? static_cast<const char *>(found) : end;
        }
        return cached;
    };
    qsizetype count = 0;
    const char *p = begin;
    while (p < end) {
        const char *const brk = std::min(next(p, cr, '\r'), next(p, lf, '\n'));
        line(qsizetype(p - begin), std::min<qsizetype>(brk - p, kMaxLogLineBytes));
        ++count;
        if (brk == end)
            break;
        p = brk + 1;
        if (*brk == '\r' && p < end && *p == '\n')
            ++p;
    }
    return count;
}
