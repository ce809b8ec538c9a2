// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogReading.h"

#include "log/LogText.h"
#include "platform/AppError.h"
#include "shell/RegularFile.h"

#include <QFile>

namespace {
// The text kept after a field's comma while a line is split, as the grid loader always has.
constexpr int kRestMaxLength = 999;

// Grows the grid to `lineCount` lines and to the fields of the first line.
void sizeGrid(qsizetype lineCount, const QString &firstLine, LogGrid &grid) {
    const int rowsNeeded = int(lineCount) + LogGrid::kFixedRows;
    int colsNeeded = LogGrid::kFixedCols + 1;
    if (lineCount > 0) {
        QString first = firstLine;
        // A comma at the very end closes the last field and opens no new one: "a,b,c," needs three
        // columns, not four.
        if (first.endsWith(u','))
            first.chop(1);
        colsNeeded += int(first.count(u','));
    }
    // Only grows: a grid that held a longer log keeps its size, and its rows past the new lines
    // keep their old cells.
    if (grid.rowCount() < rowsNeeded)
        grid.setRowCount(rowsNeeded);
    if (grid.colCount() < colsNeeded)
        grid.setColCount(colsNeeded);
}

// Rewrites grid row `row` whole with the fields of `line`.
void loadLine(const QString &line, int row, LogGrid &grid) {
    QString rest = line;
    int col = LogGrid::kFixedCols;
    // A field is stored when a comma follows it: "a,b," fills two cells. A line without any comma
    // gives one empty cell, as the body runs once before the test.
    do {
        const qsizetype comma = rest.indexOf(u',');
        grid.setCell(col, row, comma < 0 ? QString() : rest.left(comma));
        // The first cut bounds all that follows: whatever lies more than 999 characters past the
        // first comma reaches no cell.
        rest = rest.mid(comma + 1, kRestMaxLength);
        ++col;
    } while (rest.contains(u','));
    // The row may hold a longer line from an earlier load, so the columns this line does not reach
    // are emptied.
    for (; col < grid.colCount(); ++col)
        grid.setCell(col, row, QString());
}

void loadLines(const QStringList &lines, LogGrid &grid) {
    sizeGrid(lines.size(), lines.isEmpty() ? QString() : lines.first(), grid);
    for (int i = 0; i < lines.size(); ++i)
        loadLine(lines[i], i + LogGrid::kFixedRows, grid);
}

// Advances i past blanks and digits and fails when there is no digit. No overflow check is needed:
// the text comes from ReadStartField through readTime and has at most 13 characters.
bool readNumber(const QString &s, qsizetype &i, qint64 &value) {
    while (i < s.size() && s[i] == u' ')
        ++i;
    const qsizetype begin = i;
    value = 0;
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') {
        value = value * 10 + (s[i].unicode() - u'0');
        ++i;
    }
    return i > begin;
}

bool readSeparator(const QString &s, qsizetype &i, char16_t sep) {
    if (i < s.size() && s[i] == sep) {
        ++i;
        return true;
    }
    return false;
}

// hours ":" minutes ":" seconds "." milliseconds, blanks allowed before each number and
// after the last one.
bool readTime(const QString &s, qint64 &ms) {
    qsizetype i = 0;
    qint64 h = 0, m = 0, sec = 0, z = 0;
    if (!readNumber(s, i, h) || !readSeparator(s, i, u':') || !readNumber(s, i, m) ||
        !readSeparator(s, i, u':') || !readNumber(s, i, sec) || !readSeparator(s, i, u'.') ||
        !readNumber(s, i, z))
        return false;
    while (i < s.size() && s[i] == u' ')
        ++i;
    // Anything left after the trailing blanks makes the whole text invalid, and no field may run
    // past its unit. ms is written only once all checks have passed.
    if (i != s.size() || h >= 24 || m >= 60 || sec >= 60 || z >= 1000)
        return false;
    // "1:02:03.450" gives 3600000 + 120000 + 3000 + 450 = 3723450.
    ms = h * 3600000 + m * 60000 + sec * 1000 + z;
    return true;
}
}  // namespace

