/*
 * Turns the layers of an object sound class into playing voices. The shared Update picks the first
 * group that fits the size an instance has left to cover, then confirms a voice CanKeepVoice
 * accepts or has StartVoice make one, which Adopt stores in the instance and counts for the layer.
 * Looping and periodic layers take that path, while the queued kind replaces Update and works
 * through the instance's timed events. Times are in milliseconds on the sound manager's clock,
 * read through Now.
 */
#include "game/audio/KVObjectSoundLayer.h"

#include <algorithm>

#include "game/audio/KVSoundConfig.h"
#include "game/world/KVDefinitionText.h"
#include "game/audio/KVSoundDesigner.h"
#include "game/audio/KVSoundGroup.h"
#include "game/world/KVWorldObject.h"
#include "platform/CrtRand.h"
#include "platform/DebugOutput.h"
#include "platform/audio/Audio.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/sound/RV3Sound.h"
#include "rv3/sound/RV3SoundActionFade.h"
#include "rv3/sound/RV3SoundActionPlay.h"
#include "rv3/sound/RV3SoundActionStop.h"
#include "rv3/sound/RV3SoundHandle3D.h"
#include "rv3/sound/RV3SoundManager.h"
#include "rv3/sound/RV3SoundStreamFileHandler.h"
#include "rv3/sound/RV3SoundStreamQueuedMemHandler.h"
#include "rv3/types/RV3ValueKind.h"

namespace {

constexpr uint32_t kStreamBytes = 88200;  // one second of mono 16-bit sound at 44,100 Hz

// The value changes only when the child exists, has a value and the conversion reports 1. In every
// other case the caller's default stays, so fields keep their initial values for missing keys.
template <typename T>
void LayerReadValue(const RV3ConfigNode& node, const char* name, T& value, RV3ValueKind kind) {
    if (const RV3ConfigNode* child = kvsoundconfig::Child(node, name); child && child->ValueCount() > 0) {
        T read{};
        if (child->GetValueAt(0, &read, kind, sizeof(T)) == 1) value = read;
    }
}

// Reads through a signed integer because the node is asked for RV3ValueInt. A negative number
// wraps: -1 becomes 4294967295.
void LayerReadUnsigned(const RV3ConfigNode& node, const char* name, uint32_t& value) {
    int32_t read = static_cast<int32_t>(value);
    LayerReadValue(node, name, read, RV3ValueInt);
    value = static_cast<uint32_t>(read);
}

// A stopped handle with actions still queued counts as busy. That covers a voice whose play action
// lies in the future, which would otherwise be given up before it starts.
bool LayerHandleBusy(RV3SoundHandleBase& handle) {
    return handle.playState != RV3SoundHandleBase::PlayStateStopped || handle.ActionCount() > 0;
}

}  // namespace

void DropObjectSoundEventLine(const KVObjectSoundEvent& event, const char* reason) {
    // Events may come without a group, so its name is read only in this branch.
    if (event.group)
        plat::DebugOutput(FormatString("%d dropping queue. %s %s\n", static_cast<int>(event.time), reason,
                                       event.group->GetName().c_str()));
    else
        plat::DebugOutput(FormatString("%d dropping unknown queue. %s\n", static_cast<int>(event.time), reason));
}

// --- the base ---

KVObjectSoundLayerBase::KVObjectSoundLayerBase(Kind kind, KVObjectSound& objectSound)
    : layerKind(kind), objectSound(objectSound) {}

KVObjectSoundLayerBase::~KVObjectSoundLayerBase() = default;

// Without a sound manager the time is 0, so callers need no check of their own for this call.
uint32_t KVObjectSoundLayerBase::Now() const {
    RV3SoundManager* sounds = objectSound.GetDesigner().GetSoundManager();
    return sounds ? sounds->GetCurrentTime() : 0;
}

// The counter is static in the sound manager, so a buffer made for one layer also holds back the
// others.
bool KVObjectSoundLayerBase::BufferMadeThisFrame() { return RV3SoundManager::buffersCreatedThisFrame > 0; }

