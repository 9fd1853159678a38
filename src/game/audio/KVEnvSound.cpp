/*
 * Drives the ambient sound of map places: it reads a sound and its layers from config nodes, then
 * each frame moves the sound's source and lets the layers start, fade or drop their handles.
 * KVEnvSound::Think first settles the distance and source from the regions near the listening
 * point, and the layers then read both through their owner. Each layer holds at most one handle,
 * and the handle calls back into the layer for its volume. For that reason ReleaseHandle must cut
 * the callbacks before a layer goes away. Regions are only pointed at, so ClearRegions has to run
 * before they are deleted.
 */
#include "game/audio/KVEnvSound.h"

#include <algorithm>
#include <cmath>

#include "game/app/settings/KVSettings.h"
#include "game/audio/KVSoundConfig.h"
#include "game/world/KVDefinitionText.h"
#include "game/audio/KVSoundDesigner.h"
#include "game/audio/KVSoundGroup.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/session/KVGame.h"
#include "platform/CrtRand.h"
#include "platform/audio/Audio.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/core/RV3Vector3D.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/sound/RV3SoundActionPlay.h"
#include "rv3/sound/RV3SoundHandle2D.h"
#include "rv3/sound/RV3SoundHandle3D.h"
#include "rv3/sound/RV3SoundManager.h"
#include "rv3/types/RV3ValueKind.h"

namespace {

// A looping layer holds a sound only while its level is above this value; a new handle also starts
// its fade from here.
constexpr float kLoopSilent = -40.0f;

// Gives the fallback both when the node has too few values and when the value does not read as a
// float, so callers need no check of their own.
float EnvFloatAt(const RV3ConfigNode& node, int32_t index, float missing) {
    float value = missing;
    if (index >= node.ValueCount() || node.GetValueAt(index, &value, RV3ValueFloat, sizeof(float)) != 1) return missing;
    return value;
}

// The current value doubles as the fallback, so an absent key leaves the member's default in
// place.
void EnvReadFloat(const RV3ConfigNode& node, const char* name, float& value) {
    if (const RV3ConfigNode* child = kvsoundconfig::Child(node, name)) value = EnvFloatAt(*child, 0, value);
}

void EnvReadUnsigned(const RV3ConfigNode& node, const char* name, uint32_t& value) {
    const RV3ConfigNode* child = kvsoundconfig::Child(node, name);
    if (!child || child->ValueCount() == 0) return;
    int32_t read = 0;
    if (child->GetValueAt(0, &read, RV3ValueInt, sizeof(read)) == 1) value = static_cast<uint32_t>(read);
}

// The context is the layer set by PositionCallbackOf. It is used without any lifetime check, which
// is why ReleaseHandle clears it. The result is true in every case, even when there was nothing to
// place.
bool EnvPositionCallback(void* context, RV3SoundHandle3D* handle) {
    auto* layer = static_cast<KVEnvSoundLayerBase*>(context);
    if (layer && handle) layer->UpdatePosition(*handle);
    return true;
}

// Runs from -2.0 to 1.998 in steps of 0.002: a random number of 3500 gives 1500, then 500, then
// 0.5, and so 1.0.
float RandomOffset() { return static_cast<float>(plat::crt::showRand() % 2000 - 1000) / 1000.0f * 2.0f; }

}  // namespace

uint32_t ParseEnvSoundFlag(const std::string& word) {
    const std::string lowered = kvsoundconfig::Lowered(word);
    if (lowered == "spring") return 1;
    if (lowered == "summer") return 2;
    if (lowered == "winter") return 8;
    if (lowered == "global") return 16;
    return 0;
}

// --- the layers' common part ---

