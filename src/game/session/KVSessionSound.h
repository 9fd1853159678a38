#pragma once
// What the session and the world's news ask of the sound designer, declared
// here so that the session never names it: the interface's clicks and the
// frame's think after drawing. KVSoundDesigner (audio) implements it; the
// game keeps one it is given, and the program's host hands out its own.
//
// The debug answers (environment layers, emitters, object texts for the audio
// debug layer) are empty until the sound designer keeps them; they come with
// the sound design.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "rv3/core/RV3QuadTree.h"

class KVWorldObject;

class KVEnvSoundRegion;

class KVSessionSound {
public:
    // Plays interface sound N when interface sounds are on.
    virtual void PlayGUISound(int32_t sound) = 0;
    // The object and ambient sound layers' per-frame work.
    virtual void Think(float frameMs) = 0;

    // The ambient sound regions of the game's map. The game keeps the
    // regions; the designer only points at them, so the game empties the
    // designer of them before it deletes them. Entering answers false when
    // no ambient sound has the region's index.
    virtual bool EnterEnvSoundRegion(KVEnvSoundRegion&) { return true; }
    virtual void ClearEnvSoundRegions() {}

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

    // What the world scene's audio debug layer shows. A designer that tracks
    // none of these answers nothing, and the layer shows nothing of it.
    //
    // A sound emitter of an environment layer: a map point and its reach.
    struct DebugEmitter {
        float u = 0.0f, v = 0.0f, radius = 0.0f;
    };
    // An environment sound layer: its debug colour (red, green, blue,
    // alpha), the two corner points of its area (u, v) and its emitters by
    // place (the designer's tree; null for none).
    struct DebugEnvironmentLayer {
        std::array<float, 4>                     colour{};
        std::array<std::array<float, 2>, 2>      corners{};
        const RV3QuadTree<DebugEmitter>*         emitters = nullptr;
    };
    // The environment sound layers in the designer's order.
    virtual std::vector<DebugEnvironmentLayer> GetDebugEnvironmentLayers() const { return {}; }
    // What the designer plays for an object (a unit's emitter, a brigade, city
    // or building), "\n" between lines, shown over it by the "audiounits" and
    // "audiobuildings" draw flags; empty for an object that plays nothing.
    virtual std::string GetObjectDebugText(const KVWorldObject&) const { return {}; }

protected:
    KVSessionSound() = default;
    KVSessionSound(const KVSessionSound&) = delete;
    KVSessionSound& operator=(const KVSessionSound&) = delete;
    virtual ~KVSessionSound() = default;
};