int KVObjectSoundLayerBase::Load(RV3ConfigNode* node, bool reload) {
    if (!node) return 0;
    name = node->GetAttribute("name");
    className = node->GetAttribute("class");
    std::string detail;
    if (!kvsoundconfig::ReadMinDetail(*node, minDetail, detail))
        RV3_THROW(RV3Exception, FormatString("Uknown sound detail level when parsing env sound layer: %s", detail.c_str()),
                  "KVObjectSoundLayer");
    bool found = false;
    // The text is lowered first, so case does not matter. A missing or unknown word gives
    // kPlaceNone without an error.
    const std::string pos = kvsoundconfig::Lowered(kvsoundconfig::ReadText(*node, "pos", found));
    placement = pos == "left" ? kPlaceLeft : pos == "right" ? kPlaceRight : pos == "sub" ? kPlaceSub : kPlaceNone;
    LayerReadValue(*node, "maxsoundsplaying", maxSoundsPlaying, RV3ValueInt);
    LayerReadValue(*node, "stream", stream, RV3ValueBool);
    // Groups keep the order of the child elements, and Update takes the first that fits, so this
    // order is a priority. Elements for which the designer returns no group are left out.
    for (const auto& child : node->Children())
        if (child->GetName() == "soundgroup")
            if (KVSoundGroup* group = objectSound.GetDesigner().LookupSoundGroup(*child, reload).Get())
                groups.push_back(group);
    if (const RV3ConfigNode* list = kvsoundconfig::Child(*node, "flags"))
        for (const std::string& word : KVDefinitionWords(*list)) flags |= ParseObjectSoundFlag(word);
    return 1;
}

bool KVObjectSoundLayerBase::Update(KVObjectSoundInstance& instance, int32_t index) {
    if (groups.empty()) return false;
    // A reference into the instance, so the additions below are what later calls for the same
    // index see. The at() call throws for an index outside the list.
    float& covered = instance.coverage.at(static_cast<std::size_t>(index));
    const float remaining = instance.size - covered;
    KVSoundGroup* group = nullptr;
    // With size 10 and 4 already covered, 6 remain: a group with a minimum of 8 is passed over and
    // one with a minimum of 5 is taken. Since the maximum size is added afterwards, the remainder
    // can drop below zero.
    for (KVSoundGroup* candidate : groups)
        if (candidate->GetMinSize() <= remaining) {
            group = candidate;
            break;
        }
    if (!group) return false;
    KVWorldObject* object = instance.GetObject();
    RV3SoundManager* sounds = objectSound.GetDesigner().GetSoundManager();
    const RV3Vector3D listener = sounds ? sounds->GetListenerPosition() : RV3Vector3D();
    const RV3Vector3D p = object ? object->GetSoundPosition(objectSound.GetSoundClass(), group) : RV3Vector3D();
    const float dx = p.x - listener.x, dy = p.y - listener.y, dz = p.z - listener.z;
    // The rolloff is tested at half the real distance, so an object 100 units away is judged as if
    // at 50. Returning here leaves an existing voice unconfirmed as well as starting none.
    if (group->GetRolloff(0.5f * std::sqrt(dx * dx + dy * dy + dz * dz)) <= -40.0f) return false;
    // A muted layer confirms nothing, so its running voices are not carried over by this update.
    // The confirmed test stops one voice from being counted twice when the instance is served
    // again in the same update.
    if (!muted)
        for (auto& voice : instance.voices)
            if (!voice->confirmed && voice->layer == this && voice->group == group && CanKeepVoice(instance, *voice)) {
                voice->confirmed = true;
                covered += group->GetMaxSize();
                return true;
            }
    // These limits apply to new voices only, which is why they come after the search for one to
    // keep. A maxSoundsPlaying of 0 means no limit, and voiceCount spans all instances the layer
    // serves.
    if ((maxSoundsPlaying != 0 && voiceCount >= maxSoundsPlaying) || BufferMadeThisFrame() || muted) return false;
    // Coverage grows only after a successful start, so a failed one leaves the size open.
    if (!StartVoice(instance, *group, 0)) return false;
    covered += group->GetMaxSize();
    return true;
}

KVWorldObject* KVObjectSoundLayerBase::EmitterOf(KVObjectSoundInstance& instance, KVSoundGroup* group) const {
    KVWorldObject* object = instance.GetObject();
    return object ? object->GetSoundEmitter(objectSound.GetSoundClass(), group) : nullptr;
}

