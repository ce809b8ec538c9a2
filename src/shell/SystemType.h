// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Name of the running system's version, used by the sound-editor command. A pure function
// of the version record; on Linux the program passes a record that gives "Unknown".
#include <QString>

enum class PlatformId { Unknown, Win9x, WinNT };

struct VersionRecord {
    bool queried = false;  // false: the version query failed
    PlatformId platform = PlatformId::Unknown;
    int major = 0;
    int minor = 0;
    QString servicePack;
};

// Codes -1 ("Unknown") to 6 ("Windows XP"); SystemTypeNames(code) names them.
int GetSystemType(const VersionRecord &v);
QString SystemTypeNames(int code);

// The record of the running system. On Linux: a platform that gives "Unknown".
VersionRecord CurrentVersionRecord();
