#pragma once
// The game's music, built at run time from short recorded pieces (segments)
// on a common time grid: the intensities, the segments, the sections that
// group them and the compositions that say how many layers of which
// intensity play at each game intensity, all read from "composer.xnt"; and
// the composer that owns them and keeps the current section, intensity and
// loop.
//
// Times are the sound manager's clock: unsigned 32-bit milliseconds, their
// differences taken in unsigned arithmetic.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class KVMusicComposer;
class KVMusicSection;
class KVSoundDesigner;
class RV3ConfigNode;
class RV3SoundHandle2D;
class RV3SoundHandleBase;
class RV3SoundManager;

enum KVMusicIntensity : int32_t { kMusicOff = 0, kMusicCalm = 1, kMusicLow = 2, kMusicMid = 3, kMusicHigh = 4 };
// "Calm" to "High" in any letter case; anything else (the empty text too) is Off.
KVMusicIntensity ParseMusicIntensity(const std::string& text);

enum KVMusicSegmentKind : int32_t { kSegmentTheme = 0, kSegmentPercussion = 1, kSegmentFill = 2 };

class KVMusicSegment {
public:
    // Reads "file", "duration" and "weight" from the node (none: the defaults).
    KVMusicSegment(KVMusicSegmentKind kind, KVMusicIntensity intensity, KVMusicSection* section, RV3ConfigNode* node);
    ~KVMusicSegment();
    KVMusicSegment(const KVMusicSegment&) = delete;
    KVMusicSegment& operator=(const KVMusicSegment&) = delete;

    // Makes the sound known and cached and, with createHandle, gives the
    // segment its handle (its duration from the sound's length when it had
    // none): 1, or 0 when it cannot.
    int Cache(bool createHandle);
    // The grid point at or after t (t itself within 50 ms after one); t without a grid.
    uint32_t NextBoundary(uint32_t t) const;
    // The grid point at or before t; t without a grid.
    uint32_t PrevBoundary(uint32_t t) const;

    KVMusicSegmentKind kind;
    KVMusicIntensity   intensity;
    KVMusicSection*    section;  // the owner
    uint32_t           duration = 0;
    uint32_t           startTime = 0;
    uint32_t           lastTime = 0;
    float              weight = 0.0f;
    std::string        file;
    RV3SoundHandle2D*  handle = nullptr;  // one reference held
};

class KVMusicSection {
public:
    static constexpr int32_t kAnyKind = 4;
    static constexpr int32_t kAllIntensities = 6;
    static constexpr uint32_t kDefaultLoopLength = 32000;

    // Reads a "section" or "universal" element (none: an empty section).
    KVMusicSection(KVMusicComposer* composer, RV3ConfigNode* node);
    virtual ~KVMusicSection();
    KVMusicSection(const KVMusicSection&) = delete;
    KVMusicSection& operator=(const KVMusicSection&) = delete;

    // Caches, with their handles, the segments of one intensity (0 to 4) or
    // of all for kAllIntensities; answers 1 whatever each segment answered.
    virtual int CacheSegments(int32_t intensity);
    // Caches the first segment without a handle: true; false when every
    // segment has one. Raises "Error caching music segment." when it cannot.
    virtual bool CacheNextSegment();
    // The segment to play of that kind (kAnyKind) and intensity
    // (kAllIntensities), here or in the universal section: the one longest
    // unheard, weighed and drawn at random; none when none qualifies.
    KVMusicSegment* PickSegment(int32_t kind, int32_t intensity, bool includePlaying) const;

    const std::string& GetName() const { return name; }
    uint32_t GetLoopLength() const { return loopLength; }
    const std::vector<std::unique_ptr<KVMusicSegment>>& Segments(int32_t kind, int32_t intensity) const {
        return segments[static_cast<std::size_t>(5 * kind + intensity)];
    }
    KVMusicComposer* GetComposer() const { return composer; }

protected:
    // For sections that stand in for this one in the load steps' tests.
    KVMusicSection() = default;

private:
    KVMusicComposer*                                          composer = nullptr;  // not owned
    std::string                                               name;
    uint32_t                                                  loopLength = kDefaultLoopLength;
    std::array<std::vector<std::unique_ptr<KVMusicSegment>>, 15> segments;
};

class KVMusicComposition {
public:
    KVMusicComposition(KVMusicComposer* composer, RV3ConfigNode* node);

    // Weights into their cumulative distribution; all-zero weights share alike.
    static void NormalizeWeights(std::vector<float>& weights);
    // How many layers of Theme or Percussion segments of that intensity to play (rand drawn).
    int32_t PickLayerCount(KVMusicSegmentKind kind, int32_t intensity) const;

    std::array<std::vector<float>, 5> themeWeights, percussionWeights;
    KVMusicIntensity                  fillIntensity = kMusicOff;
    float                             fillMin = 16.0f, fillMax = 128.0f;

private:
    KVMusicComposer* composer;  // not owned
};

