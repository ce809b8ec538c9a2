// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/AppError.h"
#include "shell/NumberText.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

struct IntCase {
    const char *text;
    bool valid;
    // Not compared when valid is false; the 0 in those rows is filler.
    int value;
};

void PrintTo(const IntCase &c, std::ostream *os) { *os << '"' << c.text << '"'; }

class StrToIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(StrToIntTest, ConvertsOrThrows) {
    const IntCase &c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    if (c.valid) {
        EXPECT_EQ(StrToInt(text), c.value);
    } else {
        try {
            StrToInt(text);
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const AppError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("'%1' is not a valid integer value").arg(text));
        }
    }
}

// Spaces are accepted before the number but not after it: "  12" gives 12, while "12 " throws. The
// lowest int is written as -2147483647 - 1 because 2147483648 does not fit an int, so negating it
// would give a wider type.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrToIntTest,
    ::testing::Values(IntCase{"10", true, 10}, IntCase{"0", true, 0}, IntCase{"  12", true, 12},
                      IntCase{"-5", true, -5}, IntCase{"+7", true, 7}, IntCase{"007", true, 7},
                      IntCase{"2147483647", true, 2147483647}, IntCase{"-2147483648", true, -2147483647 - 1},
                      IntCase{"", false, 0}, IntCase{" ", false, 0}, IntCase{"-", false, 0},
                      IntCase{"abc", false, 0}, IntCase{"12 ", false, 0}, IntCase{"1.5", false, 0},
                      IntCase{"2147483648", false, 0}, IntCase{"-2147483649", false, 0},
                      IntCase{"99999999999999999999", false, 0}, IntCase{"b8Bit", false, 0}));

// Lengths, sizes and counts held in 32 bits: the negative end, both sides of each edge.
TEST(ClampToInt32, KeepsWhatFitsAndHoldsTheRestAtTheEdges) {
    // Negatives become 0, not the lowest qint32, so results run from 0 to 2147483647. Cutting 5
    // GiB, 5368709120, down to its low 32 bits would give 1073741824, a believable but wrong size;
    // the row demands the upper edge.
    const struct {
        qint64 in;
        qint32 out;
    } cases[] = {
        {0, 0},
        {1, 1},
        {-1, 0},
        {1234567, 1234567},
        {2147483647LL, 2147483647},
        {2147483648LL, 2147483647},
        {5LL * 1024 * 1024 * 1024, 2147483647},  // a 5 GiB size
        {std::numeric_limits<qint64>::max(), 2147483647},
        {std::numeric_limits<qint64>::min(), 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ClampToInt32(c.in), c.out) << c.in;
    // This compiles only while ClampToInt32 can run at compile time, so a change that loses that
    // breaks the build.
    static_assert(ClampToInt32(-7) == 0);
}

}  // namespace