// Does nothing for a handle that is not 3D.
void KVObjectSoundLayerBase::SetUp3D(KVObjectSoundVoice& voice) {
    auto* handle = dynamic_cast<RV3SoundHandle3D*>(voice.handle);
    if (!handle) return;
    handle->keepAliveCallback = &KVObjectSoundVoice::UpdatePosition;
    // The handle keeps the voice's plain address. Voices are held by unique_ptr, so moving the
    // pointer into the instance in Adopt leaves this address valid.
    handle->keepAliveContext = &voice;
    // The layers' own rolloff alone sets the level.
    if (handle->buffer3D) {
        handle->buffer3D->SetMaxDistance(1e9f, plat::audio::DS3D_IMMEDIATE);
        handle->buffer3D->SetMinDistance(0.0f, plat::audio::DS3D_IMMEDIATE);
    }
    handle->Think(0.0f);
}

// The voice is counted only once it is stored, so callers must not raise voiceCount themselves.
bool KVObjectSoundLayerBase::Adopt(KVObjectSoundInstance& instance, std::unique_ptr<KVObjectSoundVoice> voice) {
    if (!voice->handle) return false;
    instance.voices.push_back(std::move(voice));
    ++voiceCount;
    return true;
}

// --- looping ---

int KVObjectSoundLayerLooping::Load(RV3ConfigNode* node, bool reload) {
    if (!node) return 0;
    LayerReadUnsigned(*node, "fadeouttime", fadeOutTime);
    return KVObjectSoundLayerBase::Load(node, reload);
}

bool KVObjectSoundLayerLooping::StartVoice(KVObjectSoundInstance& instance, KVSoundGroup& group, int32_t) {
    // The sound is picked before the voice is made: a group with none to
    // start (none cached yet) makes no voice only to drop it, at every
    // update, for each of the instances it would serve.
    KVWorldObject* emitter = EmitterOf(instance, &group);
    if (!emitter) return false;
    KVSoundDesigner& designer = objectSound.GetDesigner();
    RV3SoundManager* sounds = designer.GetSoundManager();
    const int32_t id = group.Pick();
    RV3Sound* sound = sounds && id >= 0 && id < sounds->GetSoundCount() ? sounds->GetSoundByIndex(id, true) : nullptr;
    if (!sound) return false;
    auto voice = std::make_unique<KVObjectSoundVoice>(emitter->GetTracked(), this, &group);
    if (stream) {
        auto source = std::make_unique<RV3SoundStreamFileHandler>(sound->GetPath(), kStreamBytes);
        // The raw pointer is taken before the handler is moved into the handle's creation. The
        // voice only refers to the handler and does not own it.
        voice->stream = source.get();
        voice->handle = sounds->CreateStreamHandle3D(std::move(source), &KVSoundDesigner::EffectsVolumeProvider, &designer);
    } else {
        voice->handle = sounds->CreateHandle3D(id, &KVSoundDesigner::EffectsVolumeProvider, &designer);
    }
    if (!voice->handle) return false;
    SetUp3D(*voice);
    voice->handle->SetVolume(-80.0f);
    // The arguments after the handle are loop, start time, window and seek, as in the queued
    // layer's call. The start lies 100 ms ahead, and until then the queued action is what makes
    // CanKeepVoice accept the voice.
    voice->handle->QueueAction(std::make_unique<RV3SoundActionPlay>(voice->handle, true, Now() + 100, 5000, true));
    return Adopt(instance, std::move(voice));
}

bool KVObjectSoundLayerLooping::CanKeepVoice(KVObjectSoundInstance&, KVObjectSoundVoice& voice) {
    return voice.handle && !voice.handle->IsFinished() && LayerHandleBusy(*voice.handle);
}

void KVObjectSoundLayerLooping::StopVoice(KVObjectSoundVoice& voice) {
    RV3SoundHandle2D* handle = voice.handle;
    if (!handle) return;
    // A play action still waiting has to go first, or it could start the sound after the stop.
    handle->ClearActions();
    if (handle->playState == RV3SoundHandleBase::PlayStatePlaying) {
        const uint32_t now = Now();
        // The fade must be queued ahead of the stop. With a fadeOutTime of 500 at time 20000 it
        // runs from 20000 to 20500.
        handle->QueueAction(std::make_unique<RV3SoundActionFade>(handle, -80.0f, now, now + fadeOutTime));
        handle->QueueAction(std::make_unique<RV3SoundActionStop>(handle, 0));
    } else {
        handle->Stop();
    }
    // Comes last because the actions above are queued through the handle the voice gives up here.
    voice.ReleaseHandle();
}