class KVMusicComposer {
public:
    explicit KVMusicComposer(KVSoundDesigner* designer);
    virtual ~KVMusicComposer();
    KVMusicComposer(const KVMusicComposer&) = delete;
    KVMusicComposer& operator=(const KVMusicComposer&) = delete;

    // Reads the root of "composer.xnt": 1, or 0 for none.
    int Load(RV3ConfigNode* root);
    // Forgets the sound manager, stops the tracked segments and deletes what Load read; 1.
    int Clear();
    // dt in milliseconds: the loop's clock, the tracked segments, the layer
    // choice and the fills; 1.
    int Think(float dt);

    // The first section of that name in any letter case, or null.
    virtual KVMusicSection* FindSection(const std::string& name);
    virtual std::size_t GetSectionCount() const { return sections.size(); }
    // The section at that place, or null.
    virtual KVMusicSection* GetSection(std::size_t index) {
        return index < sections.size() ? sections[index].get() : nullptr;
    }
    // The section playing now, or null.
    virtual KVMusicSection* GetCurrentSection() { return currentSection; }
    KVMusicSection* GetNextSection() const { return nextSection; }
    KVMusicSection* GetUniversalSection() const { return universal.get(); }
    const KVMusicComposition* GetComposition(int32_t intensity) const {
        return intensity >= 0 && intensity < 5 ? compositions[static_cast<std::size_t>(intensity)].get() : nullptr;
    }

    // Ignored while a script holds the intensity.
    void SetIntensity(KVMusicIntensity intensity);
    // Sets the intensity even while it is held, and holds it there.
    void OverrideIntensity(KVMusicIntensity intensity);
    // Lets the game's own music logic set the intensity again.
    void ClearIntensityOverride() { overridden = false; }
    KVMusicIntensity GetIntensity() const { return intensity; }
    // The section of that name becomes the next one (a debug line says so): true; false for none or the current one.
    bool SetSection(const std::string& name);
    // Starts the loop t ms ago: false while segments are tracked or when the clock is below t.
    bool SetLoopTime(uint32_t t);
    // Requests another section, drawn at random; nothing with fewer than two.
    void ChooseRandomSection();
    uint32_t GetTimeInSection() const;
    // Tracked segments of that kind (KVMusicSection::kAnyKind: any) and
    // intensity (KVMusicSection::kAllIntensities: any).
    int32_t CountPlaying(int32_t kind, int32_t intensity) const;
    // Stops every tracked segment at once and forgets them.
    void StopAllSegments();
    // Ends one tracked segment of exactly that kind and intensity at its
    // first grid point at or after t, which then holds that point: false for none.
    bool StopOneSegment(int32_t kind, int32_t intensity, uint32_t& t);
    // Plays the segment from its first grid point at or after t, or, for
    // looping percussion, at once in step with its grid and fading in:
    // false when it cannot be cached.
    bool QueueSegment(KVMusicSegment* segment, uint32_t t, bool oneShot);
    // The clock, the playing segments and the queued ones, for the debug overlay.
    void DescribeState(std::string& out) const;
    const std::vector<KVMusicSegment*>& GetTracked() const { return tracked; }
    uint32_t GetLoopStart() const { return loopStart; }
    uint32_t GetLoopLength() const { return loopLength; }
    // Requests the layers be chosen anew, as after an intensity change.
    void Reevaluate() { reevaluate = true; }
    bool IsReevaluating() const { return reevaluate; }

    RV3SoundManager* GetSoundManager() const { return soundManager; }
    // The handles' volume provider: the music and master volumes and the designer's music offset.
    static float MusicVolumeProvider(void* composer, RV3SoundHandleBase*);
    float GetMusicVolume() const;

protected:
    // For composers that stand in for this one in the load steps' tests.
    KVMusicComposer() : KVMusicComposer(nullptr) {}

private:
    // The settings' sound detail; 0 silences the music.
    int32_t SoundDetail() const;
    void ChooseLayers(uint32_t now);
    void QueueFill(uint32_t now);

    KVSoundDesigner*                                 designer;  // not owned
    KVMusicSection*                                  currentSection = nullptr;
    KVMusicSection*                                  nextSection = nullptr;
    uint32_t                                         sectionStart = 0;
    bool                                             reevaluate = false;
    bool                                             layersChosen = false;
    bool                                             overridden = false;
    uint32_t                                         loopTime = 0;
    uint32_t                                         loopStart = 0;
    uint32_t                                         loopLength = KVMusicSection::kDefaultLoopLength;
    float                                            sinceFill = 0.0f;  // seconds
    std::array<std::unique_ptr<KVMusicComposition>, 5> compositions;
    std::vector<std::unique_ptr<KVMusicSection>>     sections;
    std::unique_ptr<KVMusicSection>                  universal;
    std::vector<KVMusicSegment*>                     tracked;
    KVMusicIntensity                                 intensity = kMusicOff;
    RV3SoundManager*                                 soundManager = nullptr;
};
