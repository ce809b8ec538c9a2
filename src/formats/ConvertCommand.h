// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The conversion from the command line: `Sentrel --convert SOURCE TARGET --format TEXT`.
// No window and no application object: the same ConvertFile as the window, with the real
// codec manager and disk space, progress written to a terminal and errors as texts.
#include <QString>
#include <cstdio>

// Exit codes of the command.
namespace ConvertExit {
constexpr int Done = 0;
constexpr int Failed = 1;       // the conversion failed or wrote nothing
constexpr int BadArguments = 2; // no target, or a format text that names no format
}  // namespace ConvertExit

// Converts source into target (replaced when it is a regular file) in the format
// `formatText` names (formats/FormatByText.h); "list" prints every recordable format's short
// form and text instead. Errors go to `err` with the texts of the window ("Unable to convert
// wave file", "This format is not valid for conversion") and the reason on the line after
// (the system's or the codec library's words). After a conversion the source's log is
// copied beside the target (CopyConversionLog), with a line on `out` saying what became of
// it. With `terminal` the percentage of the source converted is written to `err` as it
// grows.
int RunConvertCommand(const QString &source, const QString &target, const QString &formatText,
                      std::FILE *out, std::FILE *err, bool terminal);