// --- periodic ---

int KVObjectSoundLayerPeriodic::Load(RV3ConfigNode* node, bool reload) {
    if (!node) return 0;
    LayerReadUnsigned(*node, "edge", edge);
    LayerReadUnsigned(*node, "edgeoffset", edgeOffset);
    LayerReadUnsigned(*node, "minperiod", minPeriod);
    LayerReadUnsigned(*node, "maxperiod", maxPeriod);
    LayerReadValue(*node, "shareperiodbetweeninstances", sharePeriod, RV3ValueBool);
    return KVObjectSoundLayerBase::Load(node, reload);
}

uint32_t KVObjectSoundLayerPeriodic::DrawPeriod() const {
    // With "maxperiod" not above "minperiod" there is no random part.
    if (maxPeriod <= minPeriod) return minPeriod;
    // The upper bound is left out: periods of 1000 and 3000 draw from 1000 to 2999. The check
    // above also keeps the divisor from being 0.
    return minPeriod + static_cast<uint32_t>(plat::crt::showRand()) % (maxPeriod - minPeriod);
}

// In stream mode one voice serves a group for the whole instance. If it is already confirmed in
// this update, the call only tops up its queue, and a full queue gives false, so Update adds no
// more coverage.
bool KVObjectSoundLayerPeriodic::StartVoice(KVObjectSoundInstance& instance, KVSoundGroup& group, int32_t) {
    if (stream)
        for (auto& voice : instance.voices)
            if (voice->confirmed && voice->layer == this && voice->group == &group) return FillStream(*voice);
    KVWorldObject* emitter = EmitterOf(instance, &group);
    if (!emitter) return false;
    KVSoundDesigner& designer = objectSound.GetDesigner();
    RV3SoundManager* sounds = designer.GetSoundManager();
    if (!sounds) return false;
    // A one-shot's sound is picked before its voice is made (none: no voice).
    const int32_t id = stream ? -1 : group.Pick();
    if (!stream && !(id >= 0 && id < sounds->GetSoundCount())) return false;
    auto voice = std::make_unique<KVObjectSoundVoice>(emitter->GetTracked(), this, &group);
    if (stream) {
        plat::audio::WaveFormat format{};
        format.formatTag = plat::audio::WAVE_FORMAT_EXTENSIBLE;
        format.channels = 1;
        format.samplesPerSec = 44100;
        format.bitsPerSample = 16;
        // Two bytes are one channel times 16 bits. At 44100 samples a second this gives the 88200
        // bytes of kStreamBytes, so these fields have to change together.
        format.blockAlign = 2;
        format.avgBytesPerSec = kStreamBytes;
        // The extensible format carries 22 bytes beyond the basic wave header.
        format.cbSize = 22;
        format.validBitsPerSample = 16;
        format.channelMask = placement == kPlaceSub ? plat::audio::SPEAKER_LOW_FREQUENCY : 0;
        format.subFormat = plat::audio::KSDATAFORMAT_SUBTYPE_PCM;
        auto source = std::make_unique<RV3SoundStreamQueuedMemHandler>(format, kStreamBytes);
        voice->stream = source.get();
        // The queue is filled before the handle exists, so sounds are waiting when playback
        // begins. FillStream needs only the voice's stream and group, both set by now.
        FillStream(*voice);
        // A sub voice gets a 2D handle and so has no position, which is why SetUp3D is skipped for
        // it below.
        if (placement == kPlaceSub)
            voice->handle = sounds->CreateStreamHandle2D(std::move(source), &KVSoundDesigner::EffectsVolumeProvider,
                                                         &designer, 0, std::wstring());
        else
            voice->handle = sounds->CreateStreamHandle3D(std::move(source), &KVSoundDesigner::EffectsVolumeProvider,
                                                         &designer);
    } else {
        voice->handle = sounds->CreateHandle3D(id, &KVSoundDesigner::EffectsVolumeProvider, &designer);
    }
    if (!voice->handle) return false;
    if (placement != kPlaceSub) SetUp3D(*voice);
    voice->handle->Think(0.0f);
    if (stream) {
        voice->handle->PlayLooping();
    } else {
        uint32_t t = Now() + DrawPeriod();
        // Moves the start to the next multiple of edge, strictly later: with an edge of 300, 8000
        // becomes 8100, and 8100 becomes 8400.
        if (edge != 0) t = (t / edge + 1) * edge;
        voice->handle->QueueAction(std::make_unique<RV3SoundActionPlay>(voice->handle, false, t, 200, true));
    }
    return Adopt(instance, std::move(voice));
}

