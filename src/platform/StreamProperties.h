// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the sound server names our streams. Without this it lists them under the client
// library's guess from the process, so the volume control can neither show whose stream it
// is reliably nor remember where the user routed it.
//
// The properties reach the server through the PULSE_PROP_OVERRIDE environment variable,
// which the sound server's client library reads when it connects (also when it reconnects
// at every new connection, so it stays set for the life of the process). Its values replace
// those a connection names itself with (PULSE_PROP would not replace them). Programs we
// start must not inherit it, or they would be listed as us: EnvironmentForOtherPrograms()
// takes it out again.
#include <QProcessEnvironment>
#include <QString>

namespace StreamProperties {
// The desktop id of the program (its desktop entry is <id>.desktop) and its icon's name.
inline const QString kAppId = QStringLiteral("org.example.sentrel.Sentrel");

// The properties, in the client library's "key='value' ..." form.
QString Text();

// Adds the properties to PULSE_PROP_OVERRIDE, before any properties the user put there
// (the user's win). Idempotent. Call before the first connection to the sound server, while
// no other thread reads the environment.
void Announce();

// The process environment with our properties taken out of PULSE_PROP_OVERRIDE again (the
// variable is removed when nothing of the user's is left in it).
QProcessEnvironment EnvironmentForOtherPrograms();
QString WithoutOurProperties(const QString &pulseProp);
}  // namespace StreamProperties
