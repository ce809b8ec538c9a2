// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Settings of this build of the program: the author credit of the window caption, the web
// site (the settings store's "SiteAddress" may replace it), the two mail addresses and the
// about box's terms text. Fixed at build time.
#include <QString>

namespace AppSettings {
inline const QString AuthorCredit = QStringLiteral("the Sentrel developers");
inline const QString SiteAddress = QStringLiteral("https://sentrel.example.org");
inline const QString AuthorMailAddress = QStringLiteral("author@sentrel.example.org");
inline const QString BugMailAddress = QStringLiteral("bugs@sentrel.example.org");
inline const QString TermsOfUseText = QStringLiteral(
    "Sentrel is free software. It comes with no warranty of any kind; you use it at your own "
    "risk. Check the laws of your country before you record radio traffic.");
inline const QString ProgramVersion = QStringLiteral("2.0");
}  // namespace AppSettings