int KVEnvSoundLayerBase::Load(RV3ConfigNode* node, bool reload) {
    // The points are appended and the flags are added to those already there, so this expects a
    // freshly made layer.
    if (!node) return 0;
    std::string detail;
    if (!kvsoundconfig::ReadMinDetail(*node, minDetail, detail))
        RV3_THROW(RV3Exception, FormatString("Uknown sound detail level when parsing env sound layer: %s", detail.c_str()),
                  "KVEnvSoundLayer");
    bool found = false;
    is3D = kvsoundconfig::Lowered(kvsoundconfig::ReadText(*node, "pos", found)) == "3d";
    // Without this key the group stays null, and Think and Play then return 0 without making a
    // sound.
    if (const RV3ConfigNode* child = kvsoundconfig::Child(*node, "soundgroup"))
        group = owner.GetDesigner().LookupSoundGroup(*const_cast<RV3ConfigNode*>(child), reload).Get();
    // The points keep the order of the file, and GetAltRolloff walks them in that order, so they
    // should be listed from the lowest height up.
    for (const auto& child : node->Children()) {
        if (child->GetName() != "altrolloff") continue;
        const float height = EnvFloatAt(*child, 0, 0.0f);
        altRolloff.emplace_back(height, EnvFloatAt(*child, 1, 0.0f));
        maxAltHeight = std::max(maxAltHeight, height);
    }
    // An unknown word yields 0 and so adds no bit; "spring" with "winter" gives 1 | 8 = 9.
    if (const RV3ConfigNode* list = kvsoundconfig::Child(*node, "flags"))
        for (const std::string& word : KVDefinitionWords(*list)) flags |= ParseEnvSoundFlag(word);
    return 1;
}

void KVEnvSoundLayerBase::UpdateEnabled() { enabled = owner.GetDesigner().GetSoundDetail() >= minDetail; }

// Interpolates linearly between the points, starting from an implied (0, 0), and holds the last
// level above the last point. With points (10, 0) and (30, -20), height 20 gives 0 + 10/20 * -20 =
// -10, and height 50 gives -20.
float KVEnvSoundLayerBase::GetAltRolloff(float h) const {
    if (h < 0.0f) {
        const KVSoundDesigner& designer = owner.GetDesigner();
        RV3SoundManager* sounds = designer.GetSoundManager();
        h = (sounds ? sounds->GetListenerPosition().y : 0.0f) - designer.GetDebugTerrainHeight();
        // Written as a negation so that a NaN height becomes 0 as well as one below the terrain.
        if (!(h > 0.0f)) h = 0.0f;
    }
    if (altRolloff.empty()) return 0.0f;
    float h0 = 0.0f, l0 = 0.0f;
    for (const auto& [hi, li] : altRolloff) {
        // Getting here means h0 <= h < hi, so the divisor is above zero even when two points share
        // a height.
        if (h < hi) return l0 + (h - h0) / (hi - h0) * (li - l0);
        h0 = hi;
        l0 = li;
    }
    return altRolloff.back().second;
}

// Uses the gliding source and not the target, so a placed sound moves smoothly when the target
// jumps.
int KVEnvSoundLayerBase::UpdatePosition(RV3SoundHandle3D& target) {
    // The sound space is (map y, height, map x).
    const KVEnvSoundRegion::Point source = owner.GetSource();
    target.SetPosition(RV3Vector3D(source.y, 0.0f, source.x));
    return 1;
}

std::string KVEnvSoundLayerBase::DescribeLevel(float level) const {
    if (!handle) return {};
    std::string soundName;
    handle->GetName(soundName);
    return FormatString("\n    %s (%.1fdB)", soundName.c_str(), static_cast<double>(level));
}

std::string KVEnvSoundLayerBase::Describe() const { return handle ? DescribeLevel(handle->GetVolume()) : std::string(); }

// A handle with a queued action counts as alive although it is silent. This keeps a periodic layer
// from replacing a sound that is still waiting out its pause.
bool KVEnvSoundLayerBase::HandleAlive() const {
    if (!handle || handle->IsFinished()) return false;
    return handle->playState == RV3SoundHandleBase::PlayStateRequested ||
           handle->playState == RV3SoundHandleBase::PlayStatePlaying || handle->ActionCount() > 0;
}

// With stop false, a sound that already plays is left alone and only its queue and callbacks go.
// The callbacks carry the layer as context, so they must be gone before the layer gives up its
// reference; otherwise a handle that lives on would call into a dead layer. A null handle is fine,
// so Stop may be called every frame.
void KVEnvSoundLayerBase::ReleaseHandle(bool stop) {
    if (!handle) return;
    if (stop) handle->Stop();
    handle->ClearActions();
    handle->DetachCallbacks();
    if (auto* placed = dynamic_cast<RV3SoundHandle3D*>(handle)) {
        placed->keepAliveCallback = nullptr;
        placed->keepAliveContext = nullptr;
    }
    --handle->refCount;
    handle = nullptr;
}

uint32_t KVEnvSoundLayerBase::Now() const {
    RV3SoundManager* sounds = owner.GetDesigner().GetSoundManager();
    return sounds ? sounds->GetCurrentTime() : 0;
}

