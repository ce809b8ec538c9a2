// SPDX-License-Identifier: GPL-3.0-or-later
#include "vox/LiveVoxCommand.h"

#include "log/LogText.h"
#include "platform/AppError.h"
#include "platform/Clock.h"
#include "platform/TerminationSignals.h"
#include "shell/AppSettings.h"
#include "shell/SettingsStore.h"
#include "shell/Texts.h"
#include "vox/CommandText.h"
#include "vox/LiveVox.h"

#include <QCommandLineParser>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <algorithm>
#include <optional>

namespace {

using vox_command::intIn;
using vox_command::print;

// The recorder's stored settings, as the window reads them at start-up; read only.
void storedDefaults(const QString &settingsPath, LiveVoxOptions &o) {
    // No path or no file leaves `o` with the defaults of its type.
    if (settingsPath.isEmpty() || !QFileInfo::exists(settingsPath))
        return;
    try {
        const SettingsStore store(settingsPath);
        const QString key = QString::fromUtf16(kSettingsKey);
        const auto read = [&](const char *name) {
            return store.readValue(key, QString::fromLatin1(name)).trimmed();
        };
        // Text that is not a number reads as 0 and becomes 1; 250 becomes 100. A level of 0 can
        // therefore come only from --trigger.
        if (const QString t = read("Trigger"); !t.isEmpty())
            o.trigger = std::clamp(t.toInt(), 1, 100);  // the slider's range
        // Unlike the trigger, a value outside the range is ignored and the default stays.
        if (const auto v = intIn(read("Delay"), 1, 10))
            o.decay = *v;
        // Only an exact "0" turns logging off; a missing value leaves it on.
        if (read("Logging") == u"0")
            o.logging = false;
        // The wide range separates a missing or unreadable rate, which gives 8000, from one that
        // is merely out of bounds and gets clamped: 4000 becomes 8000 and 192000 becomes 100000.
        const auto rate = intIn(read("Sample Rate"), 1, 1000000);
        const int bits = read("Bit Rate") == u"b16Bit" ? 16 : 8;
        o.format = WaveFormat::pcm(rate ? std::clamp(*rate, 8000, 100000) : 8000, bits, 1);
        // When pre-roll is on but its length is missing or out of range, 500 ms is used.
        if (read("PreRoll") == u"1") {
            const auto ms = intIn(read("PreRoll Length"), 1, 10000);
            o.preRollMs = ms ? *ms : 500;
        }
        o.names = RecordingNameOptions::fromTexts(read("File Names"), read("File Times"));
        o.keep = RetentionLimitsFromTexts(read("Keep Size GB"), read("Keep Days"));
    } catch (const AppError &) {
        // An unreadable store: the design values.
    }
}

}  // namespace

