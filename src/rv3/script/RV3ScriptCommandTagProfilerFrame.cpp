/*
 * Outside a recording the tag is dropped and the command simply reports done.
 */
#include "rv3/script/RV3ScriptCommandTagProfilerFrame.h"

#include "rv3/core/RV3Profiler.h"
#include "rv3/script/RV3Script.h"

int RV3ScriptCommandTagProfilerFrame::Execute(float, float, RV3Script*) {
    if (RV3Profiler::Instance().IsRecording()) RV3Profiler::Instance().TagFrame(tag);
    return kDone;
}

bool RV3ScriptCommandTagProfilerFrame::MayRunFromSavedGame() const { return true; }
