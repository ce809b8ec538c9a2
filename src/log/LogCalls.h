// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The calls of an activity log: its rows read back as offsets in the recording, the
// stepping from call to call while a recording plays, and the log as a label track for a
// sound editor. Pure functions; UI thread.
#include "log/LogLines.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

// One call: a row of the log (complete, or the last row of a recording closed during a
// burst, which has no finish).
struct LogCall {
    int item = -1;         // its index among the log window's items
    qint64 startMs = 0;    // offset of the burst in the recording
    qint64 finishMs = -1;  // -1: the row has no finish
    QString date;          // the row's date and time, as written
    QString time;
    QString stamp;         // the text of the "Activity: " line just before the row, if any
    friend bool operator==(const LogCall &, const LogCall &) = default;
};

// A time field of the log ("m:ss.mmm", "h:mm:ss.mmm" or "d:hh:mm:ss.mmm", blanks around it)
// in milliseconds; -1 when it is no such time.
qint64 ReadLogOffset(const QString &field);
qint64 ReadLogOffset(QStringView field);

// The calls among the log window's items (the log's lines after its header and empty line):
// every line whose Start field is a time. Other lines ("Activity: " lines, damaged rows)
// are no calls.
QVector<LogCall> CallsOfLog(const QStringList &items);
QVector<LogCall> CallsOfLog(const LogLines &items);

// Where a call starts: what stepping from call to call needs of it, without its texts.
struct CallStart {
    int item = -1;
    qint64 startMs = 0;
    friend bool operator==(const CallStart &, const CallStart &) = default;
};
// The starts of the calls among the items, in the order of CallsOfLog.
QVector<CallStart> CallStartsOfLog(const LogLines &items);
// The call of one item, as CallsOfLog reads it; item -1 when the item is no call.
LogCall CallOfItem(const LogLines &items, int item);

// The call being heard at a playback position: the last one that starts at or before it;
// -1 before the first call.
int CallAtPosition(const QVector<LogCall> &calls, qint64 positionMs);
// The first call that starts after the position; -1 when the position is in the last call.
int NextCall(const QVector<LogCall> &calls, qint64 positionMs);
// The call before the one being heard; the first call when the position is in the first
// call or before it; -1 without calls.
int PreviousCall(const QVector<LogCall> &calls, qint64 positionMs);
// NextCall and PreviousCall over where the calls start.
int NextCallStart(const QVector<CallStart> &calls, qint64 positionMs);
int PreviousCallStart(const QVector<CallStart> &calls, qint64 positionMs);
// Where a call's audio ends: its finish, or for a row without one the recording's length
// (the burst went on until the recording was closed); never before the start.
qint64 CallEndMs(const LogCall &call, qint64 recordingLengthMs);

// The label of a call: its date and time, and its stamp when it has one.
QString CallLabelText(const LogCall &call);
// The calls as a label track: one line per call, "start<TAB>end<TAB>text" with the offsets
// in seconds (six decimals, '.' as separator), each line ending in a line feed.
QString LabelTrackText(const QVector<LogCall> &calls, qint64 recordingLengthMs);
// Reads a label track back: start and end in milliseconds and the text of each line.
struct TrackLabel {
    qint64 startMs = 0;
    qint64 endMs = 0;
    QString text;
    friend bool operator==(const TrackLabel &, const TrackLabel &) = default;
};
QVector<TrackLabel> ReadLabelTrack(const QString &text);
// Where the label track of the recording whose log is at `logPath` is kept: beside the
// recording, "name.labels.txt".
QString LabelTrackPathFor(const QString &logPath);