// Both Play methods give up for the frame when this is true. Think calls them again in the next
// frame, so new sounds are spread over frames.
bool KVEnvSoundLayerBase::BufferMadeThisFrame() { return RV3SoundManager::buffersCreatedThisFrame > 0; }

void KVEnvSoundLayerBase::PositionCallbackOf(RV3SoundHandle3D& placed, KVEnvSoundLayerBase& layer) {
    placed.keepAliveCallback = &EnvPositionCallback;
    placed.keepAliveContext = &layer;
}

// --- looping ---

KVEnvSoundLoopingLayer::~KVEnvSoundLoopingLayer() { Stop(); }

int KVEnvSoundLoopingLayer::Load(RV3ConfigNode* node, bool reload) {
    if (KVEnvSoundLayerBase::Load(node, reload) != 1) return 0;
    EnvReadFloat(*node, "fadeinrate", fadeInRate);
    EnvReadFloat(*node, "fadeoutrate", fadeOutRate);
    return 1;
}

// Moves the level towards the target by the fade rate, and holds a handle only while the level is
// above silence. At rate 20 and a frame of 50 ms the step is 20 * 50 / 1000 = 1 unit, so a rise
// from -40 to -10 takes 1.5 seconds. A disabled layer skips the fade and is cut at once.
int KVEnvSoundLoopingLayer::Think(float dt) {
    if (!group) return 0;
    if (!enabled) {
        level = kLoopSilent;
        Stop();
        return 1;
    }
    const float target = group->GetRolloff(owner.GetDistance()) + GetAltRolloff(-1.0f);
    // The max and min clamp at the target, so a long frame cannot overshoot it and make the level
    // swing.
    if (target < level)
        level = std::max(level - fadeOutRate * dt / 1000.0f, target);
    else
        level = std::min(level + fadeInRate * dt / 1000.0f, target);
    if (level > kLoopSilent)
        Play();
    else
        Stop();
    return 1;
}

int KVEnvSoundLoopingLayer::Play() {
    if (!group) return 0;
    if (HandleAlive()) {
        // Applies the provider, and with it the level, again.
        handle->SetVolume(handle->GetVolume());
        // A playing handle needs nothing more, and one with a play action at the front will start
        // by itself. Any other queue is thrown away and replaced by a start 100 ms from now.
        if (handle->playState == RV3SoundHandleBase::PlayStatePlaying) return 1;
        if (dynamic_cast<RV3SoundActionPlay*>(handle->FrontAction())) return 1;
        handle->ClearActions();
        handle->QueueAction(std::make_unique<RV3SoundActionPlay>(handle, true, Now() + 100, 200, true));
        return 1;
    }
    // The old handle is finished or idle here, and its reference must be given back before the
    // pointer is overwritten.
    ReleaseHandle(true);
    if (BufferMadeThisFrame()) return 0;
    RV3SoundManager* sounds = owner.GetDesigner().GetSoundManager();
    if (!sounds) return 0;
    if (!is3D) {
        const KVSoundGroupEntry* entry = group->PickEntry();
        if (!entry) return 0;
        handle = sounds->CreateHandle2D(entry->soundId, &KVEnvSoundLoopingLayer::GetVolume, this, entry->channels,
                                        std::wstring());
    } else {
        const int32_t id = group->Pick();
        if (id < 0) return 0;
        RV3SoundHandle3D* placed = sounds->CreateHandle3D(id, &KVEnvSoundLoopingLayer::GetVolume, this);
        if (placed) {
            // The 3D buffer may be absent, in which case the distance limits are skipped but the
            // handle is still used.
            if (placed->buffer3D) {
                placed->buffer3D->SetMaxDistance(1e9f, plat::audio::DS3D_IMMEDIATE);
                placed->buffer3D->SetMinDistance(0.0f, plat::audio::DS3D_IMMEDIATE);
            }
            PositionCallbackOf(*placed, *this);
        }
        handle = placed;
    }
    if (!handle) return 0;
    // Think may have raised the level in frames where no handle could be made. The reset comes
    // before SetVolume because the volume provider reads the level, so the sound fades in from
    // silence and does not enter at the level reached meanwhile.
    level = kLoopSilent;
    handle->SetVolume(0.0f);
    handle->Think(0.0f);
    handle->QueueAction(std::make_unique<RV3SoundActionPlay>(handle, true, 0, 200, true));
    return 1;
}

int KVEnvSoundLoopingLayer::Stop() {
    ReleaseHandle(true);
    return 1;
}

std::string KVEnvSoundLoopingLayer::Describe() const { return DescribeLevel(level); }