// Settles all options before any device is touched: stored settings first, then the command line
// over them, then the folder. Only after that is the input created and the recorder run in a local
// event loop. Errors in the command line return BadArguments, the rest Failed.
int RunLiveVoxCommand(const QStringList &arguments, const VoxCommandSeams &seams, std::FILE *out,
                      std::FILE *err, bool terminal) {
    const QString program =
        arguments.isEmpty() ? QStringLiteral("sentrel-vox") : QFileInfo(arguments.first()).fileName();
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show these options and exit."));
    const QCommandLineOption live(
        QStringLiteral("live"),
        QStringLiteral("Record from the sound server until stopped (SIGTERM, Ctrl+C)."));
    const QCommandLineOption source(
        QStringLiteral("source"),
        QStringLiteral("The sound server's input to record from, by its name (pactl list short sources); "
                       "default: the server's default input."),
        QStringLiteral("name"));
    const QCommandLineOption trigger(
        QStringLiteral("trigger"),
        QStringLiteral("Trigger level 0..100: sound above it is written (default: the recorder's, else 10)."),
        QStringLiteral("level"));
    const QCommandLineOption decay(
        QStringLiteral("decay"),
        QStringLiteral("Decay of the level meter 1..16 (default: the recorder's, else 1)."),
        QStringLiteral("n"));
    const QCommandLineOption format(
        QStringLiteral("format"),
        QStringLiteral(
            "Recording format, as for the offline gate (default: the recorder's sample rate and width, "
            "mono PCM)."),
        QStringLiteral("text"));
    const QCommandLineOption preRoll(
        QStringLiteral("pre-roll"),
        QStringLiteral("Milliseconds of sound kept ahead of each burst, 0..10000; 0 keeps none (default: the "
                       "recorder's pre-roll)."),
        QStringLiteral("ms"));
    const QCommandLineOption noLog(QStringLiteral("no-log"), QStringLiteral("Write no activity log."));
    const QCommandLineOption names(
        QStringLiteral("names"),
        QStringLiteral(
            "How recordings are named: dated (15Dec2026-203012.wav) or iso (2026-12-15_203012.wav) "
            "(default: the recorder's File names, else dated)."),
        QStringLiteral("dated|iso"));
    const QCommandLineOption utc(
        QStringLiteral("utc"),
        QStringLiteral(
            "Name the recordings and date the log's rows in UTC (2026-12-15_203012Z.wav); a new file "
            "at every UTC hour (default: the recorder's File names)."));
    const QCommandLineOption local(
        QStringLiteral("local"),
        QStringLiteral("Name the recordings and date the log's rows in local time."));
    const QCommandLineOption keepSize(
        QStringLiteral("keep-size"),
        QStringLiteral(
            "Remove the oldest of the recorder's own recordings (with their logs) from the folder while "
            "they take more than GB gigabytes; 0: no limit (default: the recorder's Keep recordings). "
            "Other files are never removed; each removal goes to retention.log."),
        QStringLiteral("GB"));
    const QCommandLineOption keepDays(
        QStringLiteral("keep-days"),
        QStringLiteral("Remove the recorder's own recordings last written more than N days ago; 0: no limit "
                       "(default: the recorder's Keep recordings)."),
        QStringLiteral("N"));
    for (const QCommandLineOption *o : {&help, &live, &source, &trigger, &decay, &format, &preRoll, &noLog,
                                        &names, &utc, &local, &keepSize, &keepDays})
        parser.addOption(*o);
    parser.addPositionalArgument(
        QStringLiteral("OUTPUT_FOLDER"),
        QStringLiteral("Where the recordings and their logs go, named by date and time."));

    const auto usage = [&](const QString &message) {
        print(err, program + QStringLiteral(": ") + message + QStringLiteral("\nTry '") + program
                       + QStringLiteral(" --live --help' for more information.\n"));
        return VoxExit::BadArguments;
    };
    const auto failed = [&](const QString &message) {
        print(err, program + QStringLiteral(": ") + message + QLatin1Char('\n'));
        return VoxExit::Failed;
    };
    // parse() only reports errors, whereas process() would print and exit by itself, past the
    // streams and exit codes used here.
    if (!parser.parse(arguments))
        return usage(parser.errorText());
    // Answered before the folder is counted, so --help works without one.
    if (parser.isSet(help)) {
        const QString text = parser.helpText();
        // Qt's own first line does not show --live, so it is replaced; the text is kept from its
        // first line break on.
        print(out, QStringLiteral("Usage: ") + program + QStringLiteral(" --live [options] OUTPUT_FOLDER")
                       + text.mid(text.indexOf(QLatin1Char('\n'))));
        return VoxExit::Done;
    }
    const QStringList folders = parser.positionalArguments();
    if (folders.size() != 1)
        return usage(QStringLiteral("--live takes one OUTPUT_FOLDER"));

    LiveVoxOptions o;
    o.folder = folders.first();
    // Must come before the options below, each of which overwrites only what it names.
    storedDefaults(seams.settingsPath, o);
    // A number given by hand is refused when out of range, not clamped as a stored one is: 150
    // ends with the usage message.
    if (parser.isSet(trigger)) {
        const auto v = intIn(parser.value(trigger), 0, 100);
        if (!v)
            return usage(QStringLiteral("--trigger takes a level from 0 to 100"));
        o.trigger = *v;
    }
    if (parser.isSet(decay)) {
        const auto v = intIn(parser.value(decay), 1, 16);
        if (!v)
            return usage(QStringLiteral("--decay takes a number from 1 to 16"));
        o.decay = *v;
    }
    if (parser.isSet(preRoll)) {
        const auto v = intIn(parser.value(preRoll), 0, 10000);
        if (!v)
            return usage(QStringLiteral("--pre-roll takes milliseconds from 0 to 10000"));
        o.preRollMs = *v;
    }
    if (parser.isSet(format)) {
        QString why;
        std::optional<WaveFormat> f;
        // Two different failures: an exception means the codecs could not do their work and gives
        // Failed, while an empty result means the text names no usable format and gives
        // BadArguments with the reason.
        try {
            f = seams.codecs->formatFromText(parser.value(format), &why);
        } catch (const AppError &e) {
            return failed(e.message());
        }
        if (!f)
            return usage(QStringLiteral("--format: ") + why
                         + QStringLiteral(" (--format list shows them all)"));
        o.format = *f;
    }
    if (parser.isSet(noLog))
        o.logging = false;
    if (parser.isSet(names)) {
        const QString v = parser.value(names).trimmed().toLower();
        if (v != u"dated" && v != u"iso")
            return usage(QStringLiteral("--names takes dated or iso"));
        // Changes only the style of the name; the choice between UTC and local time stays as
        // stored unless --utc or --local is given.
        o.names.iso = v == u"iso";
    }
    if (parser.isSet(utc) && parser.isSet(local))
        return usage(QStringLiteral("--utc and --local cannot be given together"));
    if (parser.isSet(utc))
        o.names.utc = true;
    if (parser.isSet(local))
        o.names.utc = false;
    if (parser.isSet(keepSize)) {
        bool ok = false;
        const double gb = parser.value(keepSize).trimmed().toDouble(&ok);
        if (!ok || !(gb >= 0) || gb >= 1e9)
            return usage(QStringLiteral("--keep-size takes gigabytes, 0 or more (0: no limit)"));
        // Converted by the same function as the stored setting, so equal texts give equal limits.
        // Only maxBytes is taken over, which leaves the age limit alone.
        o.keep.maxBytes = RetentionLimitsFromTexts(parser.value(keepSize), {}).maxBytes;
    }
    if (parser.isSet(keepDays)) {
        const auto v = intIn(parser.value(keepDays), 0, 1000000);
        if (!v)
            return usage(QStringLiteral("--keep-days takes a number of days, 0 or more (0: no limit)"));
        o.keep.maxAgeDays = *v;
    }
    const QFileInfo folder(o.folder);
    if (!folder.isDir())
        return failed(o.folder + QStringLiteral(": no such folder"));
    if (!folder.isWritable())
        return failed(o.folder + QStringLiteral(": cannot be written"));
    // Has to come before captureDevice() below, so that the variable is set when the device is
    // created. It applies to the whole process.
    if (parser.isSet(source)) {
        const QString name = parser.value(source).trimmed();
        if (name.isEmpty())
            return usage(QStringLiteral("--source takes the name of an input"));
        // The sound server's client library takes the input to record from here.
        qputenv("PULSE_SOURCE", name.toLocal8Bit());
    }

    // The signals are caught before the recording starts, so that none ends it half-written.
    TerminationSignals termination;
    std::unique_ptr<CaptureDevice> device;
    try {
        device = seams.captureDevice();
    } catch (const AppError &e) {
        return failed(QStringLiteral("cannot record: ") + e.message());
    }
    // The options are copied, since onBurst still reads o.names. The device is declared earlier
    // and so outlives the recorder that refers to it.
    LiveVox vox(o, *device, *seams.disk, *seams.clock, *seams.codecs);
    int exitCode = VoxExit::Done;
    QEventLoop loop;
    // Burst lines are printed only for a terminal; removals, notices and failures go to the error
    // stream in either case.
    vox.onBurst = [&](const LiveBurst &b) {
        if (terminal)
            print(out, QStringLiteral("%1  %2  %3\n")
                           .arg(b.began.toString(o.names.utc ? QStringLiteral("yyyy-MM-dd HH:mm:ss'Z'")
                                                             : QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                FormatMilliseconds(b.lengthMs), QDir::toNativeSeparators(b.file)));
    };
    vox.onRemoved = [&](const RetentionRemoval &r) {
        print(
            err,
            QStringLiteral("%1: removed %2 (%3)\n").arg(program, QDir::toNativeSeparators(r.path), r.reason));
    };
    vox.onNotice = [&](const QString &text) { print(err, program + QStringLiteral(": ") + text + u'\n'); };
    // The recorder has already finished the recording when it calls this, so all that is left is
    // to keep the exit code and leave the loop.
    vox.onFailed = [&](const QString &text) {
        exitCode = failed(text);
        loop.quit();
    };
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &loop, [&] {
        vox.stop();
        loop.quit();
    });
    try {
        vox.start();
    } catch (const AppError &e) {
        QString text = e.message();
        // Some messages hold a line break in this order; it becomes a space so that the error
        // stays on one line.
        text.replace(QStringLiteral("\n\r"), QStringLiteral(" "));
        return failed(QStringLiteral("cannot record: ") + text);
    }
    if (terminal)
        print(err, QStringLiteral("%1: recording into %2; Ctrl+C ends\n")
                       .arg(program, QDir::toNativeSeparators(vox.fileName())));
    // quit() has no effect on a loop that is not running yet, so a request that came during the
    // start would be lost and the loop would never end without this test.
    if (!termination.wasRequested())
        loop.exec();
    // Does nothing after a stop from the signal handler, and ends the recording when the loop was
    // never entered.
    vox.stop();
    return exitCode;
}
