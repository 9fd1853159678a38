#pragma once
// Ambient sounds: the background sound of places of the map. An ambient
// sound (one "envsound" of "atmos sounds.xnt") is heard from the regions of
// the map that name it; every frame it works out, from the regions near the
// ground point the player looks at, where its sound comes from and how far
// away that is, and its layers play: a looping layer keeps one looping sound
// whose level follows the distance and the listener's altitude, fading at
// set rates; a periodic layer plays one-shot sounds after random pauses
// while the source is in range.
//
// The regions belong to the game with its map; an ambient sound's region
// tree only points at them, so the game empties the trees (through the
// designer) before it deletes a map's regions.
//
// Levels are in the sound engine's volume units (0 full, -80 silence), times
// the sound manager's clock in milliseconds, dt the frame in milliseconds.

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/map/KVEnvSoundRegion.h"
#include "game/session/KVSessionSound.h"
#include "rv3/core/RV3QuadTree.h"
#include "rv3/core/RV3Vector3D.h"

// The trees hold regions by their centres; no query culls them.
template <>
struct RV3QuadTreeCulling<KVEnvSoundRegion> {
    static constexpr bool kCircle = false;
    static bool IsOutside(const KVEnvSoundRegion&, const RV3Vector3D*, uint32_t) { return false; }
};

class KVEnvSound;
class KVSoundDesigner;
class KVSoundGroup;
class RV3ConfigNode;
class RV3SoundHandle2D;
class RV3SoundHandle3D;
class RV3SoundHandleBase;

// The bit of a layer flag word: "spring" 1, "summer" 2, "winter" 8,
// "global" 16, any letter case; 0 for any other word.
uint32_t ParseEnvSoundFlag(const std::string& word);

class KVEnvSoundLayerBase {
public:
    explicit KVEnvSoundLayerBase(KVEnvSound& owner) : owner(owner) {}
    virtual ~KVEnvSoundLayerBase() = default;
    KVEnvSoundLayerBase(const KVEnvSoundLayerBase&) = delete;
    KVEnvSoundLayerBase& operator=(const KVEnvSoundLayerBase&) = delete;

    // Reads the layer's keys; 1. Raises for a detail level other than
    // "low" or "high".
    virtual int Load(RV3ConfigNode* node, bool reload);
    // 0 without a group, else 1.
    virtual int Think(float dt) = 0;
    // 1 while the layer's sound runs or was started, 0 when none started this frame.
    virtual int Play() = 0;
    virtual int Stop() = 0;
    // The 3D handle's position callback: the source on the ground plane.
    virtual int UpdatePosition(RV3SoundHandle3D& handle);
    // "\n    NAME (LEVELdB)" while the layer has a handle, else empty.
    virtual std::string Describe() const;

    // Heard when the sound detail reaches the layer's minimum.
    void UpdateEnabled();
    // The level of the altitude rolloff at height h; below 0 the listener's altitude.
    float GetAltRolloff(float h) const;

    KVEnvSound&   GetOwner() const { return owner; }
    KVSoundGroup* GetGroup() const { return group; }
    RV3SoundHandle2D* GetHandle() const { return handle; }
    float GetMaxAltHeight() const { return maxAltHeight; }
    uint32_t GetFlags() const { return flags; }
    bool IsEnabled() const { return enabled; }
    int32_t GetMinDetail() const { return minDetail; }
    bool Is3D() const { return is3D; }
    const std::vector<std::pair<float, float>>& GetAltRolloffPoints() const { return altRolloff; }

protected:
    // The handle is alive: not finished, and playing or waiting for an action.
    bool HandleAlive() const;
    // Forgets the handle's actions and callbacks and lets it go.
    void ReleaseHandle(bool stop);
    // The handle's description with that level.
    std::string DescribeLevel(float level) const;
    uint32_t Now() const;
    static bool BufferMadeThisFrame();
    static void PositionCallbackOf(RV3SoundHandle3D& handle, KVEnvSoundLayerBase& layer);

    KVEnvSound&                          owner;
    KVSoundGroup*                        group = nullptr;  // not owned
    std::vector<std::pair<float, float>> altRolloff;       // (height, level)
    float                                maxAltHeight = 0.0f;
    uint32_t                             flags = 0;
    bool                                 enabled = true;
    int32_t                              minDetail = 1;
    bool                                 is3D = false;
    RV3SoundHandle2D*                    handle = nullptr;  // one reference held
};

class KVEnvSoundLoopingLayer : public KVEnvSoundLayerBase {
public:
    using KVEnvSoundLayerBase::KVEnvSoundLayerBase;
    ~KVEnvSoundLoopingLayer() override;
    int Load(RV3ConfigNode* node, bool reload) override;
    int Think(float dt) override;
    int Play() override;
    int Stop() override;
    std::string Describe() const override;
    // The handle's volume provider, with the layer as context.
    static float GetVolume(void* layer, RV3SoundHandleBase* handle);

