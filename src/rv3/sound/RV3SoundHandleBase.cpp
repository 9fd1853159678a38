/*
 * Does the per-frame work of a sound handle: it feeds the stream and works through a queue of
 * timed actions. Think serves the stream only while play is requested or under way, then gives the
 * front action one turn and stores its answer. That answer decides whether the action leaves the
 * queue, moves to the back or marks the handle as finished.
 */
#include "rv3/sound/RV3SoundHandleBase.h"

#include "rv3/core/RV3Profiler.h"
#include "rv3/sound/RV3SoundActionBase.h"
#include "rv3/sound/RV3SoundStreamHandlerBase.h"

RV3SoundManager* RV3SoundHandleBase::manager = nullptr;

RV3SoundHandleBase::RV3SoundHandleBase(std::wstring handleTag) : tag(std::move(handleTag)) {}

RV3SoundHandleBase::~RV3SoundHandleBase() {
    stream.reset();
    actions.clear();
}

bool RV3SoundHandleBase::Think(float frameMs) {
    RV3ProfileScope section("RV3SoundHandleBase::Think", __LINE__);
    if (RV3Profiler::Instance().IsRecording()) {
        std::string name;
        GetName(name);
        RV3Profiler::Instance().TagFrame(name);
    }
    if (IsFinished()) return false;
    if (stream && (playState == PlayStateRequested || playState == PlayStatePlaying)) {
        if (stream->Think() != 1 || stream->IsFinished())
            Stop();
        else if (stream->HasDataEnded())
            EndLoop();
    }
    if (!actions.empty()) {
        // Answer 1 removes the action and 2 sends it behind the others. Answers 3 and 4 leave it
        // at the front, and Think then returns early until DropFrontAction sets the answer back to
        // 1.
        lastActionResult = actions.front()->Think(frameMs);
        if (lastActionResult == 1) {
            actions.pop_front();
        } else if (lastActionResult == 2) {
            actions.push_back(std::move(actions.front()));
            actions.pop_front();
        }
    }
    return true;
}

void RV3SoundHandleBase::DetachCallbacks() {
    volumeFunction = nullptr;
    volumeContext = nullptr;
}

bool RV3SoundHandleBase::IsFinished() { return lastActionResult == 3 || lastActionResult == 4; }

void RV3SoundHandleBase::QueueAction(std::unique_ptr<RV3SoundActionBase> action) {
    if (action) actions.push_back(std::move(action));
}

RV3SoundActionBase* RV3SoundHandleBase::FrontAction() { return actions.empty() ? nullptr : actions.front().get(); }

void RV3SoundHandleBase::DropFrontAction() {
    lastActionResult = 1;
    if (!actions.empty()) actions.pop_front();
}

void RV3SoundHandleBase::ClearActions() { actions.clear(); }

float RV3SoundHandleBase::EffectiveVolume(float nominal) {
    // Both values are in dB, so they add: -5 with an offset of -10 gives -15.
    return volumeFunction ? nominal + volumeFunction(volumeContext, this) : nominal;
}