// With an ambient volume of -6 and a level of -14 the handle gets -20. The context must be the
// looping layer itself, as passed when the handle was made.
float KVEnvSoundLoopingLayer::GetVolume(void* context, RV3SoundHandleBase*) {
    auto* layer = static_cast<KVEnvSoundLoopingLayer*>(context);
    return layer->owner.GetDesigner().GetAtmosVolume() + layer->level;
}

// --- periodic ---

KVEnvSoundPeriodicLayer::~KVEnvSoundPeriodicLayer() { Stop(); }

int KVEnvSoundPeriodicLayer::Load(RV3ConfigNode* node, bool reload) {
    if (KVEnvSoundLayerBase::Load(node, reload) != 1) return 0;
    EnvReadUnsigned(*node, "minperiod", minPeriod);
    EnvReadUnsigned(*node, "maxperiod", maxPeriod);
    return 1;
}

// The range test is strict: a source exactly at the maximum distance is out, and so is kNoDistance
// for any ordinary maximum. Play is called every frame in range and returns early while a sound
// waits or runs.
int KVEnvSoundPeriodicLayer::Think(float) {
    if (!group) return 0;
    if (enabled && owner.GetMaxDist() > owner.GetDistance())
        Play();
    else
        Stop();
    return 1;
}

int KVEnvSoundPeriodicLayer::Play() {
    if (!group) return 0;
    if (HandleAlive()) return 1;
    ReleaseHandle(true);
    if (BufferMadeThisFrame()) return 0;
    RV3SoundManager* sounds = owner.GetDesigner().GetSoundManager();
    if (!sounds) return 0;
    if (is3D) {
        const int32_t id = group->Pick();
        RV3SoundHandle3D* placed = id >= 0 ? sounds->CreateHandle3D(id, &KVEnvSoundPeriodicLayer::GetVolume, this) : nullptr;
        if (!placed) return 0;
        handle = placed;
        if (placed->buffer3D) {
            placed->buffer3D->SetMaxDistance(1e9f, plat::audio::DS3D_IMMEDIATE);
            placed->buffer3D->SetMinDistance(0.0f, plat::audio::DS3D_IMMEDIATE);
        }
        handle->SetVolume(0.0f);
        // Drawn into locals because C++ leaves the order in which call arguments are evaluated
        // open. The spot is chosen once for each sound; no position callback is set, so it does
        // not follow the source afterwards.
        const float a = RandomOffset();
        const float b = RandomOffset();
        // Distance 0 means the listening point is inside a region or the sound is global, so the
        // sound is scattered around the listener at its own height. Otherwise it is scattered
        // around the source at height 0, with the map axes swapped.
        if (owner.GetDistance() <= 0.0f) {
            const RV3Vector3D listener = sounds->GetListenerPosition();
            placed->SetPosition(RV3Vector3D(listener.x + a, listener.y, listener.z + b));
        } else {
            const KVEnvSoundRegion::Point source = owner.GetSource();
            placed->SetPosition(RV3Vector3D(source.y + a, 0.0f, source.x + b));
        }
        handle->Think(0.0f);
    } else {
        const KVSoundGroupEntry* entry = group->PickEntry();
        if (!entry) return 0;
        handle = sounds->CreateHandle2D(entry->soundId, &KVEnvSoundPeriodicLayer::GetVolume, this, entry->channels,
                                        std::wstring());
        if (!handle) return 0;
        handle->SetVolume(0.0f);
        handle->Think(0.0f);
    }
    // A "maxperiod" not above "minperiod" leaves no random part.
    const uint32_t pause =
        minPeriod + (maxPeriod > minPeriod ? static_cast<uint32_t>(plat::crt::showRand()) % (maxPeriod - minPeriod) : 0u);
    // The pause is spent as a queued action. With periods 5000 and 10000, a random number of 12345
    // gives 5000 + 12345 % 5000 = 7345 ms; the maximum itself is never reached. The next pause
    // begins only when this sound has ended and Think calls Play again.
    handle->QueueAction(std::make_unique<RV3SoundActionPlay>(handle, false, Now() + pause, 200, true));
    return 1;
}

int KVEnvSoundPeriodicLayer::Stop() {
    // A sound that waits is dropped; one that plays runs to its end.
    ReleaseHandle(false);
    return 1;
}