    float GetLevel() const { return level; }
    float GetFadeInRate() const { return fadeInRate; }
    float GetFadeOutRate() const { return fadeOutRate; }

private:
    float fadeInRate = 20.0f;   // volume units a second
    float fadeOutRate = 20.0f;  // volume units a second
    // -40 or below: silent. A layer starts silent, so that one out of range
    // never starts a sound only to stop it in the next frame.
    float level = -40.0f;
};

class KVEnvSoundPeriodicLayer : public KVEnvSoundLayerBase {
public:
    using KVEnvSoundLayerBase::KVEnvSoundLayerBase;
    ~KVEnvSoundPeriodicLayer() override;
    int Load(RV3ConfigNode* node, bool reload) override;
    int Think(float dt) override;
    int Play() override;
    int Stop() override;
    std::string Describe() const override;
    // The handle's volume provider, with the layer as context: a new cut of 0 to 8 each time.
    static float GetVolume(void* layer, RV3SoundHandleBase* handle);

    uint32_t GetMinPeriod() const { return minPeriod; }
    uint32_t GetMaxPeriod() const { return maxPeriod; }

private:
    uint32_t minPeriod = 5000;   // ms
    uint32_t maxPeriod = 10000;  // ms
};

class KVEnvSound {
public:
    static constexpr float kNoDistance = 9.0e9f;  // no region in range

    // What the game's view gives an update of the source: the ambient
    // listening point (the ground under the bottom centre of the view), the
    // camera's forward direction in the map plane (unit length) and the
    // height of the camera's eye.
    struct View {
        KVEnvSoundRegion::Point listeningPoint;
        KVEnvSoundRegion::Point forward{1.0f, 0.0f};
        bool                    hasCamera = false;
        float                   eyeHeight = 0.0f;
    };

    explicit KVEnvSound(KVSoundDesigner& designer);
    ~KVEnvSound();
    KVEnvSound(const KVEnvSound&) = delete;
    KVEnvSound& operator=(const KVEnvSound&) = delete;

    // 0 for no node, else 1; a layer that fails to read raises.
    int Load(RV3ConfigNode* node, bool reload);
    void UpdateEnabled();
    // 1; once a frame.
    int Think(float dt);
    // From the game's view; nothing changes without a game scene.
    void UpdateSource(float dt);
    void UpdateSource(const View& view, float dt);

    // Regions stay the game's: the tree only points at them.
    void AddRegion(KVEnvSoundRegion& region);
    void ClearRegions();
    template <class Visit>
    void ForEachRegion(Visit&& visit) const {
        regionTree.ForEachMeeting(-1e30f, -1e30f, 1e30f, 1e30f, nullptr, 0,
                                  [&](KVEnvSoundRegion* region) { visit(*region); });
    }

    // The regions as the audio debug layer draws them.
    const RV3QuadTree<KVSessionSound::DebugEmitter>& GetDebugEmitters() const { return emitterTree; }

    KVSoundDesigner& GetDesigner() const { return designer; }
    const std::string& GetName() const { return name; }
    const std::array<float, 4>& GetColour() const { return colour; }
    bool IsGlobal() const { return global; }
    float GetMaxDist() const { return maxDist; }
    float GetMaxAltHeight() const { return maxAltHeight; }
    const std::vector<std::unique_ptr<KVEnvSoundLayerBase>>& GetLayers() const { return layers; }
    KVEnvSoundRegion::Point GetTargetSource() const { return targetSource; }
    KVEnvSoundRegion::Point GetSource() const { return source; }
    float GetDistance() const { return distance; }
    const KVEnvSoundRegion* GetInsideRegion() const { return insideRegion; }
    // For a source that starts elsewhere than the map's corner.
    void SetSource(KVEnvSoundRegion::Point point) { source = point; }

private:
    KVSoundDesigner&                                  designer;  // not owned
    std::string                                       name;
    std::array<float, 4>                              colour{};
    bool                                              global = false;
    float                                             maxDist = 20.0f;
    float                                             maxAltHeight = 0.0f;
    std::vector<std::unique_ptr<KVEnvSoundLayerBase>> layers;
    RV3QuadTree<KVEnvSoundRegion>                     regionTree;
    std::deque<KVSessionSound::DebugEmitter>          emitters;  // stays put while the tree points at it
    RV3QuadTree<KVSessionSound::DebugEmitter>         emitterTree;
    KVEnvSoundRegion::Point                           targetSource;
    KVEnvSoundRegion::Point                           source;
    float                                             distance = kNoDistance;
    const KVEnvSoundRegion*                           insideRegion = nullptr;
};
