// SPDX-License-Identifier: GPL-3.0-or-later
// Program entry of sentrel-vox, the offline gate: the real disk space, the codecs from their
// module beside the program (loaded only when a run needs them) and the recorder's settings
// store, then the command (vox/VoxCommand.h).
#include "platform/DiskSpace.h"
#include "shell/SettingsStore.h"
#include "vox/LoadedVoxCodecs.h"
#include "vox/VoxCommand.h"

#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sentrel-vox"));
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    SystemDiskSpace disk;
    LoadedVoxCodecs codecs(VoxCodecsModulePath(QCoreApplication::applicationDirPath()));
    VoxCommandSeams seams;
    seams.disk = &disk;
    seams.codecs = &codecs;
    seams.settingsPath = SettingsFilePath();
    return RunVoxCommand(args, seams, stdout, stderr, isatty(fileno(stderr)) != 0);
}
