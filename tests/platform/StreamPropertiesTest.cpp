// The properties that name our streams at the sound server, and the environment of the
// programs we start, which must not carry them.
#include "platform/StreamProperties.h"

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

}  // namespace
