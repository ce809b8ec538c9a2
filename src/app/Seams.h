#pragma once
// What the main window gets from outside when it is built: the devices, the clock, the
// dialogs, the desktop launcher, the disk-space query and where the settings are kept.
// Pointers are not owned and must outlive the window; main() wires the real ones and tests
// pass fakes. Clock and Dialogs are required; a device may be null until the part of the
// window that uses it is built with it.
#include <QString>

class CaptureDevice;
class Clock;
class DesktopLauncher;
class Dialogs;
class DiskSpace;
class FormatChooser;
class PlaybackDevice;

struct TForm1Seams {
    Clock *clock = nullptr;
    Dialogs *dialogs = nullptr;
    DiskSpace *diskSpace = nullptr;
    CaptureDevice *captureDevice = nullptr;
    PlaybackDevice *playbackDevice = nullptr;
    DesktopLauncher *desktopLauncher = nullptr;
    FormatChooser *formatChooser = nullptr;  // formats: the format-choice dialog; none: no choice offered
    QString settingsPath;  // the INI file of the settings store
};
