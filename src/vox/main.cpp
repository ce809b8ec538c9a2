// SPDX-License-Identifier: GPL-3.0-or-later
// Program entry of sentrel-vox, the offline gate: the real disk space, the codec manager's
// encoders and the recorder's settings store, then the command (vox/VoxCommand.h).
#include "formats/CodecManager.h"
#include "formats/InputEncoder.h"
#include "platform/DiskSpace.h"
#include "shell/SettingsStore.h"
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
    const CodecManager codecs;
    VoxCommandSeams seams;
    seams.disk = &disk;
    seams.codecs = &codecs;
    seams.encoders = CodecStreamEncoderFactory();
    seams.settingsPath = SettingsFilePath();
    return RunVoxCommand(args, seams, stdout, stderr, isatty(fileno(stderr)) != 0);
}
