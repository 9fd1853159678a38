#pragma once
// The game's sound designer: the one owner of the sound content (rolloff
// curves, the shared sound groups and their cache, the interface sounds, the
// music composer) and of the game-wide sound levels, which it moves every
// frame in its Think. The loading pipeline creates it and the application
// owns it until shutdown; while it lives it is the process's
// KVUnitSoundNames, through which units, brigades and turrets name their
// sound groups and layers.
//
// Levels are in the sound engine's volume units: 0 is full volume, -80
// silence, v the gain 2^(v/10).
//
// The load steps (KVSoundLoadItems.h) and the loading screen call the
// virtual members; tests of those steps answer them themselves.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/audio/KVEnvSound.h"
#include "game/audio/KVGUISound.h"
#include "game/audio/KVMusicComposer.h"
#include "game/audio/KVObjectSound.h"
#include "game/audio/KVSoundGroup.h"
#include "game/session/KVSessionSound.h"
#include "game/units/KVUnitAction.h"
#include "rv3/core/RV3PtrList.h"

class KVSettings;
class RV3App;
class RV3ConfigNode;
class RV3SoundHandleBase;
class RV3SoundManager;

// A named list of (x, value) points, evaluated by EvaluateRolloffPoints.
struct KVRolloffCurve {
    std::string                          name;
    std::vector<std::pair<float, float>> points;
};

class KVSoundDesigner : public KVSessionSound, public KVUnitSoundNames {
public:
    static constexpr int32_t kStateLoading = 0;  // levels at -80, the music loud
    static constexpr int32_t kStateGame = 2;     // levels at 0, the music calm
    static constexpr int32_t kGUISoundNone = KVGUISound::kNone;

    static constexpr const char* kRolloffCurvesFile = "resources/sounds/RolloffCurves.xnt";
    static constexpr const char* kGroupCacheFile = "resources/sounds/SoundsGroups.xnt";
    static constexpr const char* kGUISoundsFile = "resources\\sounds\\gui sounds.xnt";
    static constexpr const char* kComposerFile = "resources\\sounds\\composer.xnt";
    static constexpr const char* kObjectSoundsFile = "resources\\sounds\\object sounds.xnt";
    static constexpr const char* kEnvSoundsFile = "resources\\sounds\\atmos sounds.xnt";

    // The application gives the sound and file managers; the settings the
    // levels, the share of sounds kept in memory and the sound detail.
    KVSoundDesigner(RV3App* app, KVSettings* settings);
    ~KVSoundDesigner() override;

    // Makes the composer from "composer.xnt", then reads the rolloff curves,
    // the sound-group cache and the interface sounds: 1, or 0 when a
    // definition file cannot be read.
    virtual int Init();
    // kStateLoading or kStateGame; any other value changes only the state.
    virtual void SetState(int32_t state);
    int32_t GetState() const { return state; }
    // While on, Think brings every sound group to its cache target, one step a frame.
    virtual void SetLoadingSoundGroups(bool on) { groupCaching = on; }
    bool IsLoadingSoundGroups() const { return groupCaching; }
    // Null until Init made it.
    virtual KVMusicComposer* GetComposer() { return composer.get(); }
    RV3App* GetApp() const { return app; }
    // The settings' AdvancedSoundDetail (2 without settings).
    int32_t GetSoundDetail() const { return CurrentSoundDetail(); }
    // Once a second: the music level from the fighting the alert lights
    // hold, and the composer's intensity from it (dt in milliseconds).
    void UpdateMusicIntensity(float dt);
    // The same with the activity measured by the caller.
    void UpdateMusicIntensity(float dt, float activity);
    float GetMusicLevel() const { return musicLevel; }
    // The sound groups in the order they were added.
    virtual std::size_t GetSoundGroupCount() const { return groupOrder.size(); }
    virtual KVSoundGroup* GetSoundGroup(std::size_t index) {
        return index < groupOrder.size() ? groupOrder[index] : nullptr;
    }

