#include "game/audio/KVObjectSound.h"

#include <algorithm>
#include <cmath>

#include "game/audio/KVObjectSoundLayer.h"
#include "game/audio/KVSoundConfig.h"
#include "game/audio/KVSoundDesigner.h"
#include "game/audio/KVSoundGroup.h"
#include "game/world/KVSoundEvents.h"
#include "game/world/KVWorldObject.h"
#include "platform/DebugOutput.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/sound/RV3SoundHandle3D.h"
#include "rv3/sound/RV3SoundManager.h"
#include "rv3/types/RV3ValueKind.h"

namespace {

template <typename T>
void SoundReadValue(const RV3ConfigNode& node, const char* name, T& value, RV3ValueKind kind) {
    if (const RV3ConfigNode* child = kvsoundconfig::Child(node, name); child && child->ValueCount() > 0) {
        T read{};
        if (child->GetValueAt(0, &read, kind, sizeof(T)) == 1) value = read;
    }
}

float SoundLength3(const RV3Vector3D& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

// --- voices ---

KVObjectSoundVoice::KVObjectSoundVoice(KVWorldObjectRef emitter, KVObjectSoundLayerBase* layer, KVSoundGroup* group)
    : emitter(std::move(emitter)), layer(layer), group(group) {}

KVObjectSoundVoice::~KVObjectSoundVoice() { ReleaseHandle(); }

void KVObjectSoundVoice::ReleaseHandle() {
    if (!handle) return;
    handle->DetachCallbacks();
    --handle->refCount;
    handle = nullptr;
    stream = nullptr;
}

KVWorldObject* KVObjectSoundVoice::GetEmitter() const { return emitter.IsValid() ? emitter.Get() : nullptr; }

bool KVObjectSoundVoice::UpdatePosition(void* context, RV3SoundHandle3D* handle) {
    auto* voice = static_cast<KVObjectSoundVoice*>(context);
    KVWorldObject* emitter = voice ? voice->GetEmitter() : nullptr;
    if (!emitter || !handle) return false;
    const int32_t soundClass = voice->layer->objectSound.GetSoundClass();
    RV3Vector3D p = emitter->GetSoundPosition(soundClass, voice->group);
    const int32_t placement = voice->layer->placement;
    if (placement == KVObjectSoundLayerBase::kPlaceRight || placement == KVObjectSoundLayerBase::kPlaceLeft) {
        const RV3Vector3D listener = RV3SoundHandleBase::manager ? RV3SoundHandleBase::manager->GetListenerPosition()
                                                                 : RV3Vector3D();
        const float dx = p.x - listener.x, dz = p.z - listener.z;
        const float d = std::sqrt(dx * dx + dz * dz);
        if (d > 0.0f) {
            // "left" mirrors "right": three units to that side of the line of sight.
            const float k = std::min(d / 0.1f, 1.0f) * (placement == KVObjectSoundLayerBase::kPlaceRight ? 1.0f : -1.0f);
            p.x += k * 3.0f * dz / d;
            p.z -= k * 3.0f * dx / d;
        }
    }
    handle->SetPosition(p);
    return true;
}

// --- instances ---

KVObjectSoundInstance::KVObjectSoundInstance(KVObjectSound* objectSound, KVWorldObject& object, uint32_t flags,
                                             float size)
    : objectSound(objectSound), object(object.GetTracked()), objectId(object.GetID()), flags(flags), size(size) {
    coverage.assign(objectSound ? objectSound->GetLayers().size() : 0, 0.0f);
}

KVObjectSoundInstance::~KVObjectSoundInstance() = default;

KVWorldObject* KVObjectSoundInstance::GetObject() const { return object.IsValid() ? object.Get() : nullptr; }

KVObjectSoundEvent& KVObjectSoundInstance::QueueEvent(uint32_t time, KVSoundGroup* group) {
    auto at = std::find_if(events.begin(), events.end(), [&](const KVObjectSoundEvent& e) { return e.time > time; });
    KVObjectSoundEvent event;
    event.time = time;
    event.group = group;
    return *events.insert(at, event);
}

// --- the view ---

float ObjectSoundWeight(const RV3Vector3D& p, const RV3Vector3D& listener, float viewX, float viewZ) {
    const RV3Vector3D d(p.x - listener.x, p.y - listener.y, p.z - listener.z);
    const float front = viewX * d.x + viewZ * d.z > 0.0f ? 2.0f : 1.0f;
    return front / SoundLength3(d);
}

float ObjectSoundDistanceFactor(float ux, float uz, float cx, float cz, float h) {
    const float t = std::min(h / 20.0f, 1.0f);
    const float k = std::min(ux * cx + uz * cz, 0.707f);
    const float m = std::min(k + 1.0f + t, 1.707f);
    const float w = 2.0f * m / 1.707f;
    return (3.0f - w) / (1.0f + t);
}

// --- the class ---

KVObjectSound::KVObjectSound(KVSoundDesigner& designer) : designer(designer) {}

KVObjectSound::~KVObjectSound() { Clear(); }

int KVObjectSound::Load(RV3ConfigNode* node, bool reload) {
    if (!node) return 0;
    soundClass = FindSoundEventIndex(kvsoundconfig::Lowered(node->GetAttribute("soundtype")));
    if (soundClass < 0 || soundClass >= kClassCount) return 0;
    SoundReadValue(*node, "playpaused", playPaused, RV3ValueBool);
    SoundReadValue(*node, "maxsources", maxSources, RV3ValueInt);
    SoundReadValue(*node, "updateinterval", updateInterval, RV3ValueFloat);
    for (const auto& child : node->Children()) {
        if (child->GetName() != "layer") continue;
        const std::string type = child->GetAttribute("layertype");
        const std::string kind = kvsoundconfig::Lowered(type);
        std::unique_ptr<KVObjectSoundLayerBase> layer;
        if (kind == "looping")
            layer = std::make_unique<KVObjectSoundLayerLooping>(*this);
        else if (kind == "periodic")
            layer = std::make_unique<KVObjectSoundLayerPeriodic>(*this);
        else if (kind == "queued")
            layer = std::make_unique<KVObjectSoundLayerQueued>(*this);
        else
            RV3_THROW(RV3Exception, FormatString("Unrecognized Object Sound Layer Type (%s)", type.c_str()),
                      "KVObjectSound");
        if (layer->Load(child.get(), reload) != 1)
            RV3_THROW(RV3Exception, std::string("Error Loading Object Sound Layer"), "KVObjectSound");
        layers.push_back(std::move(layer));
    }
    return 1;
}

int KVObjectSound::Clear() {
    for (auto& instance : instances)
        for (auto& voice : instance->voices) {
            voice->layer->StopVoice(*voice);
            --voice->layer->voiceCount;
        }
    instances.clear();
    byObject.clear();
    layers.clear();
    return 1;
}

void KVObjectSound::ApplySoundDetail() {
    const int32_t detail = designer.GetSoundDetail();
    for (auto& layer : layers) layer->UpdateEnabled(detail);
}

void KVObjectSound::ReadView(RV3Vector3D& listener, float& viewX, float& viewZ, float& height) const {
    RV3SoundManager* sounds = designer.GetSoundManager();
    listener = sounds ? sounds->GetListenerPosition() : RV3Vector3D();
    viewX = 0.0f;
    viewZ = 1.0f;
    if (RV3App* app = designer.GetApp(); app && app->GetGameCamera()) {
        const auto& direction = app->GetGameCamera()->GetDirection();
        viewX = direction.x;
        viewZ = direction.z;
    }
    height = listener.y - designer.GetDebugTerrainHeight();
}

KVObjectSoundInstance* KVObjectSound::Attach(KVWorldObject& object, float amount, uint32_t flags) {
    if (const auto known = byObject.find(object.GetID()); known != byObject.end() && known->second->GetObject()) {
        known->second->flags = flags;
        return known->second;
    }
    RV3Vector3D listener;
    float viewX = 0.0f, viewZ = 1.0f, height = 0.0f;
    ReadView(listener, viewX, viewZ, height);
    const float priority = ObjectSoundWeight(object.GetSoundPosition(soundClass, nullptr), listener, viewX, viewZ) * amount;
    if (static_cast<int32_t>(instances.size()) >= maxSources && threshold > priority) return nullptr;
    instances.push_back(std::make_unique<KVObjectSoundInstance>(this, object, flags, amount));
    byObject[object.GetID()] = instances.back().get();
    return instances.back().get();
}

bool KVObjectSound::RunLayers(KVObjectSoundInstance& instance) {
    bool served = false;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        KVObjectSoundLayerBase& layer = *layers[i];
        if (!layer.enabled || (layer.flags != 0 && (layer.flags & instance.flags) == 0)) continue;
        if (layer.Update(instance, static_cast<int32_t>(i))) served = true;
    }
    instance.covered = instance.coverage.empty() ? 0.0f : *std::max_element(instance.coverage.begin(), instance.coverage.end());
    return served;
}

void KVObjectSound::StopAndDelete(KVObjectSoundInstance& instance,
                                  std::list<std::unique_ptr<KVObjectSoundVoice>>::iterator voice, bool stop) {
    if (stop) (*voice)->layer->StopVoice(**voice);
    --(*voice)->layer->voiceCount;
    instance.voices.erase(voice);
}

void KVObjectSound::OrderInstances() {
    // Greatest size times weight first, equals in their last order: what a stable sort of the
    // list gives. The objects and the listener move little between two updates, so the last
    // order is nearly right and an insertion pass over it costs about one step an instance,
    // where a sort costs n log n and walks instances spread over memory many times. Should
    // the pass take too many steps (the camera jumped), a merge sort finishes it: the pass
    // only ever moves an instance past ones of smaller strength, so equals keep their order
    // and the result is the same.
    if (instances.size() < 2) return;
    // A silent instance is of no strength, also at the listener's very point (no weight times
    // infinity): it comes last and is never served.
    const auto strength = [](const KVObjectSoundInstance& i) { return i.size > 0.0f ? i.size * i.weight : 0.0f; };
    const auto stronger = [&](const std::unique_ptr<KVObjectSoundInstance>& a,
                              const std::unique_ptr<KVObjectSoundInstance>& b) { return strength(*a) > strength(*b); };
    const std::size_t budget = 8 * instances.size();
    std::size_t steps = 0;
    for (auto at = std::next(instances.begin()); at != instances.end() && steps <= budget;) {
        const auto next = std::next(at);
        auto place = at;
        while (place != instances.begin() && steps <= budget) {
            const auto before = std::prev(place);
            if (!stronger(*at, *before)) break;
            place = before;
            ++steps;
        }
        if (place != at) instances.splice(place, instances, at);
        at = next;
    }
    if (steps > budget) instances.sort(stronger);
}

int KVObjectSound::Think(float dt) {
    sinceUpdate += dt;
    if (!(sinceUpdate > updateInterval)) return 1;
    RV3SoundManager* sounds = designer.GetSoundManager();
    const uint32_t now = sounds ? sounds->GetCurrentTime() : 0;
    RV3Vector3D listener;
    float viewX = 0.0f, viewZ = 1.0f, height = 0.0f;
    ReadView(listener, viewX, viewZ, height);

    for (auto& instance : instances) {
        for (auto event = instance->events.begin(); event != instance->events.end();) {
            if (now > event->time + event->window) {
                DropObjectSoundEventLine(*event, "Missed time.");
                event = instance->events.erase(event);
            } else {
                ++event;
            }
        }
        KVWorldObject* object = instance->GetObject();
        const float x = object ? object->GetSoundAmount(soundClass) : 0.0f;
        bool busy = !instance->events.empty();
        for (const auto& voice : instance->voices)
            if (voice->layer->layerKind == KVObjectSoundLayerBase::kQueued && voice->handle &&
                (voice->handle->playState != RV3SoundHandleBase::PlayStateStopped || voice->handle->ActionCount() > 0))
                busy = true;
        const float q = busy ? 1.0f : 0.0f;
        instance->size = x > q ? x : q;
        for (auto& voice : instance->voices) voice->confirmed = !voice->layer->ExpiresVoices();
        std::fill(instance->coverage.begin(), instance->coverage.end(), 0.0f);
        instance->covered = 0.0f;
        instance->point = object ? object->GetSoundPosition(soundClass, nullptr) : RV3Vector3D();
        instance->weight = object ? ObjectSoundWeight(instance->point, listener, viewX, viewZ) : 0.0f;
    }
    {
        RV3ProfileScope sorting("sort", __LINE__);
        OrderInstances();
    }
    // The instance of greatest priority, the first in order among equals, is
    // served next. Before any is served the priorities are the strengths, so
    // the ordered list is already the order to serve in; only a served
    // instance's priority changes, and one still not covered waits in a small
    // heap beside the list. A frame whose sounds cannot start (as after a
    // buffer was made) goes once down the list instead of sorting it again.
    struct Candidate {
        float                  priority;
        std::size_t            order;
        KVObjectSoundInstance* instance;
    };
    const auto later = [](const Candidate& a, const Candidate& b) {
        return a.priority < b.priority || (a.priority == b.priority && a.order > b.order);
    };
    std::vector<Candidate> again;
    auto ahead = instances.begin();
    std::size_t order = 0;
    const auto nextInList = [&] {
        while (ahead != instances.end() && !((*ahead)->Priority() > 0.0f)) {
            ++ahead;
            ++order;
        }
    };
    nextInList();
    for (int32_t count = 0; count < maxSources;) {
        Candidate next;
        if (ahead != instances.end() &&
            (again.empty() || !later({(*ahead)->Priority(), order, ahead->get()}, again.front()))) {
            next = {(*ahead)->Priority(), order, ahead->get()};
            ++ahead;
            ++order;
            nextInList();
        } else if (!again.empty()) {
            std::pop_heap(again.begin(), again.end(), later);
            next = again.back();
            again.pop_back();
        } else {
            break;
        }
        KVObjectSoundInstance* best = next.instance;
        threshold = best->size * best->weight;
        if (RunLayers(*best))
            ++count;
        else
            best->covered = best->size;
        if (best->Priority() > 0.0f) {
            again.push_back({best->Priority(), next.order, best});
            std::push_heap(again.begin(), again.end(), later);
        }
    }
    for (auto at = instances.begin(); at != instances.end();) {
        KVObjectSoundInstance& instance = **at;
        const RV3Vector3D& p = instance.point;
        const float dx = p.x - listener.x, dy = p.y - listener.y, dz = p.z - listener.z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        const float ground = std::sqrt(dx * dx + dz * dz);
        const float ux = ground > 0.0f ? dx / ground : 0.0f, uz = ground > 0.0f ? dz / ground : 0.0f;
        const float f = ObjectSoundDistanceFactor(ux, uz, viewX, viewZ, height);
        for (auto voice = instance.voices.begin(); voice != instance.voices.end();) {
            RV3SoundHandle2D* handle = (*voice)->handle;
            const auto next = std::next(voice);
            if (!(*voice)->confirmed) {
                StopAndDelete(instance, voice, true);
            } else if (!handle || handle->IsFinished() ||
                       (handle->playState == RV3SoundHandleBase::PlayStateStopped && handle->ActionCount() == 0)) {
                StopAndDelete(instance, voice, false);
            } else if ((*voice)->group) {
                handle->SetVolume((*voice)->group->GetRolloff(f * d) + (playPaused ? 0.0f : designer.GetPauseOffset()));
            }
            voice = next;
        }
        if (instance.voices.empty() && (!(instance.size > 0.0f) || threshold * 0.9f > instance.size * instance.weight)) {
            if (const auto known = byObject.find(instance.objectId); known != byObject.end() && known->second == &instance)
                byObject.erase(known);
            at = instances.erase(at);
        }
        else
            ++at;
    }
    sinceUpdate = 0.0f;
    return 1;
}