// Shows the level from distance and altitude alone, without the ambient volume or the random cut
// that GetVolume adds.
std::string KVEnvSoundPeriodicLayer::Describe() const {
    return DescribeLevel(group ? group->GetRolloff(owner.GetDistance()) + GetAltRolloff(-1.0f) : 0.0f);
}

// With an ambient volume of -5, a rolloff of -10, no altitude part and a random number of 13, the
// cut is 13 % 9 = 4 and the result -19.
float KVEnvSoundPeriodicLayer::GetVolume(void* context, RV3SoundHandleBase*) {
    auto* layer = static_cast<KVEnvSoundPeriodicLayer*>(context);
    const float rolloff = layer->group ? layer->group->GetRolloff(layer->owner.GetDistance()) : 0.0f;
    return layer->owner.GetDesigner().GetAtmosVolume() + rolloff + layer->GetAltRolloff(-1.0f) -
           static_cast<float>(plat::crt::showRand() % 9);
}

// --- the ambient sound ---

KVEnvSound::KVEnvSound(KVSoundDesigner& designer) : designer(designer) {
    regionTree.Reset(0.0f, 0.0f, 2000.0f, 2000.0f);
    emitterTree.Reset(0.0f, 0.0f, 2000.0f, 2000.0f);
}

KVEnvSound::~KVEnvSound() {
    // Goes first, so that the layers release their handles while the fields that the volume
    // providers read still exist.
    layers.clear();
    ClearRegions();
}

int KVEnvSound::Load(RV3ConfigNode* node, bool reload) {
    if (!node) return 0;
    name = node->GetAttribute("name");
    // FindChild searches from the node's current place, and GetChildColor then reads the child it
    // found, so the search has to start from the beginning.
    node->Rewind();
    if (node->FindChild("colour")) node->GetChildColor(colour.data());
    if (const RV3ConfigNode* child = kvsoundconfig::Child(*node, "global"); child && child->ValueCount() > 0) {
        bool value = global;
        if (child->GetValueAt(0, &value, RV3ValueBool, sizeof(value)) == 1) global = value;
    }
    EnvReadFloat(*node, "maxdist", maxDist);
    for (const auto& child : node->Children()) {
        if (child->GetName() != "layer") continue;
        // A layer of any other type is skipped silently and the rest of the sound still loads.
        const std::string type = kvsoundconfig::Lowered(child->GetAttribute("layertype"));
        std::unique_ptr<KVEnvSoundLayerBase> layer;
        if (type == "looping")
            layer = std::make_unique<KVEnvSoundLoopingLayer>(*this);
        else if (type == "periodic")
            layer = std::make_unique<KVEnvSoundPeriodicLayer>(*this);
        else
            continue;
        if (layer->Load(child.get(), reload) != 1) continue;
        // The highest altitude point of all layers decides in UpdateSource below which eye height
        // regions are searched at all.
        maxAltHeight = std::max(maxAltHeight, layer->GetMaxAltHeight());
        layers.push_back(std::move(layer));
    }
    return 1;
}

void KVEnvSound::UpdateEnabled() {
    for (auto& layer : layers) layer->UpdateEnabled();
}

int KVEnvSound::Think(float dt) {
    // Comes before the layers so that they work with this frame's distance. At sound detail 0 the
    // source and distance keep their last values, but the layers still run and can fall silent.
    if (designer.GetSoundDetail() > 0) UpdateSource(dt);
    for (auto& layer : layers) layer->Think(dt);
    return 1;
}

void KVEnvSound::UpdateSource(float dt) {
    RV3App* app = designer.GetApp();
    auto* game = KVGame::OfApp(app);
    auto* scene = game ? dynamic_cast<KVEntityWorldScene*>(game->GetGameScene()) : nullptr;
    if (!scene) return;
    View view;
    float ground[2] = {0.0f, 0.0f};
    scene->GetViewBottomTerrainPos(ground);
    view.listeningPoint = {ground[0], ground[1]};
    if (const RV3Camera* camera = scene->GetCamera()) {
        view.hasCamera = true;
        view.eyeHeight = camera->GetPosition().y;
        // The map plane's x is the sound space's z.
        const float fx = camera->GetDirection().z, fy = camera->GetDirection().x;
        const float length = std::hypot(fx, fy);
        // A camera looking straight down has no direction in the map plane; the default forward
        // then stays, which avoids a division by zero.
        if (length > 0.0f) view.forward = {fx / length, fy / length};
    }
    UpdateSource(view, dt);
}

