/*
 * Requests a mode change only where one is needed: "on" while already recording, or "off" while
 * not recording, leaves the profiler's mode as it is.
 */
#include "rv3/script/RV3ScriptCommandProfiler.h"

#include "rv3/core/RV3Profiler.h"
#include "rv3/script/RV3Script.h"

int RV3ScriptCommandProfiler::Execute(float, float, RV3Script*) {
    RV3Profiler& profiler = RV3Profiler::Instance();
    if (on && profiler.GetMode() != RV3Profiler::kRecording) profiler.SetMode(RV3Profiler::kStartRequested);
    if (!on && profiler.GetMode() == RV3Profiler::kRecording) profiler.SetMode(RV3Profiler::kStopRequested);
    return kDone;
}

bool RV3ScriptCommandProfiler::MayRunFromSavedGame() const { return true; }
