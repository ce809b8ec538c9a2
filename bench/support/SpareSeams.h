// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every seam of the main window for a benchmark that builds it: stand-ins for what the
// benchmark does not measure, so that it passes every seam as the window requires. A
// benchmark puts its own over them before building the window:
//
//     SpareSeams spare(dir.filePath(QStringLiteral("Sentrel.ini")));
//     spare.seams.captureDevice = &capture;
//     TForm1 form(spare.seams);
//
// The stand-ins: the system clock and disk space; dialogs that print what they show, answer
// No, cancel a save and pick `openFile` to open; no sound input or output; a mixer without
// devices; a launcher that starts nothing; a format chooser that is cancelled; a fetcher
// that fails as if offline. Header-only; the window's benchmarks include it.
#include "app/Seams.h"
#include "formats/FormatChooser.h"
#include "platform/AbsentDevices.h"
#include "platform/Clock.h"
#include "platform/DesktopLauncher.h"
#include "platform/Dialogs.h"
#include "platform/DiskSpace.h"
#include "platform/HttpFetcher.h"
#include "platform/MixerBackend.h"

#include <cstdio>

// Prints every message and error box; counts the errors.
class PrintingDialogs final : public Dialogs {
public:
    int errors = 0;
    QString openFile;  // what the open dialog picks; empty: cancelled
    MsgResult messageBox(const QString &text, const QString &, MsgType, MsgButtons) override {
        std::printf("message: %s\n", qPrintable(text));
        return MsgResult::No;
    }
    void errorBox(const QString &message) override {
        ++errors;
        std::printf("error: %s\n", qPrintable(message));
    }
    void noticeBox(const QString &message) override {
        ++errors;
        std::printf("notice: %s\n", qPrintable(message));
    }
    QString openFileName(const FileDialogSpec &) override { return openFile; }
    QString saveFileName(const FileDialogSpec &) override { return {}; }
    QString existingFolder(const FileDialogSpec &) override { return {}; }
};

class IdleLauncher final : public DesktopLauncher {
public:
    void openDocument(const QString &) override {}
    bool startProgram(const QString &, const QStringList &) override { return false; }
    void openTextFile(const QString &) override {}
};

class CancelledFormatChooser final : public FormatChooser {
public:
    int choose(QWidget *, const CodecManager &, const WaveFormat &, const QString &, WaveFormat &) override {
        return FormatChoiceResult::Cancelled;
    }
};

class OfflineFetcher final : public HttpFetcher {
public:
    void FetchUrlToFile(const QUrl &, const QString &, qint64, Finished finished) override {
        finished(FetchResult{FetchResult::NetworkError, 0, QStringLiteral("Network unreachable")});
    }
    void cancel() override {}
};

struct SpareSeams {
    SystemClock clock;
    PrintingDialogs dialogs;
    SystemDiskSpace diskSpace;
    AbsentCaptureDevice capture;
    AbsentPlaybackDevice playback;
    IdleLauncher launcher;
    CancelledFormatChooser formatChooser;
    OfflineFetcher fetcher;
    NoMixer mixer;
    TForm1Seams seams;

    explicit SpareSeams(const QString &settingsPath) {
        seams.clock = &clock;
        seams.dialogs = &dialogs;
        seams.diskSpace = &diskSpace;
        seams.captureDevice = &capture;
        seams.playbackDevice = &playback;
        seams.desktopLauncher = &launcher;
        seams.formatChooser = &formatChooser;
        seams.httpFetcher = &fetcher;
        seams.mixer = &mixer;
        seams.settingsPath = settingsPath;
    }
    SpareSeams(const SpareSeams &) = delete;
    SpareSeams &operator=(const SpareSeams &) = delete;
};
