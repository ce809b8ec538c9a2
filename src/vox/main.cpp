// SPDX-License-Identifier: GPL-3.0-or-later
// Program entry of sentrel-vox, the offline gate and the recorder without a window: the real
// disk space, the codecs from their module beside the program (loaded only when a run needs
// them), the recorder's settings store, the clock and the sound server's input (for --live,
// from its module beside the codecs'), then the command (vox/VoxCommand.h).
#include "platform/AppError.h"
#include "platform/Clock.h"
#include "platform/DiskSpace.h"
#include "shell/SettingsStore.h"
#include "vox/LoadedVoxCodecs.h"
#include "vox/VoxCommand.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <cstdio>
#include <unistd.h>

namespace {

// The sound server's input from lib/sentrel/modules/sentrel-vox-capture.so beside the program;
// the module stays loaded until the process ends. Throws AppError when it cannot be loaded.
std::unique_ptr<CaptureDevice> loadCaptureDevice(const QString &programDir) {
    static QLibrary library;
    library.setFileName(
        QDir::cleanPath(programDir + QStringLiteral("/../lib/sentrel/modules/sentrel-vox-capture.so")));
    if (!library.load())
        throw AppError(QStringLiteral("the capture module cannot be loaded: %1").arg(library.errorString()));
    using Make = CaptureDevice *(*)();
    const auto make = reinterpret_cast<Make>(library.resolve("sentrel_vox_capture_new"));
    if (!make)
        throw AppError(QStringLiteral("%1: not the capture module of this program").arg(library.fileName()));
    return std::unique_ptr<CaptureDevice>(make());
}

}  // namespace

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
    SystemClock clock;
    seams.clock = &clock;
    seams.captureDevice = [] { return loadCaptureDevice(QCoreApplication::applicationDirPath()); };
    return RunVoxCommand(args, seams, stdout, stderr, isatty(fileno(stderr)) != 0);
}
