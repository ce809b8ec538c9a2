// SPDX-License-Identifier: GPL-3.0-or-later
// The properties that name our streams at the sound server, and the environment of the
// programs we start, which must not carry them.
#include "devices/QtDesktopLauncher.h"
#include "platform/StreamProperties.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

const QString kOurs = StreamProperties::Text();

struct PropCase {
    const char *name;
    QString before;  // PULSE_PROP_OVERRIDE before the announcement; null: unset
    QString after;   // PULSE_PROP_OVERRIDE after it
};

void PrintTo(const PropCase &c, std::ostream *os) { *os << c.name; }

class AnnounceTest : public ::testing::TestWithParam<PropCase> {
protected:
    void TearDown() override { qunsetenv("PULSE_PROP_OVERRIDE"); }
};

TEST_P(AnnounceTest, AddsOursOnceAndGivesChildrenTheUsersOwn) {
    const PropCase &c = GetParam();
    if (c.before.isNull())
        qunsetenv("PULSE_PROP_OVERRIDE");
    else
        qputenv("PULSE_PROP_OVERRIDE", c.before.toUtf8());
    StreamProperties::Announce();
    StreamProperties::Announce();  // a second stand-in announces again
    EXPECT_EQ(qEnvironmentVariable("PULSE_PROP_OVERRIDE"), c.after);

    const QProcessEnvironment children = StreamProperties::EnvironmentForOtherPrograms();
    EXPECT_EQ(children.contains(QStringLiteral("PULSE_PROP_OVERRIDE")), !c.before.isEmpty());
    EXPECT_EQ(children.value(QStringLiteral("PULSE_PROP_OVERRIDE")), c.before.isNull() ? QString() : c.before);
}

INSTANTIATE_TEST_SUITE_P(
    Environments, AnnounceTest,
    ::testing::Values(PropCase{"Unset", QString(), kOurs},
                      // The user's own properties come last, so theirs win at the server.
                      PropCase{"UsersOwn", QStringLiteral("media.role='phone'"), kOurs + QStringLiteral(" media.role='phone'")},
                      PropCase{"Empty", QStringLiteral(""), kOurs}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(StreamPropertiesText, NamesTheProgramItsIconAndRole) {
    EXPECT_TRUE(kOurs.contains(QStringLiteral("application.name='Sentrel'")));
    EXPECT_TRUE(kOurs.contains(QStringLiteral("application.icon_name='org.example.sentrel.Sentrel'")));
    EXPECT_TRUE(kOurs.contains(QStringLiteral("media.role='production'")));
    // Only text that the user put there is left for other programs.
    EXPECT_EQ(StreamProperties::WithoutOurProperties(QStringLiteral("application.name='Other'")),
              QStringLiteral("application.name='Other'"));
}

// A program started through the real launcher sees the user's own properties only.
TEST(StreamPropertiesLauncher, ProgramsWeStartAreNotListedAsUs) {
    QTemporaryDir tmp;
    const QString out = tmp.filePath(QStringLiteral("env"));
    qputenv("PULSE_PROP_OVERRIDE", "media.role='phone'");
    StreamProperties::Announce();
    QtDesktopLauncher launcher;
    ASSERT_TRUE(launcher.startProgram(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("printf '%s' \"$PULSE_PROP_OVERRIDE\" > \"$1.part\" && mv \"$1.part\" \"$1\""),
         QStringLiteral("sh"), out}));
    qunsetenv("PULSE_PROP_OVERRIDE");
    QDeadlineTimer deadline(20000);
    while (!QFileInfo::exists(out) && !deadline.hasExpired())
        QThread::msleep(20);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("media.role='phone'"));
}

}  // namespace
