// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the main window gets from outside when it is built: the devices, the mixer, the
// clock, the dialogs, the desktop launcher, the format chooser, the HTTP fetcher, the
// disk-space query, where the settings are kept and where installed data (the help) is
// looked for.
//
// Every seam is required: the window refuses to be built without one (a fatal error naming
// the missing seams), and code inside it uses each without checking. Where a user may have
// no device, pass a stand-in that fails as a missing device would (platform/AbsentDevices.h,
// NoMixer in platform/MixerBackend.h), never null. Pointers are not owned and must outlive
// the window; main() wires the real ones, tests (tests/support/FormFixture.h) pass fakes and
// benchmarks (bench/support/SpareSeams.h) stand-ins for what they do not measure.
#include <QString>
#include <QStringList>

class CaptureDevice;
class Clock;
class DesktopLauncher;
class Dialogs;
class DiskSpace;
class FormatChooser;
class HttpFetcher;
class MixerBackend;
class PlaybackDevice;

struct TForm1Seams {
    Clock *clock = nullptr;
    Dialogs *dialogs = nullptr;
    DiskSpace *diskSpace = nullptr;
    CaptureDevice *captureDevice = nullptr;      // recording: the sound-card input
    PlaybackDevice *playbackDevice = nullptr;    // playback: the sound output
    DesktopLauncher *desktopLauncher = nullptr;  // other programs, documents, addresses, the text editor
    FormatChooser *formatChooser = nullptr;      // formats: the format-choice dialog
    HttpFetcher *httpFetcher = nullptr;          // desktop: the update check's download
    MixerBackend *mixer = nullptr;               // playback: the output volumes
    QString settingsPath;                        // the INI file of the settings store; required
    QStringList dataDirs;  // folders holding "sentrel/..." installed data; empty: none

    // The names of the seams left empty, in declaration order; empty when all are given.
    QStringList missing() const {
        QStringList names;
        const auto need = [&names](bool given, const char *name) {
            if (!given)
                names.append(QLatin1String(name));
        };
        need(clock, "clock");
        need(dialogs, "dialogs");
        need(diskSpace, "diskSpace");
        need(captureDevice, "captureDevice");
        need(playbackDevice, "playbackDevice");
        need(desktopLauncher, "desktopLauncher");
        need(formatChooser, "formatChooser");
        need(httpFetcher, "httpFetcher");
        need(mixer, "mixer");
        need(!settingsPath.isEmpty(), "settingsPath");
        return names;
    }
    bool complete() const { return missing().isEmpty(); }
};
