// SPDX-License-Identifier: GPL-3.0-or-later
// The window's share of a burst: burst start and burst end through the main window, which
// adds to the log's disk work the reload of the whole log into the log window, against the
// log's length. The window is shown, so the list lays out and paints as it does for a user.
// Prints figures only; run with QT_QPA_PLATFORM=offscreen or on a display.
#include "app/QtDialogs.h"
#include "app/Unit1.h"
#include "support/SpareSeams.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
void writeLog(const QString &path, int rows) {
    QByteArray text = QByteArray(kLogHeader) + "\r\n\r\n";
    for (int i = 0; i < rows; ++i)
        text += "20/11/2002, 14:05:33,  0:05.120,  0:09.300,   0:04.180\r\n";
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(text);
}
}  // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QtDialogs dialogs;
    SpareSeams spare(dir.filePath(QStringLiteral("Sentrel.ini")));
    spare.seams.dialogs = &dialogs;
    TForm1 form(spare.seams);
    form.show();

    std::printf("%10s %14s %14s %14s\n", "log rows", "start (us)", "end (us)", "paint (us)");
    for (int rows : {10, 1000, 10000, 50000}) {
        const QString path = dir.filePath(QStringLiteral("rec%1.log").arg(rows));
        writeLog(path, rows);
        form.LogPath = path;
        form.LogWin->clear();
        for (int i = 0; i < rows; ++i)
            form.LogWin->addItem(QStringLiteral("20/11/2002, 14:05:33,  0:05.120,  0:09.300,   0:04.180"));
        const int rounds = rows >= 10000 ? 10 : 50;
        std::vector<double> start, end, paint;
        for (int i = 0; i < rounds; ++i) {
            form.RecordedMs = 1000 * i;
            form.ActualRecordTime = QStringLiteral("0:%1.000").arg(i, 2, 10, QLatin1Char('0'));
            QElapsedTimer t;
            t.start();
            form.BurstStart();
            start.push_back(t.nsecsElapsed() / 1e3);
            form.RecordedMs += 500;
            form.ActualRecordTime = QStringLiteral("0:%1.500").arg(i, 2, 10, QLatin1Char('0'));
            t.restart();
            form.BurstEnd();
            end.push_back(t.nsecsElapsed() / 1e3);
            t.restart();
            form.LogWin->repaint();
            QApplication::processEvents();
            paint.push_back(t.nsecsElapsed() / 1e3);
        }
        auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        std::printf("%10d %14.0f %14.0f %14.0f\n", rows, median(start), median(end), median(paint));
    }
    return 0;
}
