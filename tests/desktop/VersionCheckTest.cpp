// SPDX-License-Identifier: GPL-3.0-or-later
// The update check's judgement of a published text against our version.
#include "desktop/VersionCheck.h"

#include <gtest/gtest.h>

namespace {

// Checks the verdict on a published text without window or network. JudgeUpdate gets our version
// and the downloaded bytes, or nullopt for a failed download, and answers Newer, Current or
// Failed; CompareVersions and PublishedVersionText are tested on their own. The table rows fix the
// accepted form: numbers joined by single dots, with white space allowed only around them.
struct JudgeCase {
    const char *name;
    std::optional<QByteArray> published;
    UpdateVerdict verdict;
};

TEST(VersionCheck, PublishedTextsAgainstVersionTwoPointZero) {
    // Trimmed, this text would be a valid 2.1 and count as Newer, so the length has to be judged
    // before the padding is dropped.
    const QByteArray longPadding(300, ' ');
    // An older version such as 1.9 is Failed, not Current: a site that publishes less than we run
    // is not believed.
    const JudgeCase cases[] = {
        {"newer minor", QByteArray("2.1"), UpdateVerdict::Newer},
        {"same", QByteArray("2.0"), UpdateVerdict::Current},
        {"same with a line break", QByteArray("2.0\n"), UpdateVerdict::Current},
        {"same with CR LF and spaces", QByteArray(" 2.0\r\n"), UpdateVerdict::Current},
        {"same with fewer numbers", QByteArray("2"), UpdateVerdict::Current},
        {"ten is newer than two", QByteArray("10.0"), UpdateVerdict::Newer},
        {"third number", QByteArray("2.0.1"), UpdateVerdict::Newer},
        {"older", QByteArray("1.9"), UpdateVerdict::Failed},
        {"empty", QByteArray(""), UpdateVerdict::Failed},
        {"only a line break", QByteArray("\n"), UpdateVerdict::Failed},
        {"error page", QByteArray("<html><body><h1>502 Bad Gateway</h1></body></html>"), UpdateVerdict::Failed},
        {"prefixed", QByteArray("v2.1"), UpdateVerdict::Failed},
        {"words after", QByteArray("2.1 beta"), UpdateVerdict::Failed},
        {"two lines", QByteArray("2.1\n2.2"), UpdateVerdict::Failed},
        {"empty number", QByteArray("2..1"), UpdateVerdict::Failed},
        {"trailing dot", QByteArray("2.1."), UpdateVerdict::Failed},
        {"negative", QByteArray("-2.1"), UpdateVerdict::Failed},
        {"number too long", QByteArray("9999999999.0"), UpdateVerdict::Failed},
        {"too long a file", QByteArray("2.1") + longPadding, UpdateVerdict::Failed},
        {"download failed", std::nullopt, UpdateVerdict::Failed},
    };
    for (const JudgeCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JudgeUpdate(QStringLiteral("2.0"), c.published), c.verdict);
    }
}

// The published 2.1 is fine here; our own text has words after the number, so there is nothing to
// compare and no offer may follow.
TEST(VersionCheck, AnUnusableVersionOfOursFailsInsteadOfOffering) {
    EXPECT_EQ(JudgeUpdate(QStringLiteral("2.0 beta"), QByteArray("2.1")), UpdateVerdict::Failed);
}

TEST(VersionCheck, NumbersCompareOneByOne) {
    struct Case {
        QList<int> a, b;
        int result;
    };
    // Missing numbers count as 0, so {2} equals {2, 0, 0}. The first difference decides: {1, 99}
    // is below {2}, and {2, 10} is above {2, 9} because numbers, not characters, are compared.
    const Case cases[] = {
        {{2, 0}, {2, 0}, 0},  {{2}, {2, 0, 0}, 0},   {{10, 0}, {2, 0}, 1}, {{2, 0}, {10, 0}, -1},
        {{2, 10}, {2, 9}, 1}, {{2, 0, 1}, {2, 0}, 1}, {{1, 99}, {2}, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CompareVersions(c.a, c.b), c.result);
}

// The text is placed in the middle of the offer's sentence, where a line break would split it.
TEST(VersionCheck, TheOfferShowsTheNumberWithoutItsLineBreak) {
    EXPECT_EQ(PublishedVersionText("2.1\r\n"), QStringLiteral("2.1"));
}

}  // namespace
