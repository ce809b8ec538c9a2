// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/VoxDecisions.h"

// Turns a level, a trigger and the caller's flags into a step or a yes or no; it holds no state,
// so acting on the answer is left to the caller.
GateStep GateStepFor(int level, int trigger, bool recording) {
    if (level > trigger && recording)
        return GateStep::Write;
    if (level < trigger && recording)
        return GateStep::Standby;
    return GateStep::Keep;
}

DetectStep DetectStepFor(int level, int trigger, bool armed) {
    if (level > trigger && armed)
        return DetectStep::ArmStart;
    if (level < trigger && armed)
        return DetectStep::ArmEnd;
    return DetectStep::None;
}

bool BurstStartDue(int level, int trigger, bool recording, bool logging) {
    return level > trigger && recording && logging;
}

// "0:00.100" sorts after "0:00.000" at the first differing character, so it lets the burst end.
bool BurstEndDue(int level, int trigger, const QString &burstFinishText, bool recording, bool logging) {
    return level < trigger && burstFinishText > QStringLiteral("0:00.000") && recording && logging;
}
