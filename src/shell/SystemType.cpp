// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/SystemType.h"

// Turns a version record into a code and the code into a name. The record from
// CurrentVersionRecord has an unknown platform, so it gives -1 and then "Unknown".
int GetSystemType(const VersionRecord &v) {
    if (!v.queried)
        return -1;
    switch (v.platform) {
    case PlatformId::Win9x:
        if (v.major == 4 && v.minor == 0)
            return 0;
        // The second character decides: " A" gives 2, while an empty or one-character text gives 1
        // without reaching at(1).
        if (v.major == 4 && v.minor == 10)
            return (v.servicePack.size() >= 2 && v.servicePack.at(1) == u'A') ? 2 : 1;
        if (v.major == 4 && v.minor == 90)
            return 3;
        return -1;
    case PlatformId::WinNT:
        if (v.major <= 4)
            return 4;
        if (v.major == 5 && v.minor == 0)
            return 5;
        if (v.major == 5 && v.minor == 1)
            return 6;
        return -1;
    case PlatformId::Unknown:
        break;
    }
    return -1;
}

QString SystemTypeNames(int code) {
    static const char *const names[] = {"Unknown",    "Windows 95",     "Windows 98",
                                        "Windows 98 SE", "Windows ME", "Windows NT 4.0",
                                        "Windows 2000", "Windows XP"};
    if (code < -1 || code > 6)
        return QStringLiteral("Unknown");
    // Code -1 sits at index 0, so code 6 reads names[7], the last entry.
    return QLatin1String(names[code + 1]);
}

VersionRecord CurrentVersionRecord() {
    VersionRecord v;
    v.queried = true;
    v.platform = PlatformId::Unknown;
    return v;
}
