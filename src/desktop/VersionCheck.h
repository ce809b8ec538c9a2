// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The judgement of the update check: is the published text a version number, and is it
// newer than ours? Versions are dot-separated numbers compared number by number, so 10.0 is
// newer than 2.0 and 2 equals 2.0. Pure functions.
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The most a published version text may hold; anything longer is not a version file.
inline constexpr qint64 kMaxVersionTextBytes = 256;

// The numbers of a version text ("2.0" -> {2, 0}). Surrounding white space (a line break
// after the number) is ignored. None when the text is not digits separated by single dots,
// or a number has more than nine digits.
std::optional<QList<int>> ParseVersion(const QString &text);

// -1, 0 or 1 as a is older than, the same as or newer than b; missing numbers count as 0.
int CompareVersions(const QList<int> &a, const QList<int> &b);

enum class UpdateVerdict {
    Current,   // the published version is ours
    Newer,     // a newer version is published
    Failed,    // nothing usable was published, or only an older version
};

// The published bytes (none when the download failed) against our version text.
UpdateVerdict JudgeUpdate(const QString &current, const std::optional<QByteArray> &published);

// The published version as shown in the offer: the text without surrounding white space.
QString PublishedVersionText(const QByteArray &published);