// Returns the whole file or throws an AppError naming it; a partly read log is never returned.
QByteArray ReadLogBytes(const QString &path) {
    const auto failure = [&path](const QString &reason) {
        return AppError(QStringLiteral("The activity log \"%1\" could not be read: %2").arg(path, reason));
    };
    const auto tooLarge = [&failure] {
        return failure(QStringLiteral("it is larger than %1 MB").arg(kMaxLogFileBytes / (1024 * 1024)));
    };
    QFile f;
    const QString reason = OpenRegularFile(f, path, QIODevice::ReadOnly);
    if (!reason.isEmpty())
        throw failure(reason);
    // Checked before reading, so that an oversized file is refused without taking memory for it.
    if (f.size() > kMaxLogFileBytes)
        throw tooLarge();
    // What the file holds now, then what it gained meanwhile, never past the limit.
    QByteArray bytes = f.read(f.size());
    for (;;) {
        const QByteArray more = f.read(64 * 1024);
        if (more.isEmpty())
            break;
        bytes += more;
        if (bytes.size() > kMaxLogFileBytes)
            throw tooLarge();
    }
    // read() also gives an empty array when it fails, which ends the loop just like the end of the
    // file; only the error state tells the two apart.
    if (f.error() != QFileDevice::NoError)
        throw failure(f.errorString());
    return bytes;
}

QStringList ReadLogLines(const QString &path) {
    const QByteArray bytes = ReadLogBytes(path);
    QStringList lines;
    ForEachLogLine(bytes, [&](qsizetype start, qsizetype length) {
        lines.append(DecodeLogText(bytes.constData() + start, length));
    });
    return lines;
}

QStringList LogWindowItems(const QString &path) {
    QStringList lines = ReadLogLines(path);
    if (lines.size() < 2)
        throw AppError(
            QStringLiteral("The activity log \"%1\" has no header: it holds fewer than two lines.")
                .arg(path));
    lines.remove(0, 2);
    return lines;
}

// Gives the same items as LogWindowItems, but held as bytes. The first pass does nothing with the
// lines, it only counts them for the header check.
LogLines LogWindowLines(const QString &path) {
    const QByteArray bytes = ReadLogBytes(path);
    if (ForEachLogLine(bytes, [](qsizetype, qsizetype) {}) < 2)
        throw AppError(QStringLiteral("The activity log \"%1\" has no header: it holds fewer than two lines.")
                           .arg(path));
    return LogLines::fromLogBytes(bytes, 2);
}

// Changes the count alone: cells get their room in setCell, so setting a size costs nothing per
// cell.
void LogGrid::setColCount(int n) {
    m_cols = n;
}

void LogGrid::setRowCount(int n) {
    m_rows = n;
}

// Rows are stored only as far as they were written, so a cell inside the counts may have no
// storage; it reads as empty, as does one outside the grid.
QString LogGrid::cell(int col, int row) const {
    if (row < 0 || row >= m_cells.size() || col < 0 || col >= m_cells[row].size())
        return QString();
    return m_cells[row][col];
}

// Writing past the edge widens the grid, so a later line with more fields than the first still
// fits. Negative positions are ignored.
void LogGrid::setCell(int col, int row, const QString &text) {
    if (col < 0 || row < 0)
        return;
    if (row >= m_rows)
        m_rows = row + 1;
    if (col >= m_cols)
        m_cols = col + 1;
    if (row >= m_cells.size())
        m_cells.resize(row + 1);
    QStringList &cells = m_cells[row];
    while (cells.size() <= col)
        cells.append(QString());
    cells[col] = text;
}

void LoadCSV(const QString &fileName, LogGrid &grid) {
    // The file is read completely before the grid is touched: when reading throws, the grid stays
    // as it was.
    loadLines(ReadLogLines(fileName), grid);
}

