// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/StreamProperties.h"

#include <QtGlobal>

namespace StreamProperties {

// A single arg() call fills both %1 places, so the application id and the icon name are the same
// string.
QString Text() {
    return QStringLiteral("application.name='Sentrel' application.id='%1' application.icon_name='%1' "
                          "media.role='production'")
        .arg(kAppId);
}

void Announce() {
    const QString current = qEnvironmentVariable("PULSE_PROP_OVERRIDE");
    const QString ours = Text();
    // The trailing space makes the match end at a whole property: a value that merely begins with
    // the same characters does not count as already announced.
    if (current == ours || current.startsWith(ours + QLatin1Char(' ')))
        return;
    qputenv("PULSE_PROP_OVERRIDE", (current.isEmpty() ? ours : ours + QLatin1Char(' ') + current).toUtf8());
}

QString WithoutOurProperties(const QString &pulseProp) {
    const QString ours = Text();
    if (pulseProp == ours)
        return {};
    // Skips one character more than our text, the space Announce() put between it and the user's
    // properties.
    if (pulseProp.startsWith(ours + QLatin1Char(' ')))
        return pulseProp.mid(ours.size() + 1);
    return pulseProp;
}

QProcessEnvironment EnvironmentForOtherPrograms() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("PULSE_PROP_OVERRIDE")))
        return env;
    const QString rest = WithoutOurProperties(env.value(QStringLiteral("PULSE_PROP_OVERRIDE")));
    // Also true when the variable was set but empty, so it is then removed too.
    if (rest.isEmpty())
        env.remove(QStringLiteral("PULSE_PROP_OVERRIDE"));
    else
        env.insert(QStringLiteral("PULSE_PROP_OVERRIDE"), rest);
    return env;
}

}  // namespace StreamProperties
