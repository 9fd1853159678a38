#pragma once
// The brigade commands' map (BrigadeCommandFixture.h) set out as the
// tutorial's: the general "Corvane" and the brigade "Companions" of the
// player's faction standing on land, the player's city 700 tagged "Aldessa",
// the city 710 tagged "Elmara", the object 3248 the Companions gather
// supplies from, and the game's own camera controller bound to the scene.
// The tutorial script runs a step, then "record after", a frame at a time
// as the game steps it: the clock, then the scripts.

#include <memory>
#include <string>
#include <vector>

#include "BrigadeCommandFixture.h"
#include "game/camera/CameraActions.h"
#include "game/camera/CameraLogic.h"
#include "game/hud/KVCaptionManager.h"
#include "game/session/KVFrameStep.h"
#include "rv3/core/RV3Language.h"
#include "rv3/input/RV3InputAxis.h"

namespace tutorialsteptest {

inline constexpr uint32_t kAldessa = 700;
inline constexpr uint32_t kElmara = 710;
inline constexpr uint32_t kSupplySource = 3248;

inline kvtest::SessionSpec TutorialSpec() {
    kvtest::SessionSpec spec = brigadecommandstest::CommandMapSpec();
    spec.objects = {kSupplySource};
    return spec;
}

class TutorialStepTest : public brigadecommandstest::BrigadeCommandTest {
protected:
    TutorialStepTest() : BrigadeCommandTest(TutorialSpec()) {
        const KVScriptCommandRow rows[] = {KVLiveRow<scriptstest::RecordCommand>(L"record")};
        KVRegisterScriptCommandRows(Scripts(), rows);
        game().SetCameraLogic(std::make_unique<CameraLogic>(&game(), &game()));
        Camera().Init(scene.get());
        Camera().SetPosition(brigadecommandstest::kLand, 30.0f);
        game().GetCities().FindById(kAldessa)->SetScriptTag("Aldessa");
        game().GetCities().FindById(kElmara)->SetScriptTag("Elmara");
        EXPECT_EQ(Run(L"addbrigade -pos 190 86 -tag Corvane cmdgeneral"), RV3ScriptCommand::kDone);
        EXPECT_EQ(Run(L"addbrigade -pos 190 86 -tag Companions cmdfoot"), RV3ScriptCommand::kDone);
        general = Tagged("Corvane");
        companions = Tagged("Companions");
    }
    ~TutorialStepTest() override { Camera().Init(nullptr); }

    CameraLogic& Camera() { return static_cast<CameraLogic&>(*game().GetCameraLogic()); }
    KVCaptionManager& Captions() { return scene->GetCaptionManager(); }
    KVCmdObject& City(uint32_t id) { return *game().GetCities().FindById(id); }
    static int32_t Entry(const char* name) { return static_cast<int32_t>(GetLanguage(kLanguageKV).GetIndex(name)); }

    // The tutorial script: the step's line, then the record of its end.
    void Start(const std::wstring& line) { CreateScript(line + L"\nrecord after", L"tutorial"); }
    bool Ended() const { return !host.record.empty(); }
    // One frame of that many real milliseconds; game time stands still while paused.
    void Frame(float realMs = 100.0f) {
        game().StepWorld({.realMs = realMs, .phases = KVFrameStep::kClock | KVFrameStep::kScripts});
        NoteTracking();
    }
    // Frames until the step ends, at most limit; the frames run.
    int FramesToEnd(int limit, float realMs) {
        for (int frame = 1; frame <= limit; ++frame) {
            Frame(realMs);
            if (Ended()) return frame;
        }
        return -1;
    }

    // The tutorial caption the caption manager shows: its entry's name and the prefix.
    void ExpectCaption(const char* name, bool prefixed) {
        EXPECT_EQ(Captions().lastIndex, Entry(name)) << "expected " << name;
        EXPECT_EQ(Captions().lastTrailer, prefixed) << name;
        EXPECT_TRUE(Captions().tutorial.HasText()) << name;
    }

    // Tracking actions the camera started, counted by the frames that saw a
    // new one. A new action may sit where the one it replaced was freed, so
    // it is told apart by the camera's count of starts, not its address.
    void NoteTracking() {
        const uint32_t started = Camera().StartedActions(CameraLogic::kSlotTrack);
        if (Camera().GetAction(CameraLogic::kSlotTrack) && started != seenTrackStarts) ++trackingStarts;
        seenTrackStarts = started;
    }
    // The objects the camera tracks now, by ID; empty when it tracks none.
    std::vector<uint32_t> TrackedIds() {
        std::vector<uint32_t> ids;
        if (auto* track = dynamic_cast<CameraLogic::ActionTrack*>(Camera().GetAction(CameraLogic::kSlotTrack)))
            for (const KVCmdObject::Ref& target : track->GetTargets()) ids.push_back(target.IsValid() ? target->GetID() : 0u);
        return ids;
    }

    void Select(uint32_t id) { game().GetSelection().SelectObject(id); }
    void Deselect() { game().GetSelection().ClearSelection(); }

    static RV3InputAxis Axis(uint32_t code) {
        RV3InputAxis axis;
        axis.axisId = code;
        return axis;
    }

    KVBrigade*                 general = nullptr;
    KVBrigade*                 companions = nullptr;
    int                        trackingStarts = 0;
    uint32_t                   seenTrackStarts = 0;
};

}  // namespace tutorialsteptest