QString StartFieldOfLine(const QString &line) {
    // Goes through a grid of its own, so that the field is cut just as it would be in a loaded
    // log.
    LogGrid grid;
    loadLines(QStringList{line}, grid);
    return grid.cell(3, 1);
}

StartFieldResult ReadStartField(const QString &logtime) {
    StartFieldResult r;
    r.getTimeString = QStringLiteral("0:") + logtime;
    r.displayStringCount = QString::number(r.getTimeString.size());
    QString text;
    // The length, with "0:" in front, selects the form. A field of 10 or 11 characters has no
    // hours and keeps the "0:" as its hour: " 12:05.250" becomes "0: 12:05.250", 12 characters,
    // 725250 ms. One of 13 characters brings its own hours, so the prefix is taken off again.
    // Other lengths are refused unread.
    switch (r.getTimeString.size()) {
    case 12:
    case 13:
        text = r.getTimeString;
        break;
    case 15:
        text = r.getTimeString.mid(2);
        break;
    default:
        r.reading = StartFieldReading::IncorrectForm;
        return r;
    }
    r.reading = readTime(text, r.offsetMs) ? StartFieldReading::Ok : StartFieldReading::InvalidTime;
    return r;
}

QString JumpResult::messageText() const {
    switch (outcome) {
    case JumpOutcome::NoLogFile:
        return QString::fromLatin1(kNoLogForJumpText);
    case JumpOutcome::IncorrectForm:
    case JumpOutcome::InvalidTime:
        return QString::fromLatin1(kIncorrectDataText);
    case JumpOutcome::Play:
        break;
    }
    return QString();
}

// Reads the file anew at each call, puts only the selected line into the grid and lets
// ReadStartField judge its Start field. offsetMs is set only with the outcome Play; a file that
// cannot be read or is empty throws before the grid is changed.
JumpResult JumpToEvent(const QString &logfilename, int selectedIndex, LogGrid &grid) {
    JumpResult r;
    if (logfilename.isEmpty()) {
        r.outcome = JumpOutcome::NoLogFile;
        return r;
    }
    // Item n of the log window is file line n + 2, grid row n + 3.
    const qsizetype line = qsizetype(selectedIndex) + 2;
    const QByteArray bytes = ReadLogBytes(logfilename);
    QString first, selected;
    qsizetype index = 0;
    // One pass decodes at most two lines: the first, whose commas give the column count, and the
    // selected one.
    const qsizetype lines = ForEachLogLine(bytes, [&](qsizetype start, qsizetype length) {
        if (index == 0)
            first = DecodeLogText(bytes.constData() + start, length);
        if (index == line)
            selected = DecodeLogText(bytes.constData() + start, length);
        ++index;
    });
    if (lines == 0)
        throw AppError(QStringLiteral("The activity log \"%1\" holds no line.").arg(logfilename));
    sizeGrid(lines, first, grid);
    // A line that the file no longer has gives no Start field, whatever an earlier load left
    // in the grid.
    if (line >= 0 && line < lines) {
        loadLine(selected, int(line) + LogGrid::kFixedRows, grid);
        r.Logtime = grid.cell(3, int(line) + LogGrid::kFixedRows);
    }
    // Without a selected line Logtime is still empty, "0:" has only two characters, and the
    // outcome is IncorrectForm.
    const StartFieldResult f = ReadStartField(r.Logtime);
    r.GetTimeString = f.getTimeString;
    r.DisplayStringCOunt = f.displayStringCount;
    switch (f.reading) {
    case StartFieldReading::Ok:
        r.outcome = JumpOutcome::Play;
        r.offsetMs = f.offsetMs;
        break;
    case StartFieldReading::IncorrectForm:
        r.outcome = JumpOutcome::IncorrectForm;
        break;
    case StartFieldReading::InvalidTime:
        r.outcome = JumpOutcome::InvalidTime;
        break;
    }
    return r;
}
