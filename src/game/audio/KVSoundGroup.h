#pragma once
// A shared set of interchangeable sounds: which of them stay in memory, how
// they are weighted for a random pick, how loud the group is and how it
// fades with distance. Interface, object and ambient sounds all play from
// groups, which the sound designer owns, indexes by name and hands out.
//
// The sounds belong to the sound manager; a group refers to them by index
// and only counts which of them it treats as held in memory ("cached"). An
// entry can play when it is cached, or always in a stream-only group.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class RV3ConfigNode;
class RV3File;
class RV3SoundManager;
class KVSoundDesigner;

struct KVSoundGroupEntry {
    int32_t     soundId = -1;
    std::string file;
    float       weight = 0.0f;  // cumulative selection threshold (Normalize)
    uint32_t    channels = 0;   // speaker mask
    bool        cached = false;
    // Its caching in the background failed: it is never offered again.
    bool failed = false;
};

class KVSoundGroup {
public:
    // The designer gives the rolloff curves and the share of sounds kept in memory.
    KVSoundGroup(RV3SoundManager* soundManager, KVSoundDesigner* designer);
    ~KVSoundGroup();
    KVSoundGroup(const KVSoundGroup&) = delete;
    KVSoundGroup& operator=(const KVSoundGroup&) = delete;

    // Reads a definition (null reads nothing); 1. Raises when the group
    // already has sounds, for an unknown flag word or rolloff curve, and when
    // "mintocache" exceeds the sounds defined.
    int Load(RV3ConfigNode* node);
    // Forgets the sounds and the per-definition keys; keeps the name, the
    // caching rules, the rolloff curve, the volume and the cache target.
    void Clear();

    std::string GetName() const { return name; }
    // The group name a definition gives (markup references decoded).
    static std::string ReadName(const RV3ConfigNode& node);
    // A random playable sound's id, or -1 (the C library's rand, seeded by the caller).
    int32_t Pick() const;
    const KVSoundGroupEntry* PickEntry() const;
    // The volume at that distance: the rolloff plus the group's volume, never above 0.
    float GetRolloff(float distance) const;
    float EvaluateCustomRolloff(float x) const;

    // Gives the playable entries equal shares as cumulative weights.
    void Normalize();
    // How many entries to keep cached, from the settings' share and the "lod" pairs.
    void UpdateCacheTarget();
    // The first entry neither cached nor failed, or -1.
    int32_t FirstUncachedSound() const;
    // Counts the sound cached (once) and normalizes.
    void MarkCached(int32_t soundId);
    // Counts the sound as failed for good.
    void MarkFailed(int32_t soundId);
    // Stops treating the last cached entries beyond the target as cached.
    void DropSurplus();
    // Raises "Sound id not found in sound group." for a sound it lacks.
    KVSoundGroupEntry& FindEntry(int32_t soundId);
    bool HoldsSound(int32_t soundId) const;
    // Appends the group's element of the sound-group cache.
    void WriteCache(std::string& out) const;

    bool IsStreamOnly() const { return streamOnly; }
    uint32_t GetMinToCache() const { return minToCache; }
    uint32_t GetCachedCount() const { return cachedCount; }
    uint32_t GetCacheTarget() const { return cacheTarget; }
    float GetMinSize() const { return minSize; }
    float GetMaxSize() const { return maxSize; }
    float GetProbability() const { return probability; }
    float GetVolume() const { return volume; }
    uint32_t GetFlags() const { return flags; }
    uint32_t GetNotFlags() const { return notFlags; }
    int32_t GetRolloffCurve() const { return rolloffCurve; }
    const std::vector<KVSoundGroupEntry>& GetSounds() const { return sounds; }

private:
    bool IsAvailable(const KVSoundGroupEntry& entry) const { return entry.cached || streamOnly; }
    void AddEntry(const std::string& key, const std::string& file, float weight, uint32_t channels);

    RV3SoundManager*                      soundManager;  // not owned
    KVSoundDesigner*                      designer;      // not owned
    std::string                           name;
    std::vector<KVSoundGroupEntry>        sounds;
    uint32_t                              cachedCount = 0;
    uint32_t                              cacheTarget = 0;
    uint32_t                              minToCache = 1;
    bool                                  streamOnly = false;
    std::vector<std::pair<float, float>>  lod;  // (SoundVariations threshold, number of sounds)
    float                                 minSize = 1.0f;
    float                                 maxSize = 1.0f;
    std::vector<std::pair<float, float>>  customRolloff;  // (distance, volume)
    int32_t                               rolloffCurve = 0;
    float                                 volume = 0.0f;
    float                                 probability = 1.0f;
    uint32_t                              flags = 0;
    uint32_t                              notFlags = 0;
};

// A point list evaluated as the rolloff curves are: rising from (0, 0)
// before the first point, linear between points in their order, the last
// value after the last point, 0 without points.
float EvaluateRolloffPoints(const std::vector<std::pair<float, float>>& points, float x);

// The object sound flag words, without regard to letter case: "infantryheavy"
// 1 to "constructionwood" 4096. Raises "Unrecognized object sound layer: %s".
uint32_t ParseObjectSoundFlag(const std::string& word);
// The word of a single bit, else "".
std::string ObjectSoundFlagName(uint32_t bit);
