#pragma once
// What the session and the world's news ask of the sound designer, declared
// here so that the session never names it: the interface's clicks and the
// frame's think after drawing. KVSoundDesigner (audio) implements it; the
// game keeps one it is given, and the program's host hands out its own.

#include <cstdint>
#include <string>
#include <vector>

class KVSessionSound {
public:
    // Plays interface sound N when interface sounds are on.
    virtual void PlayGUISound(int32_t sound) = 0;
    // The object and ambient sound layers' per-frame work.
    virtual void Think(float frameMs) = 0;

    // Developer read-outs for the world scene's debug text. A designer that
    // tracks none of these answers nothing, which the text shows as empty.
    struct DebugRegion {
        std::string              name;
        float                    distance = 0.0f;  // km from the listener
        float                    range = 0.0f;     // km
        std::vector<std::string> layers;           // one description per sound layer
    };
    static constexpr int32_t kDebugSoundEvents = 55;
    // The ground height under the listener and the primary sound's strength.
    virtual float GetDebugTerrainHeight() const { return 0.0f; }
    virtual float GetDebugPrimaryStrength() const { return 0.0f; }
    // The environment sound regions.
    virtual std::vector<DebugRegion> GetDebugRegions() const { return {}; }
    // The description of sound event 0 to kDebugSoundEvents - 1.
    virtual std::string DescribeSoundEvent(int32_t) const { return {}; }
    // The music and its composer.
    virtual std::string DescribeMusic() const { return {}; }
    virtual std::string DescribeComposer() const { return {}; }

protected:
    KVSessionSound() = default;
    KVSessionSound(const KVSessionSound&) = delete;
    KVSessionSound& operator=(const KVSessionSound&) = delete;
    virtual ~KVSessionSound() = default;
};