// Blends the nearby regions into one target point and one distance, then lets the source glide
// towards the target. The distance takes effect at once; only the position is smoothed here.
void KVEnvSound::UpdateSource(const View& view, float dt) {
    const KVEnvSoundRegion::Point l = view.listeningPoint;
    // The region found last is kept for as long as it contains the listening point, even when the
    // camera is too high for the search below.
    if (insideRegion && !insideRegion->Contains(l)) insideRegion = nullptr;
    float sx = 0.0f, sy = 0.0f, sumD = 0.0f, sumW = 0.0f;
    if (view.hasCamera && maxAltHeight > view.eyeHeight) {
        // The tree stores regions by their centres, while the range counts from the edge, so the
        // box reaches 5 units further. With a maximum of 20, a region centred 24 away along an
        // axis is still found, and counts if its edge is 18 away.
        const float e = maxDist + 5.0f;
        bool inside = false;
        regionTree.ForEachMeeting(l.x - e, l.y - e, l.x + e, l.y + e, nullptr, 0, [&](KVEnvSoundRegion* region) {
            // The visitor cannot end the walk, so once a containing region is found the remaining
            // ones are passed over.
            if (inside) return;
            if (region->Contains(l)) {
                insideRegion = region;
                inside = true;
                return;
            }
            const float d = region->EdgeDistance(l);
            if (!(maxDist > d)) return;
            const KVEnvSoundRegion::Point p = region->ClosestPoint(l);
            const float cx = region->x - l.x, cy = region->y - l.y;
            const float length = std::hypot(cx, cy);
            // Towards a centre the point stands on, no direction counts.
            const float ux = length > 0.0f ? cx / length : 0.0f, uy = length > 0.0f ? cy / length : 0.0f;
            const float remaining = maxDist - d;
            // Nearness counts by its cube, and direction by a factor from 0.75 behind the view to
            // 2 straight ahead. With a maximum of 20, a region 10 away weighs 1000 * 2 * 5 = 10000
            // ahead and 3750 behind; one 15 away ahead weighs only 1250. The factor 5 cancels out
            // in the averages.
            const float w = remaining * remaining * remaining *
                            std::max(view.forward.x * ux + view.forward.y * uy + 1.0f, 0.75f) * 5.0f;
            if (!(w > 0.0f)) return;
            sx += w * p.x;
            sy += w * p.y;
            sumD += w * d;
            sumW += w;
        });
    }
    if (insideRegion || global) {
        targetSource = l;
        distance = 0.0f;
    } else if (!(sumW > 0.0f)) {
        targetSource = {};
        distance = kNoDistance;
    } else {
        // Weighted means: distances 10 and 15 with weights 10000 and 1250 give 118750 / 11250,
        // about 10.56, so the nearer region dominates. The check above keeps the divisor over
        // zero.
        targetSource = {sx / sumW, sy / sumW};
        distance = sumD / sumW;
    }
    const float dx = targetSource.x - source.x, dy = targetSource.y - source.y;
    const float gap2 = dx * dx + dy * dy;
    // Within 0.1 units the source counts as arrived, which also keeps the division by the gap
    // below away from zero.
    if (gap2 <= 0.01f) return;
    const float gap = std::sqrt(gap2);
    // Covers 1/250 of the gap for each millisecond, but at least 0.001 units. A gap of 100 in a 50
    // ms frame moves 0.4 * 50 = 20. The outer min stops a frame of 250 ms or more from running
    // past the target.
    const float step = std::min(std::max(gap / 250.0f, 0.001f) * dt, gap);
    source.x += step * dx / gap;
    source.y += step * dy / gap;
}

void KVEnvSound::AddRegion(KVEnvSoundRegion& region) {
    // Stored as a point, which is what the widened search box in UpdateSource allows for.
    regionTree.Insert(region.x, region.y, region.x, region.y, &region);
    // The emitter copies the centre and radius, so a region changed later is still drawn as it was
    // added. The tree keeps the address of the deque element, which later push_back calls do not
    // move.
    emitters.push_back({region.x, region.y, region.radius});
    emitterTree.Insert(region.x - region.radius, region.y - region.radius, region.x + region.radius,
                       region.y + region.radius, &emitters.back());
}

void KVEnvSound::ClearRegions() {
    // The trees are emptied before the emitters because emitterTree points into that deque. The
    // cached region must be dropped too, or the next UpdateSource would call Contains on a region
    // that may be deleted.
    regionTree.Clear();
    emitterTree.Clear();
    emitters.clear();
    insideRegion = nullptr;
}
