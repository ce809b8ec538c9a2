#pragma once
// What the main window gets from outside when it is built: the devices, the mixer, the
// clock, the dialogs, the desktop launcher, the HTTP fetcher, the disk-space query, where the
// settings are kept and where installed data (the help) is looked for.
// Pointers are not owned and must outlive the window; main() wires the real ones and tests
// pass fakes. Clock and Dialogs are required; a device may be null until the part of the
// window that uses it is built with it.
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
    CaptureDevice *captureDevice = nullptr;
    PlaybackDevice *playbackDevice = nullptr;
    DesktopLauncher *desktopLauncher = nullptr;
    FormatChooser *formatChooser = nullptr;  // formats: the format-choice dialog; none: no choice offered
    HttpFetcher *httpFetcher = nullptr;  // desktop: the update check's download
    MixerBackend *mixer = nullptr;  // playback: the output volumes; none: no volume device
    QString settingsPath;  // the INI file of the settings store
    QStringList dataDirs;  // folders holding "sentrel/..." installed data; empty: none
};
