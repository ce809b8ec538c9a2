// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two call-sign prefix lists in memory, their search and the size check that tells when
// a list file was edited. A list file is plain text, one entry per line (CR LF or LF); only
// the leading characters of a line take part in a search, the whole line is what is shown.
#include <QString>

#include <array>
#include <vector>

inline constexpr int kPrefixEntries = 7000;  // lines read from a list; later lines are ignored
inline constexpr int kPrefixHeads = 8;       // longest search text that can match
inline constexpr int kPrefixLineCut = 160;   // characters of a line kept for showing

// One line of a list.
struct PrefixEntry {
    std::array<QString, kPrefixHeads> heads;  // heads[k - 1]: the first k characters (or the whole line)
    QString line;                             // the line, cut after kPrefixLineCut characters
};

// A table of exactly kPrefixEntries entries, numbered 1 to kPrefixEntries in file order.
// It starts empty (every field an empty string).
class PrefixEntries {
public:
    PrefixEntries();

    const PrefixEntry &entry(int number) const { return m_entries.at(std::size_t(number - 1)); }

    // Reads the list file at path: entry n takes line n, entries past the end of the file
    // get empty fields. Returns false, leaving the table as it is, when there is no such file.
    // Throws AppError when the file is there but cannot be read (a folder, a pipe, no
    // permission, a read error); entries already read keep their new contents. Reads at
    // most kPrefixEntries lines and keeps at most a few hundred bytes of each, and reads no
    // more of the file than a table holds: kPrefixEntries lines of kPrefixLineCut characters
    // (as UTF-8, at most 4 bytes each) with their line ends; the rest of a bigger file is
    // left unread, as lines past kPrefixEntries are.
    bool load(const QString &path);

    // The number of the first entry, in file order, whose first L characters are text (L
    // its length, at most kPrefixHeads); 0 when there is none. Exact, case-sensitive.
    int search(const QString &text) const;

private:
    std::vector<PrefixEntry> m_entries;
};

// The size check's measure of a list file: its size in bytes as a 32-bit signed number, or
// -1 when it cannot be opened for reading (missing, not a regular file, no permission).
qint32 MeasureListFile(const QString &path);

// The size check's step. storedText holds the size the last check measured, as decimal
// text, or "1" for nothing measured yet. It is replaced by the measured size; the result
// tells whether the list is to be loaded again: only when something had been measured
// and the size differs.
bool ListSizeChanged(QString &storedText, qint32 measured);
