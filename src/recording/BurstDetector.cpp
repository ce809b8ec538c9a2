// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/BurstDetector.h"

#include "recording/VoxDecisions.h"

// Each tick passes freshly read values to a decision function and acts only on its answer; the
// first one arms a timer, and the other two then hand over to each other.
void BurstDetector::detectSignalTick() {
    switch (DetectStepFor(level(), trigger(), armed())) {
    case DetectStep::ArmStart:
        StartTime1.start();
        break;
    case DetectStep::ArmEnd:
        EndTime1.start();
        break;
    case DetectStep::None:
        break;
    }
}

void BurstDetector::startTime1Tick() {
    if (!BurstStartDue(level(), trigger(), recording(), logging()))
        return;
    burstStart();
    // Nothing in this class starts DetectSignal again, so from here the other two timers alternate
    // by themselves.
    DetectSignal.stop();
    StartTime1.stop();
    EndTime1.start();
}

void BurstDetector::endTime1Tick() {
    if (!BurstEndDue(level(), trigger(), finishText(), recording(), logging()))
        return;
    burstEnd();
    DetectSignal.stop();
    EndTime1.stop();
    StartTime1.start();
}
