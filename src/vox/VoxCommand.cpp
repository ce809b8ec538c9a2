// SPDX-License-Identifier: GPL-3.0-or-later
#include "vox/VoxCommand.h"

#include "log/LogText.h"
#include "log/SplitCommand.h"
#include "platform/AppError.h"
#include "shell/AppSettings.h"
#include "shell/RegularFile.h"
#include "shell/SettingsStore.h"
#include "shell/Texts.h"
#include "vox/CommandText.h"
#include "vox/LiveVoxCommand.h"
#include "vox/OfflineVox.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <optional>

namespace {

using vox_command::intIn;
using vox_command::print;

// A gate's run lasts seconds: the machine's time zone is read once for all of it. With TZ
// unset the C library looks at /etc/localtime again for every local time, twice a row.
// TZ empty or set already is left as it is; so is a machine without a zone file.
void keepTimeZoneForRun() {
    // The leading colon makes the C library take the rest as the path of a zone file. The test
    // asks whether TZ is set, not whether it holds text, because an empty TZ means UTC and must
    // stay so.
    if (!qEnvironmentVariableIsSet("TZ") && QFileInfo(QStringLiteral("/etc/localtime")).isReadable())
        qputenv("TZ", ":/etc/localtime");
}

// The recorder's stored trigger and decay, as the recorder reads them at start-up.
void storedDefaults(const QString &settingsPath, int &trigger, int &decay) {
    // Without a store both references keep what the caller put in them, so they must hold the
    // design values before the call.
    if (settingsPath.isEmpty() || !QFileInfo::exists(settingsPath))
        return;
    try {
        const SettingsStore store(settingsPath);
        const QString key = QString::fromUtf16(kSettingsKey);
        const QString t = store.readValue(key, QStringLiteral("Trigger"));
        // Blank text leaves the trigger alone. Text that is no number reads as 0 and is raised to
        // 1, and "250" comes down to 100.
        if (!t.trimmed().isEmpty())
            trigger = std::clamp(t.trimmed().toInt(), 1, 100);  // the slider's range
        const QString d = store.readValue(key, QStringLiteral("Delay"));
        // A decay that intIn does not accept is dropped, not clamped, and the caller's value
        // stays.
        if (const auto v = intIn(d, 1, 10))
            decay = *v;
    } catch (const AppError &) {
        // An unreadable store: the design values.
    }
}

// One line on `err` that is redrawn in place: show() begins with a carriage return and writes no
// newline, so end() has to run before other text goes to the terminal, or that text would continue
// the bar's line.
class ProgressBar {
public:
    // The clock starts at construction and the speed is counted from there, so the bar is made
    // just before the run.
    ProgressBar(std::FILE *err, bool on) : m_err(err), m_on(on) { m_clock.start(); }
    void show(const VoxProgress &p) {
        if (!m_on)
            return;
        constexpr int kWidth = 30;
        const int percent = int(p.share * 100.0);
        // At least 1 ms, because the speed is divided by it: 60000 ms of audio after 500 ms shows
        // as 120x.
        const qint64 elapsed = std::max<qint64>(1, m_clock.elapsed());
        // A new line at most every 100 ms, or when the share moves on.
        if (m_shown && percent == m_percent && elapsed - m_drawnAt < 100)
            return;
        m_percent = percent;
        m_drawnAt = elapsed;
        // A share of 0.5 gives 50 %, 15 marks and 15 blanks. The share has to lie in 0..1, or one
        // of the two counts would be negative.
        const int filled = int(p.share * kWidth);
        const double speed = double(p.audioMs) / double(elapsed);
        print(m_err, QStringLiteral("\r[%1%2] %3%  %4 bursts  %5x real time ")
                         .arg(QString(filled, u'#'), QString(kWidth - filled, u' '))
                         .arg(percent, 3)
                         .arg(p.bursts)
                         .arg(speed, 0, 'f', 0));
        m_shown = true;
    }
    void end() {
        // A bar that was never drawn gets no newline, and clearing the flag makes a second call
        // print nothing.
        if (m_shown)
            print(m_err, QStringLiteral("\n"));
        m_shown = false;
    }

private:
    std::FILE *m_err;
    bool m_on;
    bool m_shown = false;
    int m_percent = -1;
    qint64 m_drawnAt = 0;
    QElapsedTimer m_clock;
};

}  // namespace

