// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/CommandLine.h"

#include "shell/AppSettings.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace {

// Options that QGuiApplication and QApplication take out of the command line themselves.
struct ToolkitOption {
    const char *name;
    // Decides whether the parser consumes the next argument. With false for "style", "-style
    // fusion" would leave "fusion" as a positional argument, which is rejected further down.
    bool takesValue;
};
constexpr ToolkitOption kToolkitOptions[] = {
    {"platform", true},   {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qmljsdebugger", true}, {"qwindowgeometry", true}, {"qwindowicon", true},   {"qwindowtitle", true},
    {"session", true},    {"display", true},            {"geometry", true},      {"style", true},
    {"stylesheet", true}, {"name", true},               {"title", true},         {"visual", true},
    {"ncols", true},      {"reverse", false},           {"widgetcount", false},  {"nograb", false},
    {"dograb", false},    {"sync", false},              {"cmap", false},
};

}  // namespace

// Works from the list alone and neither prints nor exits: texts and exit code go back in the
// result. The first match wins, in the order parse error, help, version, conversion, stray
// arguments, normal start, so "--help --version" shows the help, while an unknown option beside
// --help is still an error.
CommandLine ParseCommandLine(const QStringList &arguments) {
    CommandLine result;
    // Only the file name is kept, so "/usr/bin/sentrel" shows as "sentrel" in the messages.
    const QString program =
        arguments.isEmpty() ? QStringLiteral("sentrel") : QFileInfo(arguments.first()).fileName();

    QCommandLineParser parser;
    // "-style fusion" is one option, as QApplication reads it, not the letters s, t, y...
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral(
        "Voice-operated recorder for radio scanners and receivers: records the sound card's "
        "input to WAV files only while the level is above the trigger, with an activity log "
        "of every burst.\n\n"
        "Recordings and their logs are written to the current folder. With --desktop (as "
        "the desktop menu starts it) they go to the Sentrel folder in your Music folder "
        "($XDG_MUSIC_DIR/Sentrel, or ~/Sentrel when there is no Music folder), which is "
        "created on first start."));
    // Qt's own help option would add --help-all, which needs an application object.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show these options and exit."));
    parser.addOption(help);
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    parser.addOption(version);
    const QCommandLineOption desktop(
        QStringLiteral("desktop"),
        QStringLiteral("Work in the per-user recordings folder instead of the current folder."));
    parser.addOption(desktop);
    // An option takes one value per use, so SOURCE belongs to --convert and TARGET arrives as a
    // positional argument.
    const QCommandLineOption convert(
        QStringLiteral("convert"),
        QStringLiteral("Convert the WAV file <source> into the file named after it, in the format of "
                       "--format, without a window: --convert SOURCE TARGET --format TEXT."),
        QStringLiteral("source"));
    parser.addOption(convert);
    const QCommandLineOption format(
        QStringLiteral("format"),
        QStringLiteral("The format of --convert: a text of the format chooser, e.g. \"IMA ADPCM 8.000 kHz, "
                       "4 Bit, Mono\", or a short form, e.g. \"ima,8000,mono\" or "
                       "\"mp3,22050,stereo,32kbps\"; \"list\" shows them all."),
        QStringLiteral("text"));
    parser.addOption(format);
    // Registered only so that the parser does not reject them as unknown; their values are not
    // read here. A name that is already registered is refused, so table entries must differ from
    // each other and from the options above.
    for (const ToolkitOption &o : kToolkitOptions) {
        QCommandLineOption option(QString::fromLatin1(o.name));
        if (o.takesValue)
            option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    // Fills in the shared result and returns a copy, so callers must return it at once. For a
    // stray "x" the error reads "sentrel: unexpected argument 'x'", followed by the hint line.
    const auto fail = [&](const QString &message) {
        result.action = CommandLine::Action::Exit;
        result.exitCode = 2;
        result.error = program + QStringLiteral(": ") + message + QStringLiteral("\nTry '") + program
                       + QStringLiteral(" --help' for more information.\n");
        return result;
    };

    // The parser skips the first entry as the program name, so an empty list is given one to skip.
    if (!parser.parse(arguments.isEmpty() ? QStringList{program} : arguments))
        return fail(parser.errorText());
    if (parser.isSet(help)) {
        result.action = CommandLine::Action::Exit;
        // The parser names the program from the application object, which does not exist
        // yet: the usage line names it from the command line instead.
        const QString text = parser.helpText();
        result.output = QStringLiteral("Usage: ") + program + QStringLiteral(" [options]")
                        + text.mid(text.indexOf(QLatin1Char('\n')));
        return result;
    }
    if (parser.isSet(version)) {
        result.action = CommandLine::Action::Exit;
        result.output = QStringLiteral("Sentrel ") + AppSettings::ProgramVersion + QLatin1Char('\n');
        return result;
    }
    // Without --format the value is empty and this is false. Case and outer spaces are ignored, so
    // " LIST " counts too.
    const bool list = parser.value(format).trimmed().compare(QStringLiteral("list"), Qt::CaseInsensitive) == 0;
    if (parser.isSet(convert) || list) {
        const QStringList rest = parser.positionalArguments();
        // "--format list" needs neither source nor target. One positional argument at most is
        // accepted, and a missing one passes this check.
        if (rest.size() > 1 || !parser.isSet(format))
            return fail(QStringLiteral("Usage: Sentrel --convert SOURCE TARGET --format TEXT"));
        result.action = CommandLine::Action::Convert;
        result.convertSource = parser.value(convert);
        // Gives an empty string when there is no positional argument, where indexing would be out
        // of range.
        result.convertTarget = rest.value(0);
        result.convertFormat = parser.value(format);
        return result;
    }
    // Reached only without --convert and with a format other than "list", which would otherwise be
    // silently ignored.
    if (parser.isSet(format))
        return fail(QStringLiteral("--format goes with --convert"));
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument '") + parser.positionalArguments().first()
                    + QLatin1Char('\''));
    // A conversion has already returned by now, so --desktop has no effect on it.
    result.desktopStart = parser.isSet(desktop);
    return result;
}
