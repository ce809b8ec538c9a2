// SPDX-License-Identifier: GPL-3.0-or-later
// main() of every test executable. GUI tests (SENTREL_TEST_GUI) get a QApplication on the
// platform named by QT_QPA_PLATFORM (offscreen under ctest); every other test gets a
// QCoreApplication, so that a test of engines links no window code.
#include <gtest/gtest.h>

#ifdef SENTREL_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char **argv) {
#ifdef SENTREL_TEST_GUI
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