    // KVSessionSound
    void PlayGUISound(int32_t type) override;
    // dt in milliseconds; the levels, the group caching, the sounds.
    void Think(float dt) override;
    float GetDebugTerrainHeight() const override { return listenerGroundHeight; }
    std::string DescribeMusic() const override;
    std::string DescribeComposer() const override;
    // An object sound class: its instances, their queued events, voices and the voices' actions.
    std::string DescribeSoundEvent(int32_t soundClass) const override;
    // What the object sounds play for the object: its distance, then each
    // class it is attached to with its queued events, voices and their actions.
    std::string GetObjectDebugText(const KVWorldObject& object) const override;
    bool EnterEnvSoundRegion(KVEnvSoundRegion& region) override;
    void ClearEnvSoundRegions() override;
    // Every ambient sound: its name, distance, range and layers.
    std::vector<DebugRegion> GetDebugRegions() const override;
    // Every ambient sound: its colour, its source and where the source glides to, its regions.
    std::vector<DebugEnvironmentLayer> GetDebugEnvironmentLayers() const override;

    // KVUnitSoundNames
    uint16_t LayerBit(const std::string& name) const override;
    KVSoundGroup* LookupSoundGroup(const std::string& name) const override;
    void GetGroupTests(const KVSoundGroup& group, float& probability, uint16_t& flags,
                       uint16_t& notFlags) const override;
    void QueueObjectSoundEvent(KVEntityUnit& unit, int32_t soundEvent, double timeMs,
                               KVSoundGroup* group) const override;
    double GetSoundTimeMs() const override;
    void QueueGroupSoundEvent(KVWorldObject& object, int32_t soundEvent, double timeMs,
                              KVSoundGroup* group) const override;
    void PlayGroupSound(KVSoundGroup& group, int32_t soundEvent, const RV3Vector3D& position) const override;
    void PlayObjectSound(int32_t soundClass, KVWorldObject& object, float volume) const override;
    void PlayFlaggedObjectSound(int32_t soundClass, KVWorldObject& object, float volume, uint32_t flags) const override;

    // Rolloff curves. A file that does not parse keeps the curves it had:
    // groups hold curve indices, which must stay valid.
    void LoadRolloffCurves();
    // Raises "Unknown rolloff curve: %s." for a name no curve has.
    int32_t FindRolloffCurve(const std::string& name) const;
    std::string GetRolloffCurveName(int32_t index) const;
    // Raises "CurveIndex %d exceeds number of curves %d." for a bad index.
    float EvaluateRolloffCurve(int32_t index, float x) const;
    std::size_t GetRolloffCurveCount() const { return rolloffCurves.size(); }

    // Sound groups.
    using GroupRef = RV3PtrListIterTypes::tracked_iterator<KVSoundGroup>;
    // Empty for a name no group has.
    GroupRef FindSoundGroup(const std::string& name) const;
    // The group the definition names; with reload it is read again from the
    // definition. Raises "Sound Group not found: %s".
    GroupRef LookupSoundGroup(RV3ConfigNode& node, bool reload);
    // Takes the group; raises for a group without a name.
    GroupRef AddSoundGroup(std::unique_ptr<KVSoundGroup> group);
    // Reads the groups of the cache file; without reload a group read twice
    // raises "Sound group already defined: %s". Turns the group caching on.
    void LoadSoundGroupCache(bool reload);
    // Writes the cache file whole (a partial one would stop every start): 0 when it cannot.
    int SaveSoundGroupCache();
    // The folder the sound files' wave copies are in, with its separator.
    std::string GetSoundCacheFolder() const;
    float GetSoundVariations() const;

    // Object sounds: the class of each key of "object sounds.xnt" (0 to 54).
    int LoadObjectSounds(bool reload);
    void DeleteObjectSounds();
    KVObjectSound* GetObjectSound(int32_t soundClass) const {
        return soundClass >= 0 && soundClass < KVObjectSound::kClassCount
                   ? objectSounds[static_cast<std::size_t>(soundClass)].get()
                   : nullptr;
    }
    // The object's instance of that class (null for no class or when it is not heard).
    KVObjectSoundInstance* PlayObjectSound(int32_t soundClass, KVWorldObject& object, float amount,
                                           uint32_t flags) const;
    // Attaches the object and queues the timed sound on its instance.
    void QueueObjectSoundEvent(int32_t soundClass, KVWorldObject& object, uint32_t time, KVSoundGroup* group) const;
    // Every layer when names is empty, else those whose class (byClass) or
    // name is one of names: muted or heard.
    void MuteObjectLayers(const std::vector<std::string>& names, bool byClass, bool muted);
    // Mutes every layer but those named.
    void SoloObjectLayers(const std::vector<std::string>& names, bool byClass);