// Works in stages, each of which may return: --live, the options that only print, --split, the
// option values, the checks on the files, then the gate itself. Nothing is gated until the checks
// have passed. A wrong command line returns BadArguments through usage(); trouble with files or
// codecs returns Failed.
int RunVoxCommand(const QStringList &arguments, const VoxCommandSeams &seams, std::FILE *out, std::FILE *err,
                  bool terminal) {
    // The recorder without a window has a command line of its own (vox/LiveVoxCommand.h).
    if (arguments.contains(QStringLiteral("--live")))
        return RunLiveVoxCommand(arguments, seams, out, err, terminal);
    // Messages carry the name the program was started under, without its folder; an empty argument
    // list falls back to the fixed name.
    const QString program =
        arguments.isEmpty() ? QStringLiteral("sentrel-vox") : QFileInfo(arguments.first()).fileName();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Gates a long recording made elsewhere into a short WAV file of its transmissions, back to "
        "back, with the activity log beside it (OUTPUT with the extension .log), as the recorder "
        "would have written them had the input come through the sound card."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show these options and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    const QCommandLineOption trigger(
        QStringLiteral("trigger"),
        QStringLiteral("Trigger level 0..100: sound above it is written (default: the recorder's, else 10)."),
        QStringLiteral("level"));
    const QCommandLineOption decay(
        QStringLiteral("decay"),
        QStringLiteral("Decay of the level meter 1..16: higher holds the gate open longer (default: the "
                       "recorder's, else 1)."),
        QStringLiteral("n"));
    const QCommandLineOption format(
        QStringLiteral("format"),
        QStringLiteral("Recording format, as for Sentrel --convert: a short form such as \"pcm,8000,8bit,mono\" (the "
                       "default), \"pcm,22050,16bit\" or \"ima,8000,mono\", or the format chooser's text; "
                       "\"--format list\" lists them all."),
        QStringLiteral("text"));
    const QCommandLineOption start(
        QStringLiteral("start"),
        QStringLiteral("Date and time of the input's first sound, \"YYYY-MM-DD HH:MM:SS\", for the log's "
                       "date and time (default: the input's modification time less its length)."),
        QStringLiteral("time"));
    const QCommandLineOption noLog(QStringLiteral("no-log"), QStringLiteral("Write no activity log."));
    const QCommandLineOption force(QStringLiteral("force"),
                                   QStringLiteral("Replace OUTPUT and its log when they exist."));
    const QCommandLineOption split(
        QStringLiteral("split"),
        QStringLiteral(
            "sentrel-vox --split RECORDING.wav FOLDER: write each call of the recording's activity log "
            "(RECORDING.log) to a WAV file of its own in FOLDER, named by its date and time, with the "
            "index calls.csv; existing files are kept (a taken name gets -2, -3...)."));
    // The parser knows an option only once it is added here. A new option that --split does not
    // take belongs in the list of the --split branch as well.
    for (const QCommandLineOption *o :
         {&help, &version, &trigger, &decay, &format, &start, &noLog, &force, &split})
        parser.addOption(*o);
    parser.addPositionalArgument(QStringLiteral("INPUT"),
                                 QStringLiteral("The recording: WAV, FLAC, MP3, Ogg or any file FFmpeg reads."));
    parser.addPositionalArgument(QStringLiteral("OUTPUT.wav"), QStringLiteral("The gated WAV file to write."));

    const auto usage = [&](const QString &message) {
        print(err, program + QStringLiteral(": ") + message + QStringLiteral("\nTry '") + program
                       + QStringLiteral(" --help' for more information.\n"));
        return VoxExit::BadArguments;
    };
    // parse() reports errors to the caller, where process() would print them and end the process
    // itself. It expects the program's name as the first entry, hence the substitute for an empty
    // list.
    if (!parser.parse(arguments.isEmpty() ? QStringList{program} : arguments))
        return usage(parser.errorText());
    if (parser.isSet(help)) {
        const QString text = parser.helpText();
        // Qt's help text opens with a usage line of its own. It is cut off at the first newline
        // and replaced, since it cannot show the two forms of the command.
        print(out, QStringLiteral("Usage: ") + program
                       + QStringLiteral(" [options] INPUT OUTPUT.wav\n       ") + program
                       + QStringLiteral(" --split RECORDING.wav FOLDER")
                       + text.mid(text.indexOf(QLatin1Char('\n'))));
        return VoxExit::Done;
    }
    if (parser.isSet(version)) {
        print(out, program + QLatin1Char(' ') + AppSettings::ProgramVersion + QLatin1Char('\n'));
        return VoxExit::Done;
    }
    // Handled before the positional arguments are counted, so that "--format list" works without
    // an INPUT and an OUTPUT. Listing goes through the codecs and can therefore fail with an
    // AppError.
    if (parser.isSet(format) && parser.value(format).trimmed().compare(QStringLiteral("list"), Qt::CaseInsensitive) == 0) {
        QStringList lines;
        try {
            lines = seams.codecs->formatList();
        } catch (const AppError &e) {
            print(err, program + QStringLiteral(": ") + e.message() + QLatin1Char('\n'));
            return VoxExit::Failed;
        }
        for (const QString &line : lines)
            print(out, line + u'\n');
        return VoxExit::Done;
    }
    const QStringList files = parser.positionalArguments();
    if (parser.isSet(split)) {
        // Options of the gate are refused, not ignored. The message takes the last of the option's
        // names, which for these is the long and only one.
        for (const QCommandLineOption *o : {&trigger, &decay, &format, &start, &noLog, &force})
            if (parser.isSet(*o))
                return usage(QStringLiteral("--split takes no --") + o->names().constLast());
        if (files.size() != 2)
            return usage(QStringLiteral("--split needs a RECORDING.wav and a FOLDER"));
        // Whatever non-zero code the split returns becomes Failed, so callers see only the codes
        // of VoxExit.
        return RunSplitCommand(program, files[0], files[1], out, err, terminal) == 0 ? VoxExit::Done
                                                                                     : VoxExit::Failed;
    }
    if (files.size() != 2)
        return usage(QStringLiteral("an INPUT and an OUTPUT.wav are needed"));

    VoxOptions o;
    o.input = files[0];
    o.output = files[1];
    // The stored values go in first so that --trigger and --decay, read next, override them.
    storedDefaults(seams.settingsPath, o.trigger, o.decay);
    if (parser.isSet(trigger)) {
        // The command line takes 0 too, while a stored trigger is held to 1..100. A value out of
        // range is an error here, not clamped.
        const auto v = intIn(parser.value(trigger), 0, 100);
        if (!v)
            return usage(QStringLiteral("--trigger takes a level from 0 to 100"));
        o.trigger = *v;
    }
    if (parser.isSet(decay)) {
        // The range is wider than the 1..10 accepted from the store.
        const auto v = intIn(parser.value(decay), 1, 16);
        if (!v)
            return usage(QStringLiteral("--decay takes a number from 1 to 16"));
        o.decay = *v;
    }
    if (parser.isSet(format)) {
        QString why;
        std::optional<WaveFormat> f;
        try {
            // Two failures are kept apart: an exception means the codecs could not do their work
            // (Failed), an empty result means the text names no format (BadArguments, with the
            // reason from `why`).
            f = seams.codecs->formatFromText(parser.value(format), &why);
        } catch (const AppError &e) {
            print(err, program + QStringLiteral(": ") + e.message() + QLatin1Char('\n'));
            return VoxExit::Failed;
        }
        if (!f)
            return usage(QStringLiteral("--format: ") + why + QStringLiteral(" (--format list shows them all)"));
        o.format = *f;
    }
    if (parser.isSet(start)) {
        // The text has to match the pattern in full, so a date without a time is refused.
        o.start = QDateTime::fromString(parser.value(start).trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!o.start.isValid())
            return usage(QStringLiteral("--start takes a date and time as \"YYYY-MM-DD HH:MM:SS\""));
    }
    o.logging = !parser.isSet(noLog);

    const auto failed = [&](const QString &message) {
        print(err, program + QStringLiteral(": ") + message + QLatin1Char('\n'));
        return VoxExit::Failed;
    };
    const QFileInfo input(o.input);
    const QFileInfo output(o.output);
    if (!input.exists())
        return failed(o.input + QStringLiteral(": no such file"));
    // Canonical paths resolve symbolic links, so an OUTPUT that is a link to INPUT is caught
    // although the names differ. A missing file has no canonical path, hence the test for
    // existence first.
    if (output.exists() && input.canonicalFilePath() == output.canonicalFilePath())
        return failed(o.output + QStringLiteral(": is the input; the input is never overwritten"));
    const QString logPath = ChangeFileExt(o.output, QStringLiteral(".log"));
    // OUTPUT "take.log" would give the log the same name, and both would be written to one file.
    // Absolute paths are compared because neither file need exist yet.
    if (o.logging && QFileInfo(logPath).absoluteFilePath() == output.absoluteFilePath())
        return failed(o.output + QStringLiteral(": is the name of its own log; give the output another extension"));
    // Guards the input against the log: INPUT "rec.log" with OUTPUT "rec.wav" would otherwise have
    // its input replaced by the log.
    if (o.logging && QFileInfo(logPath).exists() && input.canonicalFilePath() == QFileInfo(logPath).canonicalFilePath())
        return failed(logPath + QStringLiteral(": is the input; the input is never overwritten"));
    // Only a regular file is ever replaced: a FIFO, a device or a socket in the output's
    // place is refused, with --force too.
    for (const QString &path : {o.output, logPath}) {
        // A folder is let through at this point because the checks below have their own messages
        // for it.
        const QString why = ReplaceableOutput(path);
        if (!why.isEmpty() && !QFileInfo(path).isDir())
            return failed(path + QStringLiteral(": ") + why
                          + QStringLiteral("; only a regular file is replaced"));
    }
    if (!parser.isSet(force)) {
        for (const QString &path : {o.output, logPath})
            if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
                return failed(path + QStringLiteral(": exists; use --force to replace it"));
    }
    // Without --force an existing folder has already been refused, so this stops the case where
    // --force is given.
    if (output.isDir())
        return failed(o.output + QStringLiteral(": is a folder"));

    // Must come before the gate runs, since the run's local times depend on it.
    keepTimeZoneForRun();
    OfflineVox vox(o, *seams.disk, *seams.codecs);
    ProgressBar bar(err, terminal);
    // The callback holds a reference to the bar, which therefore has to live as long as run() may
    // call it.
    vox.onProgress = [&bar](const VoxProgress &p) { bar.show(p); };
    VoxResult r;
    try {
        r = vox.run();
    } catch (const AppError &e) {
        // Ends the bar's line first, so that the error starts on a line of its own.
        bar.end();
        const QString text = e.message();
        // A message that already begins with the input's or output's path is passed on as it is;
        // others get the output's path in front, so that a path is named once.
        return failed(text.startsWith(o.input) || text.startsWith(o.output) ? text
                                                                            : o.output + QStringLiteral(": ") + text);
    }
    bar.end();
    // Log errors do not hold back the summary: they are printed first and decide the exit code at
    // the end.
    for (const QString &e : r.logErrors)
        print(err, program + QStringLiteral(": log: ") + e + QLatin1Char('\n'));
    print(out, QStringLiteral("%1: %2 of sound from %3 of input, %4 burst(s)%5\n")
                   .arg(o.output, FormatMilliseconds(r.recordedMs), FormatMilliseconds(r.inputMs))
                   .arg(r.bursts)
                   .arg(r.logPath.isEmpty() ? QString() : QStringLiteral("; log ") + r.logPath));
    // The summary has been printed by now, so a full disk yields both the figures of what was
    // written and a failing exit code.
    if (r.diskFull)
        return failed(QStringLiteral("the disk is full: %1 was closed after %2 of input; it is complete and playable")
                          .arg(o.output, FormatMilliseconds(r.inputMs)));
    return r.logErrors.isEmpty() ? VoxExit::Done : VoxExit::Failed;
}
