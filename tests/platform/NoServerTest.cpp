// With no sound server the audio stand-ins report errors; nothing crashes or hangs.
#include "platform/AppError.h"
#include "platform/PulseServerInfo.h"
#include "platform/PulseCaptureDevice.h"
#include "platform/QtPlaybackDevice.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

namespace {

class NoServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Before anything asks Qt Multimedia for devices: it connects to the server once.
        ASSERT_TRUE(dir.isValid());
        // PULSE_SERVER points into a fresh temporary folder where nothing creates a socket, so a
        // connection attempt fails even on a machine with a running sound server. The variable
        // belongs to the process and stays set after the test; the next SetUp replaces it.
        qputenv("PULSE_SERVER", ("unix:" + dir.filePath("no-such-socket")).toUtf8());
    }
    QTemporaryDir dir;
};

TEST_F(NoServerTest, ServerQueryGivesNothingAtOnce) {
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(queryPulseDefaults(2000).has_value());
    // The bound lies below the 2000 ms passed in, so a query that waited out its timeout would
    // fail here.
    EXPECT_LT(t.elapsed(), 1500) << "a missing socket fails without waiting for the timeout";
}

TEST_F(NoServerTest, CaptureOpenIsAnErrorWithAClearText) {
    PulseCaptureDevice device;
    try {
        device.open(PcmFormat{8000, 8, 1});
        // Reached only if open() did not throw; FAIL() then leaves the test.
        FAIL() << "no error";
    } catch (const AppError &e) {
        EXPECT_TRUE(e.message().contains("No recording device")) << e.message().toStdString();
    }
    EXPECT_FALSE(device.isOpen());
    EXPECT_THROW(device.start(), AppError);
    // After the failed open, stop() and close() must still be callable; an exception from either
    // fails the test.
    device.stop();
    device.close();
}

TEST_F(NoServerTest, PlaybackOpenIsAnErrorWithAClearText) {
    QtPlaybackDevice device;
    try {
        device.open(PcmFormat{8000, 16, 2});
        FAIL() << "no error";
    } catch (const AppError &e) {
        EXPECT_TRUE(e.message().contains("No sound output")) << e.message().toStdString();
    }
    EXPECT_FALSE(device.isOpen());
    EXPECT_EQ(device.playedUs(), 0);
    device.stop();
    device.close();
}

}  // namespace
