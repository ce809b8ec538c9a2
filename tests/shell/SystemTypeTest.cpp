// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/SystemType.h"

#include <gtest/gtest.h>

// Checks the step from a version record to a numeric system code and the step from that code to a
// display name. Each table row holds the fields of a record with the code and name expected for
// it, and one parameterised test takes the row through both steps. A last test does the same with
// the record of the running system.
struct VersionCase {
    bool queried;
    PlatformId platform;
    int major, minor;
    const char *servicePack;
    int code;
    const char *name;
    // GoogleTest finds this by argument-dependent lookup and uses it to describe a failing row. It
    // leaves out queried, so the first row and the Windows XP row print alike.
    friend void PrintTo(const VersionCase &c, std::ostream *os) {
        *os << static_cast<int>(c.platform) << ' ' << c.major << '.' << c.minor << " sp '"
            << c.servicePack << "'";
    }
};

class SystemTypeTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(SystemTypeTest, CodeAndName) {
    const auto &c = GetParam();
    VersionRecord v{c.queried, c.platform, c.major, c.minor, QString::fromLatin1(c.servicePack)};
    const int code = GetSystemType(v);
    // A non-fatal check, so the name is compared as well when the code is wrong. The name is
    // looked up from the code returned, not from the one expected.
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(SystemTypeNames(code).toStdString(), c.name);
}

using P = PlatformId;
// Versions must match closely: 4.20 and 5.2 give -1, though 3.51 shares code 4 with NT 4.0. The
// service pack counts with its blanks, so " A " gives Windows 98 SE and "A" plain Windows 98. The
// first row has the numbers of Windows XP but was not queried, which alone makes it -1.
INSTANTIATE_TEST_SUITE_P(
    Table, SystemTypeTest,
    ::testing::Values(VersionCase{false, P::WinNT, 5, 1, "", -1, "Unknown"},
                      VersionCase{true, P::Win9x, 4, 0, "", 0, "Windows 95"},
                      VersionCase{true, P::Win9x, 4, 10, "", 1, "Windows 98"},
                      VersionCase{true, P::Win9x, 4, 10, "A", 1, "Windows 98"},
                      VersionCase{true, P::Win9x, 4, 10, " A ", 2, "Windows 98 SE"},
                      VersionCase{true, P::Win9x, 4, 10, " B ", 1, "Windows 98"},
                      VersionCase{true, P::Win9x, 4, 90, "", 3, "Windows ME"},
                      VersionCase{true, P::Win9x, 4, 20, "", -1, "Unknown"},
                      VersionCase{true, P::WinNT, 3, 51, "", 4, "Windows NT 4.0"},
                      VersionCase{true, P::WinNT, 4, 0, "", 4, "Windows NT 4.0"},
                      VersionCase{true, P::WinNT, 5, 0, "", 5, "Windows 2000"},
                      VersionCase{true, P::WinNT, 5, 1, "", 6, "Windows XP"},
                      VersionCase{true, P::WinNT, 5, 2, "", -1, "Unknown"},
                      VersionCase{true, P::WinNT, 6, 0, "", -1, "Unknown"},
                      VersionCase{true, P::Unknown, 5, 1, "", -1, "Unknown"}));

TEST(SystemType, LinuxGivesUnknown) {
    EXPECT_EQ(SystemTypeNames(GetSystemType(CurrentVersionRecord())), QStringLiteral("Unknown"));
}