bool KVObjectSoundLayerPeriodic::CanKeepVoice(KVObjectSoundInstance&, KVObjectSoundVoice& voice) {
    if (stream) {
        if (!voice.handle || !voice.stream || voice.handle->IsFinished()) return false;
        // The result is ignored on purpose: false can simply mean that enough is queued, and the
        // voice is kept either way.
        FillStream(voice);
        return true;
    }
    // Each one-shot plays once; the next update starts the next with a new delay.
    return voice.handle && !voice.handle->IsFinished() && voice.handle->ActionCount() > 0;
}

void KVObjectSoundLayerPeriodic::StopVoice(KVObjectSoundVoice& voice) {
    RV3SoundHandle2D* handle = voice.handle;
    if (!handle) return;
    // A one-shot still waiting for its time is cancelled by this. One that is already sounding
    // gets no fade or stop below, since that part is for streams.
    handle->ClearActions();
    handle->DetachCallbacks();
    if (handle->GetStream()) {
        if (handle->playState == RV3SoundHandleBase::PlayStatePlaying) {
            const uint32_t now = Now();
            handle->QueueAction(std::make_unique<RV3SoundActionFade>(handle, -80.0f, now, now + 1000));
            handle->QueueAction(std::make_unique<RV3SoundActionStop>(handle, 0));
        } else {
            handle->Stop();
        }
    }
    voice.ReleaseHandle();
}

// Each pass draws a time after the last queued one and adds a sound there, until one lands at or
// past the horizon. It must run at each update, as CanKeepVoice does, or the queue runs dry.
bool KVObjectSoundLayerPeriodic::FillStream(KVObjectSoundVoice& voice) {
    auto* queue = dynamic_cast<RV3SoundStreamQueuedMemHandler*>(voice.stream);
    RV3SoundManager* sounds = objectSound.GetDesigner().GetSoundManager();
    if (!queue || !sounds || !voice.group) return false;
    const uint64_t now = Now();
    // With a shared period, all voices of the layer continue one timeline, so a sound queued for
    // one instance pushes back the next for another. Otherwise each voice has its own.
    uint64_t a = sharePeriod ? sharedLast : voice.lastQueued;
    // The quotient is 1000 ms, so the horizon is two seconds ahead. At time 10000 with the last
    // sound at 11500 and a period of 1000, one is queued at 12500. Further calls return false
    // until the horizon passes 12500.
    const uint64_t horizon = now + 2 * (uint64_t{kStreamBytes} * 1000 / kStreamBytes);
    if (a >= horizon) return false;
    // A last time of 0 stands for nothing queued yet, which exempts the first pass from the
    // progress check below.
    bool queuedBefore = a != 0;
    for (;;) {
        const uint64_t p = DrawPeriod();
        uint64_t t = 0;
        if (p != 0) {
            // After a gap the sum can lie in the past; the maximum brings it up to now, so missed
            // periods are not made up.
            t = std::max(a + p, now);
            if (edge != 0) t = (t / edge + 1) * edge;
        } else if (edge != 0) {
            // The 50 ms keep a sound shifted slightly early from using its edge twice. With an
            // edge of 500 and a last time of 9990, the next is 10500, not 10000 again.
            t = (std::max(a + 50, now) / edge + 1) * edge;
        } else {
            t = now;
        }
        // An edgeOffset of 20 shifts the time by -20 to +19 ms. The unsigned arithmetic wraps, so
        // a negative shift still adds up correctly.
        if (edgeOffset != 0)
            t += static_cast<uint64_t>(plat::crt::showRand()) % (2 * uint64_t{edgeOffset}) - edgeOffset;
        // A period of 0 without an edge puts every sound at now and would
        // never reach the horizon: a pass that does not move past the last
        // queued time ends the filling.
        if (queuedBefore && t <= a) return true;
        const int32_t id = voice.group->Pick();
        if (id >= 0 && id < sounds->GetSoundCount())
            if (RV3Sound* sound = sounds->GetSoundByIndex(id, true)) queue->Enqueue(t, sound);
        // The time advances even when no valid sound was picked, which leaves a silent slot and
        // keeps the loop moving.
        if (sharePeriod) sharedLast = t;
        voice.lastQueued = std::max(voice.lastQueued, t);
        queuedBefore = true;
        if (t >= horizon) return true;
        a = t;
    }
}

