/*
 * Runs StrToInt over a table of texts, comparing the number for valid ones and the AppError
 * message for the others. The message must quote the text exactly as given, spaces included. The
 * rows share one test body, where valid picks the branch, so value is not read for a row marked
 * invalid.
 */
#include "platform/AppError.h"
#include "shell/Convert.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

struct IntCase {
    const char *text;
    bool valid;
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
            // Reached when StrToInt returns normally; without it a text wrongly accepted would
            // pass unnoticed.
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const AppError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("'%1' is not a valid integer value").arg(text));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, StrToIntTest,
    ::testing::Values(IntCase{"10", true, 10}, IntCase{"0", true, 0}, IntCase{"  12", true, 12},
                      IntCase{"-5", true, -5}, IntCase{"+7", true, 7}, IntCase{"007", true, 7},
                      IntCase{"2147483647", true, 2147483647}, IntCase{"-2147483648", true, -2147483647 - 1},
                      IntCase{"", false, 0}, IntCase{" ", false, 0}, IntCase{"-", false, 0},
                      IntCase{"abc", false, 0}, IntCase{"12 ", false, 0}, IntCase{"1.5", false, 0},
                      IntCase{"2147483648", false, 0}, IntCase{"-2147483649", false, 0},
                      IntCase{"99999999999999999999", false, 0}, IntCase{"b8Bit", false, 0}));

}  // namespace
