/*
 * Lets a test read back which object sounds were requested. The two object-sound calls append to
 * one list in call order, and the other overrides answer zero or null or do nothing, so a group
 * lookup finds none and sound time stays at 0.
 */
#pragma once
// The sound designer as far as the cities' and buildings' sound loops reach it: it installs itself
// while it lives and keeps the object sounds asked for.

#include <cstdint>
#include <string>
#include <vector>

#include "game/units/KVUnitAction.h"

namespace kvcitytest {

struct HeardSounds : KVUnitSoundNames {
    struct Played {
        int32_t              soundClass;
        const KVWorldObject* object;
        uint32_t             flags;
    };
    HeardSounds() { Install(this); }
    // Installs null instead of an earlier designer, so keep one instance alive at a time.
    ~HeardSounds() override { Install(nullptr); }
    // Installed by address: a copy would not be the installed one, yet its end would uninstall the
    // original.
    HeardSounds(const HeardSounds&) = delete;
    HeardSounds& operator=(const HeardSounds&) = delete;
    uint16_t      LayerBit(const std::string&) const override { return 0; }
    KVSoundGroup* LookupSoundGroup(const std::string&) const override { return nullptr; }
    void          GetGroupTests(const KVSoundGroup&, float&, uint16_t&, uint16_t&) const override {}
    void          QueueObjectSoundEvent(KVEntityUnit&, int32_t, double, KVSoundGroup*) const override {}
    double        GetSoundTimeMs() const override { return 0.0; }
    void          QueueGroupSoundEvent(KVWorldObject&, int32_t, double, KVSoundGroup*) const override {}
    void          PlayGroupSound(KVSoundGroup&, int32_t, const RV3Vector3D&) const override {}
    void PlayObjectSound(int32_t soundClass, KVWorldObject& object, float) const override {
        // Recorded as flags 0, just like a flagged request that passes 0.
        played.push_back({soundClass, &object, 0});
    }
    void PlayFlaggedObjectSound(int32_t soundClass, KVWorldObject& object, float, uint32_t flags) const override {
        played.push_back({soundClass, &object, flags});
    }
    mutable std::vector<Played> played;
};

}  // namespace kvcitytest