// --- queued ---

int KVObjectSoundLayerQueued::Load(RV3ConfigNode* node, bool reload) {
    if (!node) return 0;
    LayerReadUnsigned(*node, "mintimesincelastqueue", minTimeSinceLastQueue);
    return KVObjectSoundLayerBase::Load(node, reload);
}

// Relies on the events being in ascending time order, since the loop ends at the first one that is
// not yet near. Groups, size and distance play no part here.
bool KVObjectSoundLayerQueued::Update(KVObjectSoundInstance& instance, int32_t) {
    const uint32_t now = Now();
    bool due = false;
    for (auto event = instance.events.begin(); event != instance.events.end();) {
        // An event at 10000 with a window of 200 is still accepted at 10200 and dropped from 10201
        // on.
        if (now > event->time + event->window) {
            DropObjectSoundEventLine(*event, "Missed time.");
            event = instance.events.erase(event);
            continue;
        }
        // Events are handed over up to 500 ms early, and the play action holds them until their
        // exact time.
        if (!(event->time < now + 500)) break;
        due = true;
        // Events over either limit are dropped, not postponed. The comparison with lastEventTime
        // comes before the subtraction, which would wrap for an earlier event. With a last time of
        // 5000 and a minimum of 100, 5050 is dropped and 5100 plays.
        if (maxSoundsPlaying != 0 && voiceCount >= maxSoundsPlaying) {
            DropObjectSoundEventLine(*event, "Too Many Sounds.");
        } else if (minTimeSinceLastQueue != 0 &&
                   (event->time < lastEventTime || event->time - lastEventTime < minTimeSinceLastQueue)) {
            DropObjectSoundEventLine(*event, "Sounds too close together.");
        } else {
            // Returns before the erase, so the event stays queued and is tried again at the next
            // update, as long as its window lasts.
            if (BufferMadeThisFrame()) return true;
            // The event is erased afterwards whether it played, failed to start or was muted.
            if (!muted) PlayEvent(instance, *event);
        }
        event = instance.events.erase(event);
    }
    // True also when events are merely waiting, so an instance with a later event still counts as
    // served.
    return due || !instance.events.empty();
}

bool KVObjectSoundLayerQueued::PlayEvent(KVObjectSoundInstance& instance, const KVObjectSoundEvent& event) {
    // An event without a group of its own falls back to the layer's first group.
    KVSoundGroup* group = event.group ? event.group : groups.empty() ? nullptr : groups.front();
    if (!group) return false;
    KVWorldObject* emitter = EmitterOf(instance, event.group);
    if (!emitter) return false;
    KVSoundDesigner& designer = objectSound.GetDesigner();
    RV3SoundManager* sounds = designer.GetSoundManager();
    const int32_t id = group->Pick();
    if (!sounds || id < 0 || id >= sounds->GetSoundCount()) return false;
    auto voice = std::make_unique<KVObjectSoundVoice>(emitter->GetTracked(), this, group);
    sounds->GetSoundByIndex(id, true);
    voice->handle = sounds->CreateHandle3D(id, &KVSoundDesigner::EffectsVolumeProvider, &designer);
    if (!voice->handle) return false;
    SetUp3D(*voice);
    voice->handle->QueueAction(
        std::make_unique<RV3SoundActionPlay>(voice->handle, false, event.time, event.window, event.seek));
    // The maximum keeps this time from moving back when an earlier event is played, which can
    // happen while minTimeSinceLastQueue is 0. It is shared by all instances of the layer and
    // changes only once a handle was made.
    lastEventTime = std::max(lastEventTime, event.time);
    return Adopt(instance, std::move(voice));
}

// Cancels a start that is still pending, but queues no fade or stop for a sound already playing.
void KVObjectSoundLayerQueued::StopVoice(KVObjectSoundVoice& voice) {
    if (!voice.handle) return;
    voice.handle->ClearActions();
    voice.ReleaseHandle();
}
