/*
 * Plays layered music on a time grid that starts at loopStart. Load builds sections of segments
 * and one composition per intensity, and Think then drives everything from the sound manager's
 * clock. Each Think moves the loop on, switches to a requested section at the loop's end, drops
 * finished segments from tracked, and lets ChooseLayers and QueueFill add or end sounds.
 * SetSection and SetIntensity only record a wish that a later Think carries out. Segments are
 * owned by their sections, while tracked holds plain pointers to them, so it must be emptied
 * before sections are deleted.
 */
#include "game/audio/KVMusicComposer.h"

#include <cmath>

#include "game/audio/KVSoundDesigner.h"
#include "platform/CrtRand.h"
#include "platform/DebugOutput.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/sound/RV3Sound.h"
#include "rv3/sound/RV3SoundActionFade.h"
#include "rv3/sound/RV3SoundActionPlay.h"
#include "rv3/sound/RV3SoundActionStop.h"
#include "rv3/sound/RV3SoundHandle2D.h"
#include "rv3/sound/RV3SoundManager.h"
#include "rv3/types/RV3ValueKind.h"

namespace {

std::string LoweredName(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

const RV3ConfigNode* FirstChildNamed(const RV3ConfigNode& node, const char* name) {
    for (const auto& child : node.Children())
        if (child->GetName() == name) return child.get();
    return nullptr;
}

// Takes only the first value, trimmed at both ends. The npos test matters because substr throws
// when its start lies past the end, which a text of blanks alone would cause.
std::string SegmentText(const RV3ConfigNode& node) {
    std::string text;
    if (node.ValueCount() > 0) node.GetValueAt(0, &text, RV3ValueString, sizeof(std::string));
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// Every value of the node as floats: typed lists and plain texts of numbers alike.
std::vector<float> ValuesAsFloats(const RV3ConfigNode& node) {
    std::vector<float> values;
    if (node.GetValueType() != RV3ValueString) {
        for (int32_t i = 0; i < node.ValueCount(); ++i) {
            float value = 0.0f;
            if (node.GetValueAt(i, &value, RV3ValueFloat, sizeof(float)) == 1) values.push_back(value);
        }
        return values;
    }
    for (int32_t i = 0; i < node.ValueCount(); ++i) {
        std::string text;
        if (node.GetValueAt(i, &text, RV3ValueString, sizeof(std::string)) != 1) continue;
        const char* at = text.c_str();
        while (*at) {
            char* end = nullptr;
            const float value = std::strtof(at, &end);
            // strtof moved nothing, so a separator or other stray character stands here and one
            // character is skipped. The text "0.5,0.3 x 2" thus yields 0.5, 0.3 and 2. Without the
            // step the loop would never end.
            if (end == at) {
                ++at;
                continue;
            }
            values.push_back(value);
            at = end;
        }
    }
    return values;
}

bool IsHandlePlaying(const RV3SoundHandleBase* handle) {
    return handle && handle->playState != RV3SoundHandleBase::PlayStateStopped;
}

// A handle whose play came too late is finished and plays nothing: its
// segment is free to be chosen again.
bool IsHandleBusy(RV3SoundHandleBase* handle) {
    // Queued actions count as busy too, so a segment still waiting for its grid point is not
    // picked a second time.
    return handle && !handle->IsFinished() && (IsHandlePlaying(handle) || handle->ActionCount() > 0);
}

// Forgets a missed play, so the handle runs the next actions queued on it.
void ResetFinished(RV3SoundHandleBase& handle) {
    if (!handle.IsFinished()) return;
    handle.ClearActions();
    handle.lastActionResult = 1;
}

// Indexed by the intensity's value, so the order must follow KVMusicIntensity.
constexpr const char* kIntensityLines[5] = {
    "*** Changing Intensity: Off\n", "*** Changing Intensity: Calm\n", "*** Changing Intensity: Low\n",
    "*** Changing Intensity: Mid\n", "*** Changing Intensity: High\n"};

// A draw in [0, 1) in thousandths.
float Draw() { return static_cast<float>(plat::crt::showRand() % 1000) / 1000.0f; }

// The time of the first queued action of a handle that has one.
uint32_t FrontActionTime(RV3SoundHandleBase& handle) {
    RV3SoundActionBase* front = handle.FrontAction();
    return front ? front->GetTime() : 0;
}

}  // namespace

KVMusicIntensity ParseMusicIntensity(const std::string& text) {
    const std::string lowered = LoweredName(text);
    if (lowered == "calm") return kMusicCalm;
    if (lowered == "low") return kMusicLow;
    if (lowered == "mid") return kMusicMid;
    if (lowered == "high") return kMusicHigh;
    return kMusicOff;
}

// --- segments ---

KVMusicSegment::KVMusicSegment(KVMusicSegmentKind kind, KVMusicIntensity intensity, KVMusicSection* section,
                               RV3ConfigNode* node)
    : kind(kind), intensity(intensity), section(section) {
    if (!node) return;
    if (const RV3ConfigNode* child = FirstChildNamed(*node, "file")) file = SegmentText(*child);
    if (const RV3ConfigNode* child = FirstChildNamed(*node, "duration")) {
        int32_t value = 0;
        if (child->ValueCount() > 0 && child->GetValueAt(0, &value, RV3ValueInt, sizeof(int32_t)) == 1)
            duration = static_cast<uint32_t>(value);
    }
    if (const RV3ConfigNode* child = FirstChildNamed(*node, "weight")) {
        float value = 0.0f;
        if (child->ValueCount() > 0 && child->GetValueAt(0, &value, RV3ValueFloat, sizeof(float)) == 1) weight = value;
    }
}

// Gives back the one reference the segment holds; the handle itself is not deleted here.
KVMusicSegment::~KVMusicSegment() {
    if (handle) --handle->refCount;
}

// Needs the whole chain from section to composer to sound manager, so it answers 0 until the
// composer's Load has set the manager. The handle is created once and kept, which lets
// CacheSegments run on every Think without making new ones.
int KVMusicSegment::Cache(bool createHandle) {
    KVMusicComposer* composer = section ? section->GetComposer() : nullptr;
    RV3SoundManager* sounds = composer ? composer->GetSoundManager() : nullptr;
    if (!sounds) return 0;
    RV3ProfileScope profile("KVMusicSegment::Cache", __LINE__);
    const int id = sounds->GetSoundIndex(file, true);
    RV3Sound* sound = sounds->GetSoundByIndex(id, true);
    if (!sound || !sound->Cache()) return 0;
    if (createHandle && !handle)
        handle = sounds->CreateHandle2D(id, &KVMusicComposer::MusicVolumeProvider, composer, 0, std::wstring());
    // Rounds the length to whole seconds before turning it into milliseconds: 7.6 becomes 8000 and
    // 7.4 becomes 7000. A sound shorter than half a second stays at 0 and so has no grid.
    if (duration == 0 && handle)
        duration = static_cast<uint32_t>(std::floor(handle->GetDuration() + 0.5f)) * 1000u;
    return createHandle && !handle ? 0 : 1;
}

// Grid points lie at the loop start plus multiples of the duration. With a loop start of 1000 and
// a duration of 8000, t = 18000 is 1000 past a point and gives 25000, while t = 17030 is only 30
// past one and comes back unchanged, so a slightly late call does not wait a whole period. The
// difference is unsigned, so t must not be earlier than the loop start.
uint32_t KVMusicSegment::NextBoundary(uint32_t t) const {
    if (duration == 0) return t;
    const uint32_t s = section && section->GetComposer() ? section->GetComposer()->GetLoopStart() : 0;
    const uint32_t r = (t - s) % duration;
    if (r > 50) return s + duration * ((t - s) / duration + 1);
    return t;
}

uint32_t KVMusicSegment::PrevBoundary(uint32_t t) const {
    if (duration == 0) return t;
    const uint32_t s = section && section->GetComposer() ? section->GetComposer()->GetLoopStart() : 0;
    // With a loop start of 1000 and a duration of 8000, t = 18000 gives 17000. Unlike NextBoundary
    // there is no 50 ms tolerance, and t must likewise not precede the loop start.
    return s + duration * ((t - s) / duration);
}

// --- sections ---

KVMusicSection::KVMusicSection(KVMusicComposer* composer, RV3ConfigNode* node) : composer(composer) {
    if (!node) return;
    name = node->GetAttribute("name");
    if (const RV3ConfigNode* child = FirstChildNamed(*node, "looplength")) {
        int32_t value = 0;
        if (child->ValueCount() > 0 && child->GetValueAt(0, &value, RV3ValueInt, sizeof(int32_t)) == 1)
            loopLength = static_cast<uint32_t>(value);
    }
    for (const auto& block : node->Children()) {
        if (block->GetName() != "intensity") continue;
        const KVMusicIntensity intensity = ParseMusicIntensity(block->GetAttribute("name"));
        // An unrecognized name parses as Off too, so such a block is skipped and the lists for
        // intensity 0 stay empty.
        if (intensity == kMusicOff) continue;
        for (const auto& child : block->Children()) {
            KVMusicSegmentKind kind;
            if (child->GetName() == "theme")
                kind = kSegmentTheme;
            else if (child->GetName() == "percussion")
                kind = kSegmentPercussion;
            else if (child->GetName() == "fill")
                kind = kSegmentFill;
            else
                continue;
            // The 15 lists lie by kind first and intensity second: percussion at Mid is 5 * 1 + 3
            // = 8. Segments() and both caching methods use the same formula.
            segments[static_cast<std::size_t>(5 * kind + intensity)].push_back(
                std::make_unique<KVMusicSegment>(kind, intensity, this, child.get()));
        }
    }
}

KVMusicSection::~KVMusicSection() = default;

int KVMusicSection::CacheSegments(int32_t intensity) {
    for (int32_t i = 0; i < 5; ++i) {
        if (intensity != kAllIntensities && intensity != i) continue;
        for (int32_t kind = 0; kind < 3; ++kind)
            for (const auto& segment : segments[static_cast<std::size_t>(5 * kind + i)]) segment->Cache(true);
    }
    return 1;
}

bool KVMusicSection::CacheNextSegment() {
    for (int32_t i = 0; i < 5; ++i)
        for (int32_t kind = 0; kind < 3; ++kind)
            for (const auto& segment : segments[static_cast<std::size_t>(5 * kind + i)]) {
                // A missing handle marks the work still to do, so a caller can spread loading over
                // many calls, one segment each, until the answer is false. A segment that fails
                // gets no handle and would be met again by the next call, hence the exception.
                if (segment->handle) continue;
                if (segment->Cache(true) == 1) return true;
                RV3_THROW(RV3Exception, std::string("Error caching music segment."), "KVMusicComposer");
            }
    return false;
}

KVMusicSegment* KVMusicSection::PickSegment(int32_t kind, int32_t intensity, bool includePlaying) const {
    RV3SoundManager* sounds = composer ? composer->GetSoundManager() : nullptr;
    const float now = sounds ? static_cast<float>(sounds->GetCurrentTime()) : 0.0f;
    const KVMusicSection* universal = composer ? composer->GetUniversalSection() : nullptr;
    KVMusicSegment* best = nullptr;
    float bestScore = 0.0f;
    for (int32_t k = 0; k < 3; ++k) {
        if (kind != kAnyKind && kind != k) continue;
        for (int32_t i = 0; i < 5; ++i) {
            if (intensity != kAllIntensities && intensity != i) continue;
            // The universal section competes on equal terms. When it is this section itself it is
            // replaced by null, so its segments are not drawn for twice.
            for (const KVMusicSection* from : {this, universal == this ? nullptr : universal}) {
                if (!from) continue;
                for (const auto& segment : from->Segments(k, i)) {
                    if (!includePlaying && IsHandleBusy(segment->handle)) continue;
                    const float r = static_cast<float>(plat::crt::showRand() % 1000) / 1000.0f;
                    const float score =
                        r * (now - static_cast<float>(segment->lastTime)) * std::max(segment->weight, 1.0f);
                    // The first candidate is taken whatever its score, since a score can be zero,
                    // or negative when QueueSegment has set lastTime to a grid point still ahead.
                    if (!best || score > bestScore) {
                        best = segment.get();
                        bestScore = score;
                    }
                }
            }
        }
    }
    return best;
}

// --- compositions ---

KVMusicComposition::KVMusicComposition(KVMusicComposer* composer, RV3ConfigNode* node) : composer(composer) {
    if (node) {
        for (const auto& child : node->Children()) {
            const bool theme = child->GetName() == "numthemelayers";
            if (theme || child->GetName() == "numpercussionlayers") {
                const KVMusicIntensity at = ParseMusicIntensity(child->GetAttribute("intensity"));
                if (at == kMusicOff) continue;
                std::vector<float>& list = (theme ? themeWeights : percussionWeights)[static_cast<std::size_t>(at)];
                // Values are appended, so a second element for the same intensity lengthens the
                // list instead of replacing it.
                for (float value : ValuesAsFloats(*child)) list.push_back(value);
            } else if (child->GetName() == "filltiming") {
                fillIntensity = ParseMusicIntensity(child->GetAttribute("intensity"));
                const std::vector<float> values = ValuesAsFloats(*child);
                // The first value is the minimum and the second the maximum, in seconds; one that
                // is missing keeps its current setting.
                if (values.size() > 0) fillMin = values[0];
                if (values.size() > 1) fillMax = values[1];
            }
        }
    }
    // Done once, after the last child has been read, because the lists turn into running sums and
    // can no longer take plain weights.
    for (auto& list : themeWeights) NormalizeWeights(list);
    for (auto& list : percussionWeights) NormalizeWeights(list);
}

// Weights 1, 1, 2 become 0.25, 0.5, 1.0, and four zeros become 0.25, 0.5, 0.75, 1.0. The sum is
// taken first, since the second loop overwrites the weights as it goes.
void KVMusicComposition::NormalizeWeights(std::vector<float>& weights) {
    if (weights.empty()) return;
    float sum = 0.0f;
    for (float w : weights) sum += w;
    float running = 0.0f;
    const float share = 1.0f / static_cast<float>(weights.size());
    for (float& w : weights) {
        running += sum == 0.0f ? share : w / sum;
        w = running;
    }
}

// The place of the first entry above the draw is the layer count, so the first weight stands for
// no layers at all. With 0.25, 0.5, 1.0 a draw of 0.3 gives one layer and 0.7 gives two. An empty
// list gives 0.
int32_t KVMusicComposition::PickLayerCount(KVMusicSegmentKind kind, int32_t intensity) const {
    if (intensity < 0 || intensity > 4) return 0;
    const std::vector<float>& list =
        (kind == kSegmentPercussion ? percussionWeights : themeWeights)[static_cast<std::size_t>(intensity)];
    const float r = static_cast<float>(plat::crt::showRand() % 1000) / 1000.0f;
    for (std::size_t k = 0; k < list.size(); ++k)
        if (r < list[k]) return static_cast<int32_t>(k);
    return static_cast<int32_t>(list.size());
}

// --- the composer ---

KVMusicComposer::KVMusicComposer(KVSoundDesigner* designer) : designer(designer) {}

KVMusicComposer::~KVMusicComposer() { Clear(); }

int KVMusicComposer::Load(RV3ConfigNode* root) {
    if (!root) return 0;
    soundManager = designer ? designer->GetSoundManager() : nullptr;
    loopStart = soundManager ? soundManager->GetCurrentTime() : 0;
    bool universalRead = false;
    for (const auto& child : root->Children()) {
        if (child->GetName() == "section") {
            sections.push_back(std::make_unique<KVMusicSection>(this, child.get()));
        } else if (child->GetName() == "universal" && !universalRead) {
            universalRead = true;
            universal = std::make_unique<KVMusicSection>(this, child.get());
        } else if (child->GetName() == "composition") {
            // A missing or unknown intensity lands in slot 0, the one for Off. The first
            // composition for a slot wins and later ones are ignored.
            const auto slot = static_cast<std::size_t>(ParseMusicIntensity(child->GetAttribute("intensity")));
            if (!compositions[slot]) compositions[slot] = std::make_unique<KVMusicComposition>(this, child.get());
        }
    }
    return 1;
}

int KVMusicComposer::Clear() {
    // Must come before the sections go, because tracked points at segments they own and
    // StopAllSegments reads each one.
    StopAllSegments();
    soundManager = nullptr;
    currentSection = nextSection = nullptr;
    for (auto& composition : compositions) composition.reset();
    sections.clear();
    universal.reset();
    return 1;
}

KVMusicSection* KVMusicComposer::FindSection(const std::string& name) {
    const std::string wanted = LoweredName(name);
    for (const auto& section : sections)
        if (LoweredName(section->GetName()) == wanted) return section.get();
    return nullptr;
}

// Asking for the intensity already set does nothing, so repeated calls do not force a new choice
// of layers. A real change raises reevaluate, which the next Think acts on without waiting for the
// loop's last 8 seconds.
void KVMusicComposer::SetIntensity(KVMusicIntensity newIntensity) {
    if (overridden || newIntensity == intensity) return;
    intensity = newIntensity;
    reevaluate = true;
    if (newIntensity >= kMusicOff && newIntensity <= kMusicHigh)
        plat::DebugOutput(kIntensityLines[static_cast<std::size_t>(newIntensity)]);
}

void KVMusicComposer::OverrideIntensity(KVMusicIntensity newIntensity) {
    // The hold is lifted for a moment so that SetIntensity accepts the call, then set even when
    // the intensity did not change.
    overridden = false;
    SetIntensity(newIntensity);
    overridden = true;
}

bool KVMusicComposer::SetSection(const std::string& name) {
    KVMusicSection* section = FindSection(name);
    if (!section || section == currentSection) return false;
    // Only a request: Think makes the switch when the running loop ends, and until then
    // ChooseLayers wants no layers.
    nextSection = section;
    plat::DebugOutput(FormatString("Changing Section: %s\n", section->GetName().c_str()));
    return true;
}

bool KVMusicComposer::SetLoopTime(uint32_t t) {
    // Tracked layers were aligned to the old loopStart, so the loop may not be moved under them.
    // The clock must have reached t, or now - t would wrap around.
    if (!tracked.empty() || !soundManager || soundManager->GetCurrentTime() < t) return false;
    soundManager->RefreshClock();
    const uint32_t now = soundManager->GetCurrentTime();
    loopStart = now - t;
    plat::DebugOutput(FormatString("Setting loop time. Cur Time: %d, Loop Start: %d, Loop Time: %d\n",
                                   static_cast<int>(now), static_cast<int>(loopStart), static_cast<int>(t)));
    return true;
}

float KVMusicComposer::GetMusicVolume() const { return designer ? designer->GetMusicVolume() : 0.0f; }

float KVMusicComposer::MusicVolumeProvider(void* composer, RV3SoundHandleBase*) {
    return static_cast<KVMusicComposer*>(composer)->GetMusicVolume();
}

void KVMusicComposer::ChooseRandomSection() {
    // With fewer than two sections the loop below might never find one other than the current.
    if (sections.size() < 2) return;
    KVMusicSection* drawn = nullptr;
    do {
        drawn = sections[static_cast<std::size_t>(plat::crt::showRand()) % sections.size()].get();
    } while (drawn == currentSection);
    SetSection(drawn->GetName());
}

uint32_t KVMusicComposer::GetTimeInSection() const {
    return (soundManager ? soundManager->GetCurrentTime() : 0) - sectionStart;
}

int32_t KVMusicComposer::CountPlaying(int32_t kind, int32_t wanted) const {
    int32_t count = 0;
    for (const KVMusicSegment* segment : tracked)
        if ((kind == KVMusicSection::kAnyKind || segment->kind == kind) &&
            (wanted == KVMusicSection::kAllIntensities || segment->intensity == wanted))
            ++count;
    return count;
}

void KVMusicComposer::StopAllSegments() {
    for (KVMusicSegment* segment : tracked) {
        if (segment->handle) segment->handle->Stop();
        plat::DebugOutput(FormatString("Segment Stopped: %s\n", segment->file.c_str()));
    }
    tracked.clear();
}

// Picks the victim by a random factor times the time since its start, so layers that have run
// longer tend to go first. On success t is moved to the end point chosen, which ChooseLayers uses
// to space out further percussion endings.
bool KVMusicComposer::StopOneSegment(int32_t kind, int32_t wanted, uint32_t& t) {
    const uint32_t now = soundManager ? soundManager->GetCurrentTime() : 0;
    auto chosen = tracked.end();
    float best = 0.0f;
    for (auto at = tracked.begin(); at != tracked.end(); ++at) {
        if ((*at)->kind != kind || (*at)->intensity != wanted) continue;
        const float score = Draw() * static_cast<float>(now - (*at)->startTime);
        if (chosen == tracked.end() || score > best) {
            chosen = at;
            best = score;
        }
    }
    if (chosen == tracked.end()) return false;
    KVMusicSegment& segment = **chosen;
    const uint32_t end = segment.NextBoundary(t);
    if (RV3SoundHandle2D* handle = segment.handle) {
        if (IsHandlePlaying(handle)) {
            if (segment.kind == kSegmentPercussion) {
                // Percussion fades from now until its grid point. The stop has no time of its own
                // and relies on being queued behind the fade.
                handle->QueueAction(std::make_unique<RV3SoundActionFade>(handle, -80.0f, now, end));
                handle->QueueAction(std::make_unique<RV3SoundActionStop>(handle, 0));
                plat::DebugOutput(FormatString("Fading Segment from %d till %d, %s\n", static_cast<int>(now),
                                               static_cast<int>(end), segment.file.c_str()));
            } else {
                handle->QueueAction(std::make_unique<RV3SoundActionStop>(handle, end));
                plat::DebugOutput(
                    FormatString("Stopping Segment at %d, %s\n", static_cast<int>(end), segment.file.c_str()));
            }
        } else {
            plat::DebugOutput(FormatString("Cancelling Segment %s\n", segment.file.c_str()));
            // Not sounding yet, so its queued play has to be removed as well, or it could still
            // start later.
            handle->Stop();
            handle->ClearActions();
        }
    }
    // Untracked at once although it may sound until its end point: CountPlaying no longer counts
    // it, while PickSegment still passes it over as busy.
    tracked.erase(chosen);
    t = end;
    return true;
}

bool KVMusicComposer::QueueSegment(KVMusicSegment* segment, uint32_t t, bool oneShot) {
    if (!segment || segment->Cache(true) != 1) return false;
    RV3SoundHandle2D* handle = segment->handle;
    // Has to precede the queueing below, because it clears the handle's actions.
    ResetFinished(*handle);
    if (segment->kind != kSegmentPercussion || oneShot) {
        // The play is scheduled for a grid point and this branch does not add the segment to
        // tracked. Setting lastTime to that point lowers its score in the next PickSegment.
        const uint32_t s = segment->NextBoundary(t);
        segment->startTime = segment->lastTime = s;
        handle->QueueAction(std::make_unique<RV3SoundActionPlay>(handle, false, s, 200, true));
        return true;
    }
    // Starts from silence so that the fade below is heard as a fade in; a handle already playing
    // keeps its volume.
    if (!IsHandlePlaying(handle)) handle->SetVolume(-80.0f);
    const uint32_t p = segment->PrevBoundary(t);
    segment->startTime = p;
    segment->lastTime = t;
    // The layer joins in step with its grid, as if it had started at its last grid point.
    handle->SetPlayPosition(static_cast<float>(t - p) / 1000.0f);
    handle->PlayLooping();
    handle->QueueAction(std::make_unique<RV3SoundActionFade>(handle, 0.0f, t, t + 2000));
    tracked.push_back(segment);
    return true;
}

int32_t KVMusicComposer::SoundDetail() const { return designer ? designer->GetSoundDetail() : 2; }

int KVMusicComposer::Think(float dt) {
    RV3ProfileScope profile("KVMusicComposer::Think", __LINE__);
    const uint32_t now = soundManager ? soundManager->GetCurrentTime() : 0;
    // True when the loop time has crossed a multiple of 8000 since the last call: from 15990 to
    // 16010 the quotient goes from 1 to 2. It is worked out before loopStart moves, so the end of
    // a loop is noticed too.
    const bool tick = (now - loopStart) / 8000 != loopTime / 8000;
    if (tick)
        plat::DebugOutput(FormatString("Loop Time: %d, Sound Time: %d\n", static_cast<int>(now - loopStart),
                                       static_cast<int>(now)));
    if (now - loopStart >= loopLength) {
        layersChosen = false;
        // Advances by the loop's length rather than to now, so a late call does not shift the
        // grid: with a length of 32000, arriving at 32005 leaves 5 ms in the new loop. The old
        // length must be used here, before a new section replaces it.
        loopStart += loopLength;
        if (nextSection != currentSection) {
            StopAllSegments();
            currentSection = nextSection;
            sectionStart = now;
            loopLength = currentSection ? currentSection->GetLoopLength() : KVMusicSection::kDefaultLoopLength;
        }
    }
    const bool audible = SoundDetail() != 0;
    {
        RV3ProfileScope updating("updatesegments", __LINE__);
        if (!audible) StopAllSegments();
        for (auto at = tracked.begin(); at != tracked.end();) {
            KVMusicSegment& segment = **at;
            // Refreshed while the segment is tracked, so one that has just ended counts as freshly
            // heard and scores low in PickSegment.
            segment.lastTime = now;
            RV3SoundHandle2D* handle = segment.handle;
            bool keep = false;
            if (handle && handle->IsFinished()) {
                ResetFinished(*handle);
            } else if (handle && IsHandleBusy(handle)) {
                // A changed volume provider takes effect only when the volume is set again.
                handle->SetVolume(handle->GetVolume());
                keep = true;
            }
            at = keep ? at + 1 : tracked.erase(at);
        }
    }
    const KVMusicComposition* composition = GetComposition(intensity);
    if (currentSection && composition && audible) {
        RV3ProfileScope updating("updatesection", __LINE__);
        // Prepares only the segments of the game's intensity. ChooseLayers may pick from other
        // levels, and those are cached by QueueSegment when needed.
        currentSection->CacheSegments(intensity);
        // Layers are chosen at once after a change of intensity, otherwise once in the last 8
        // seconds of a loop: after 24000 in a loop of 32000.
        if (reevaluate || (!layersChosen && now - loopStart > loopLength - 8000)) ChooseLayers(now);
    }
    sinceFill += dt / 1000.0f;
    if (tick && currentSection && composition && audible) QueueFill(now);
    loopTime = now - loopStart;
    return 1;
}

// Brings each level of themes and percussion to the count the composition draws, adding or ending
// only the difference. While a section change is pending the wanted count is 0, so tracked layers
// are brought to an end. The caller must have checked that the current section and the composition
// exist.
void KVMusicComposer::ChooseLayers(uint32_t now) {
    const KVMusicComposition& composition = *GetComposition(intensity);
    const bool pending = nextSection != currentSection;
    for (KVMusicSegmentKind kind : {kSegmentTheme, kSegmentPercussion}) {
        for (int32_t level = 1; level <= 4; ++level) {
            const int32_t wanted = pending ? 0 : composition.PickLayerCount(kind, level);
            const int32_t have = CountPlaying(kind, level);
            for (int32_t k = have; k < wanted; ++k) {
                KVMusicSegment* segment = currentSection->PickSegment(kind, level, false);
                if (!segment) break;
                // A reevaluation lets percussion join as a looping layer right away, while the
                // regular choice queues one-shot plays on the grid.
                QueueSegment(segment, now, !reevaluate);
            }
            // Percussion endings are staggered: with a loop start of 0, durations of 8000 and now
            // = 10000, the first layer aims at 14000 and ends at 16000, the next aims at 18000 and
            // ends at 24000.
            uint32_t t = now + 4000;
            for (int32_t k = wanted; k < have; ++k) {
                StopOneSegment(kind, level, t);
                t = kind == kSegmentPercussion ? t + 2000 : now;
            }
        }
    }
    // Cleared only after the loops, which still read it for each segment they queue.
    reevaluate = false;
    layersChosen = true;
}

void KVMusicComposer::QueueFill(uint32_t now) {
    const KVMusicComposition& composition = *GetComposition(intensity);
    // With fillMin equal to fillMax the ratio is infinite: a fill is certain once that much time has passed.
    const float p = (sinceFill - composition.fillMin) / (composition.fillMax - composition.fillMin);
    // With the default limits of 16 and 128 seconds, 72 seconds without a fill give a chance of
    // 0.5; below 16 it is negative and no draw can fall under it. The negated form also returns
    // when p is not a number, as when both limits equal the elapsed time.
    if (!(p > Draw())) return;
    KVMusicSegment* fill = currentSection->PickSegment(kSegmentFill, composition.fillIntensity, false);
    // Returning here leaves sinceFill running, so the chance keeps rising. An Off fill intensity
    // ends up here each time, since no segments are stored for it.
    if (!fill) return;
    QueueSegment(fill, now, true);
    sinceFill = 0.0f;
}

void KVMusicComposer::DescribeState(std::string& out) const {
    const uint32_t now = soundManager ? soundManager->GetCurrentTime() : 0;
    out += FormatString("Time: %d, Loop Time: %d\n\n", static_cast<int>(now), static_cast<int>((now - loopStart) / 1000));
    std::string name;
    for (const KVMusicSegment* segment : tracked)
        if (IsHandlePlaying(segment->handle)) {
            segment->handle->GetName(name);
            out += name + "\n";
        }
    // The second list gives the queued actions, each with its time in whole seconds from the loop
    // start. A segment that is playing with an action waiting appears in both lists.
    out += "\n";
    for (const KVMusicSegment* segment : tracked)
        if (segment->handle && segment->handle->ActionCount() > 0) {
            segment->handle->GetName(name);
            const uint32_t at = FrontActionTime(*segment->handle);
            out += FormatString("%d - %s\n", static_cast<int>((at - loopStart) / 1000), name.c_str());
        }
}
