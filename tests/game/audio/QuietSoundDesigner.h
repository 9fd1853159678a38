#pragma once
// A sound designer for tests that need one but none of its music or sound
// groups: it starts, keeps its mode and caching switch, and has no composer
// and no groups. Tests override what they watch.

#include "game/audio/KVSoundDesigner.h"

struct QuietSoundDesigner : KVSoundDesigner {
    void PlayGUISound(int32_t) override {}
    void Think(float) override {}
    int Init() override { return 1; }
    void SetState(int32_t newState) override { mode = newState; }
    void SetLoadingSoundGroups(bool on) override { loadingSoundGroups = on; }
    KVMusicComposer* GetComposer() override { return nullptr; }
    std::size_t GetSoundGroupCount() const override { return 0; }
    KVSoundGroup* GetSoundGroup(std::size_t) override { return nullptr; }

    int32_t mode = -1;
    bool    loadingSoundGroups = false;
};