    // Ambient sounds, in file order: a region names one by its place. A
    // reload enters the game's regions again.
    int LoadEnvSounds(bool reload);
    void DeleteEnvSounds();
    std::size_t GetEnvSoundCount() const { return envSounds.size(); }
    KVEnvSound* GetEnvSound(std::size_t index) const {
        return index < envSounds.size() ? envSounds[index].get() : nullptr;
    }

    // Interface sounds.
    int LoadGUISounds(bool reload);
    void DeleteGUISounds();
    const KVGUISound* GetGUISound(int32_t type) const;

    // The levels. A muted channel is silent (every channel while the master
    // is muted) whatever the settings say; the settings keep the player's
    // levels, so unmuting brings them back.
    void SetMasterMuted(bool muted) { masterMuted = muted; }
    void SetMusicMuted(bool muted) { musicMuted = muted; }
    void SetAtmosMuted(bool muted) { atmosMuted = muted; }
    bool IsMasterMuted() const { return masterMuted; }
    bool IsMusicMuted() const { return musicMuted; }
    bool IsAtmosMuted() const { return atmosMuted; }
    float GetMasterVolume() const;
    float GetEffectsVolume() const;
    float GetAtmosVolume() const;
    float GetGUIVolume() const;
    float GetCutsceneVolume() const;
    // The music's level: the music and master volumes and the music offset.
    float GetMusicVolume() const;
    RV3SoundManager* GetSoundManager() const;
    float GetMusicOffset() const { return musicOffset; }
    float GetMusicOffsetTarget() const { return musicOffsetTarget; }
    float GetAtmosOffset() const { return atmosOffset; }
    float GetEffectsOffset() const { return effectsOffset; }
    float GetPauseOffset() const { return pauseOffset; }
    // Volume providers of the sound manager's handles, with the designer as context.
    static float MasterVolumeProvider(void* designer, RV3SoundHandleBase*);
    static float EffectsVolumeProvider(void* designer, RV3SoundHandleBase*);
    static float AtmosVolumeProvider(void* designer, RV3SoundHandleBase*);
    static float GUIVolumeProvider(void* designer, RV3SoundHandleBase*);
    static float CutsceneVolumeProvider(void* designer, RV3SoundHandleBase*);

protected:
    // For designers that stand in for this one in the load steps' tests.
    KVSoundDesigner() : KVSoundDesigner(nullptr, nullptr) {}

private:
    void CacheGroupStep();
    void ApplySoundDetail();
    int32_t CurrentSoundDetail() const;
    // Units under attack and half the enemies in sight, by the alert lights.
    float MeasureActivity() const;
    // The title menu is up or a cut-scene runs.
    bool IsPresentationPlaying() const;
    void ThinkSounds(float dt);

    RV3App*     app;       // not owned
    KVSettings* settings;  // not owned
    int32_t     state = kStateGame;
    float       listenerGroundHeight = 0.0f;
    float       musicOffset = 0.0f;
    float       musicOffsetTarget = 0.0f;
    float       atmosOffset = 0.0f;
    float       effectsOffset = 0.0f;
    float       pauseOffset = 0.0f;
    int32_t     soundDetailSeen = -1;
    float       musicTimer = 0.0f;  // ms since the last intensity update
    float       musicLevel = 0.0f;
    float       lastActivity = 0.0f;

    std::vector<KVRolloffCurve>                                  rolloffCurves;
    std::unique_ptr<KVMusicComposer>                             composer;
    std::array<std::unique_ptr<KVObjectSound>, KVObjectSound::kClassCount> objectSounds;
    std::array<std::unique_ptr<KVGUISound>, KVGUISound::kTypeCount> guiSounds;
    std::vector<std::unique_ptr<KVEnvSound>>                     envSounds;
    RV3PtrList<KVSoundGroup>                                     soundGroups;
    std::vector<KVSoundGroup*>                                   groupOrder;  // soundGroups by place
    std::map<std::string, GroupRef>                              groupIndex;
    bool                                                         groupCaching = false;
    bool                                                         masterMuted = false;
    bool                                                         musicMuted = false;
    bool                                                         atmosMuted = false;
    std::size_t                                                  cacheCursor = 0;  // past the end: start over
    int32_t                                                      pendingSoundId = -1;
};
