/*
 * Decides which objects of one sound class are heard, by ranking each on its size, its distance
 * and whether it lies ahead of the camera. Attach puts an object in a slot and lists it in two
 * places: the rank order, and the id index that finds it again next frame. Think then drops late
 * events, recomputes strengths, sorts, gives the strongest instances to the layers, and ends by
 * stopping voices, setting volumes and freeing instances. The threshold it leaves behind tells
 * Attach whom to turn away until the next update. Slots freed during that last pass stay listed
 * until DropFreed runs, so nothing may attach in between.
 */
#include "game/audio/KVObjectSound.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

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

// Leaves value untouched when the child is missing, has no values or does not convert, so the
// members' initial values serve as the defaults. The kind passed must match T, because sizeof(T)
// is given as the size of the buffer.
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
    // The callbacks go before the reference, since another holder can keep the handle alive and
    // UpdatePosition would then be called with a pointer to a deleted voice.
    handle->DetachCallbacks();
    --handle->refCount;
    handle = nullptr;
    stream = nullptr;
}

KVWorldObject* KVObjectSoundVoice::GetEmitter() const { return emitter.IsValid() ? emitter.Get() : nullptr; }

// The emitter is looked up afresh on each call, so a voice whose object has gone ends here instead
// of sounding from its last position.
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
            // The shift is at right angles to the line of sight on the ground plane, and height is
            // left alone. With the listener at the origin and the sound at (0, 0, 10), right gives
            // (3, 0, 10) and left (-3, 0, 10). Within 0.1 units it fades, so the point does not
            // jump as the listener walks through it: at 0.05 the shift is 1.5.
            p.x += k * 3.0f * dz / d;
            p.z -= k * 3.0f * dx / d;
        }
    }
    handle->SetPosition(p);
    return true;
}

// --- instances ---

void KVObjectSoundCoverage::assign(std::size_t n, float value) {
    // The count alone tells data() which storage is in use, so it must change together with the
    // values. Up to four entries live in the inline array, five or more in the vector.
    count = static_cast<uint32_t>(n);
    if (n > kInline)
        more.assign(n, value);
    else
        std::fill(few.begin(), few.begin() + static_cast<std::ptrdiff_t>(n), value);
}

float& KVObjectSoundCoverage::at(std::size_t i) {
    if (i >= count) throw std::out_of_range("object sound layer index");
    return data()[i];
}

KVObjectSoundInstance::KVObjectSoundInstance(KVObjectSound* objectSound, KVWorldObject& object, uint32_t flags,
                                             float size)
    : objectSound(objectSound), object(object.GetTracked()), objectId(object.GetID()), flags(flags), size(size) {
    // Sized once, from the layers loaded at this moment. An index beyond that makes at() throw, so
    // the layers have to be loaded before objects attach.
    coverage.assign(objectSound ? objectSound->GetLayers().size() : 0, 0.0f);
}

KVObjectSoundInstance::~KVObjectSoundInstance() = default;

KVWorldObject* KVObjectSoundInstance::GetObject() const { return object.IsValid() ? object.Get() : nullptr; }

KVObjectSoundEvent& KVObjectSoundInstance::QueueEvent(uint32_t time, KVSoundGroup* group) {
    // Stops at the first strictly later event. With events at 100, 200 and 300, a new one at 200
    // lands between the old 200 and 300. The returned reference stays good until that event is
    // erased, because list nodes do not move.
    auto at = std::find_if(events.begin(), events.end(), [&](const KVObjectSoundEvent& e) { return e.time > time; });
    KVObjectSoundEvent event;
    event.time = time;
    event.group = group;
    return *events.insert(at, event);
}

// --- the view ---

float ObjectSoundWeight(const RV3Vector3D& p, const RV3Vector3D& listener, float viewX, float viewZ) {
    const RV3Vector3D d(p.x - listener.x, p.y - listener.y, p.z - listener.z);
    // Only the ground direction decides front or behind, while the distance below counts height
    // too. A sound 10 units ahead weighs 0.2, one 10 units behind 0.1, and one exactly to the side
    // counts as behind. At the listener's own point the weight is infinite.
    const float front = viewX * d.x + viewZ * d.z > 0.0f ? 2.0f : 1.0f;
    return front / SoundLength3(d);
}

float ObjectSoundDistanceFactor(float ux, float uz, float cx, float cz, float h) {
    const float t = std::min(h / 20.0f, 1.0f);
    // The cap makes everything within about 45 degrees of a level view count as straight ahead. On
    // the ground a sound ahead gives m = 1.707, w = 2 and a factor of 1; one directly behind gives
    // m = 0, w = 0 and a factor of 3. From 20 units up the same two give 0.5 and about 0.91.
    const float k = std::min(ux * cx + uz * cz, 0.707f);
    const float m = std::min(k + 1.0f + t, 1.707f);
    const float w = 2.0f * m / 1.707f;
    return (3.0f - w) / (1.0f + t);
}

// --- the class ---

KVObjectSound::KVObjectSound(KVSoundDesigner& designer) : designer(designer) {}

// Within a destructor this calls the class's own Clear, not an override in a derived class.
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
        // Both spellings are kept: the lowered one is compared, the one from the file goes into
        // the error message.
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
        // A throw here destroys the layer being loaded but leaves the ones already appended in
        // place.
        if (layer->Load(child.get(), reload) != 1)
            RV3_THROW(RV3Exception, std::string("Error Loading Object Sound Layer"), "KVObjectSound");
        layers.push_back(std::move(layer));
    }
    return 1;
}

int KVObjectSound::Clear() {
    // Voices hold plain pointers to their layers, so they are stopped and counted off first, the
    // instances go with the blocks, and the layers are deleted last.
    for (const Ranked& ranked : order)
        for (auto& voice : SlotAt(ranked.slot).voices) {
            voice->layer->StopVoice(*voice);
            --voice->layer->voiceCount;
        }
    order.clear();
    blocks.clear();
    freeSlots.clear();
    slotsUsed = 0;
    // The lastFound hint needs no reset, as FindSlot checks it against the index's size and the id
    // before using it.
    index.clear();
    recent.clear();
    freedNow.clear();
    strengthOf.clear();
    anyFreed = false;
    layers.clear();
    return 1;
}

uint32_t KVObjectSound::TakeSlot() {
    if (!freeSlots.empty()) {
        const uint32_t slot = freeSlots.back();
        freeSlots.pop_back();
        return slot;
    }
    // All blocks are full. Growing the vector moves only the block pointers, so existing instances
    // keep their addresses; slot 70 is place 6 of block 2. The two per-slot arrays grow along with
    // the blocks, because they are indexed by slot without a check.
    if (slotsUsed == blocks.size() * kSlotsPerBlock) {
        blocks.push_back(std::make_unique<SlotBlock>());
        freedNow.resize(blocks.size() * kSlotsPerBlock, 0);
        strengthOf.resize(blocks.size() * kSlotsPerBlock, 0.0f);
    }
    return slotsUsed++;
}

// Destroys the instance and its voices at once, but only marks the slot for the lists. If it were
// taken again before DropFreed, the newcomer's entries would be erased with the old ones.
void KVObjectSound::FreeSlot(uint32_t slot) {
    PlaceAt(slot).reset();
    freeSlots.push_back(slot);
    freedNow[slot] = 1;
    anyFreed = true;
}

uint32_t KVObjectSound::FindSlot(uint32_t objectId) const {
    uint32_t found = kNoSlot;
    // The objects attach in much the same order every frame, mostly in the order of
    // their ids: the entry after the last one found is tried before the search.
    const auto byId = [](const std::pair<uint32_t, uint32_t>& e, uint32_t id) { return e.first < id; };
    // With ids 10, 20 and 30 indexed and 20 found last, a request for 30 hits at once. A wrong
    // guess costs one comparison and falls back to the binary search, which relies on the index
    // being sorted by id.
    std::size_t at = lastFound + 1 < index.size() && index[lastFound + 1].first == objectId
                         ? lastFound + 1
                         : static_cast<std::size_t>(std::lower_bound(index.begin(), index.end(), objectId, byId) -
                                                    index.begin());
    if (at < index.size() && index[at].first == objectId) {
        found = index[at].second;
        lastFound = at;
        // The next object to attach to this class is most likely the next by id.
        if (at + 1 < index.size()) __builtin_prefetch(&PlaceAt(index[at + 1].second));
    } else {
        for (const auto& [id, slot] : recent)
            if (id == objectId) found = slot;
    }
    // An entry whose slot was freed (and perhaps taken again) since is not the object's.
    if (found == kNoSlot) return kNoSlot;
    const auto& place = PlaceAt(found);
    return place && place->objectId == objectId ? found : kNoSlot;
}

void KVObjectSound::IndexSlot(uint32_t objectId, uint32_t slot) {
    const auto at = std::lower_bound(index.begin(), index.end(), objectId,
                                     [](const std::pair<uint32_t, uint32_t>& e, uint32_t id) { return e.first < id; });
    // An id has at most one entry across both lists. It is pointed at a new slot when the old
    // instance's object has gone and the same id attaches again. DropFreed goes by slot, so
    // freeing the old instance later leaves the new entry alone.
    if (at != index.end() && at->first == objectId) {
        at->second = slot;
        return;
    }
    for (auto& entry : recent)
        if (entry.first == objectId) {
            entry.second = slot;
            return;
        }
    recent.emplace_back(objectId, slot);
    // The few recent ones are searched one by one; merged in by the dozen,
    // many objects attaching at once cost a merge per dozen, not a shift each.
    if (recent.size() >= 16) {
        std::sort(recent.begin(), recent.end());
        const auto middle = static_cast<std::ptrdiff_t>(index.size());
        index.insert(index.end(), recent.begin(), recent.end());
        std::inplace_merge(index.begin(), index.begin() + middle, index.end());
        recent.clear();
    }
}

void KVObjectSound::DropFreed() {
    if (!anyFreed) return;
    // Erasing keeps the remaining entries in sequence, so the order stays ranked and the index
    // stays sorted.
    std::erase_if(order, [&](const Ranked& ranked) { return freedNow[ranked.slot] != 0; });
    const auto freed = [&](const std::pair<uint32_t, uint32_t>& entry) { return freedNow[entry.second] != 0; };
    std::erase_if(index, freed);
    std::erase_if(recent, freed);
    std::fill(freedNow.begin(), freedNow.end(), 0);
    anyFreed = false;
}

void KVObjectSound::ApplySoundDetail() {
    const int32_t detail = designer.GetSoundDetail();
    for (auto& layer : layers) layer->UpdateEnabled(detail);
}

void KVObjectSound::ReadView(RV3Vector3D& listener, float& viewX, float& viewZ, float& height) const {
    RV3SoundManager* sounds = designer.GetSoundManager();
    listener = sounds ? sounds->GetListenerPosition() : RV3Vector3D();
    // Without a camera the view is along +z. The camera's x and z are used as they come, not
    // rescaled to unit length, so a camera tilted down gives a shorter ground vector and less
    // difference between ahead and behind.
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
    const uint32_t id = object.GetID();
    // For an instance already there the amount is ignored, since Think asks the object for it
    // again. One whose object has gone is not handed out; a new instance is made for the id.
    if (const uint32_t known = FindSlot(id); known != kNoSlot && SlotAt(known).GetObject()) {
        KVObjectSoundInstance& instance = SlotAt(known);
        instance.flags = flags;
        return &instance;
    }
    RV3Vector3D listener;
    float viewX = 0.0f, viewZ = 1.0f, height = 0.0f;
    ReadView(listener, viewX, viewZ, height);
    const float priority = ObjectSoundWeight(object.GetSoundPosition(soundClass, nullptr), listener, viewX, viewZ) * amount;
    // Turned away only when the class already holds maxSources instances and the object is weaker
    // than the threshold. At a threshold of 0.2, an object of amount 1 that is 10 units behind
    // (0.1) is refused and one 10 units ahead (0.2) gets in. Callers must expect null.
    if (static_cast<int32_t>(order.size()) >= maxSources && threshold > priority) return nullptr;
    // Room is made first so that the push_back below cannot throw and leave a live instance
    // missing from the order, where Clear would not find its voices. Doubling keeps repeated
    // attaching cheap.
    if (order.size() == order.capacity()) order.reserve(std::max<std::size_t>(16, 2 * order.capacity()));
    const uint32_t slot = TakeSlot();
    std::optional<KVObjectSoundInstance>& place = PlaceAt(slot);
    try {
        place.emplace(this, object, flags, amount);
        IndexSlot(id, slot);
    } catch (...) {
        place.reset();
        freeSlots.push_back(slot);
        throw;
    }
    // The strength is a placeholder and the place at the end provisional until the next update
    // weighs and sorts the instance.
    order.push_back({0.0f, slot});
    return &*place;
}

bool KVObjectSound::RunLayers(KVObjectSoundInstance& instance) {
    bool served = false;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        KVObjectSoundLayerBase& layer = *layers[i];
        // A layer without flags serves every instance; otherwise one shared bit is enough. Layer
        // flags 6 match instance flags 2 but not 1.
        if (!layer.enabled || (layer.flags != 0 && (layer.flags & instance.flags) == 0)) continue;
        if (layer.Update(instance, static_cast<int32_t>(i))) served = true;
    }
    // The best layer counts, not the sum: coverages of 0.3 and 0.8 leave 0.2 of a size of 1
    // uncovered, and that remainder is what Priority goes by.
    instance.covered = instance.coverage.empty() ? 0.0f : *std::max_element(instance.coverage.begin(), instance.coverage.end());
    return served;
}

// The iterator is dead afterwards, so a loop must take its successor first. Erasing the voice
// releases its handle, and stop is false for sounds that have already ended.
void KVObjectSound::StopAndDelete(KVObjectSoundInstance& instance,
                                  std::list<std::unique_ptr<KVObjectSoundVoice>>::iterator voice, bool stop) {
    if (stop) (*voice)->layer->StopVoice(**voice);
    --(*voice)->layer->voiceCount;
    instance.voices.erase(voice);
}

void KVObjectSound::OrderInstances() {
    // Greatest strength first, equals in their last order: what a stable sort gives. The
    // objects and the listener move little between two updates, so the last order is
    // nearly right and an insertion pass over it costs about one step an instance, where
    // a sort costs n log n. Should the pass take too many steps (the camera jumped), a
    // stable sort finishes it: the pass only ever moves an instance past ones of smaller
    // strength, so equals keep their order and the result is the same.
    if (order.size() < 2) return;
    const auto stronger = [](const Ranked& a, const Ranked& b) { return a.strength > b.strength; };
    const std::size_t budget = 8 * order.size();
    std::size_t steps = 0;
    for (std::size_t at = 1; at < order.size() && steps <= budget; ++at) {
        const Ranked moving = order[at];
        std::size_t place = at;
        while (place > 0 && steps <= budget && stronger(moving, order[place - 1])) {
            order[place] = order[place - 1];
            --place;
            ++steps;
        }
        // Also reached when the budget runs out halfway, so the instance being moved is always
        // written back and none is lost or doubled before the full sort.
        order[place] = moving;
    }
    if (steps > budget) std::stable_sort(order.begin(), order.end(), stronger);
}

template <typename Visit>
void KVObjectSound::ForEachLive(bool fetchObjects, Visit&& visit) {
    // The objects lie anywhere: the one a few instances on is fetched while this one is seen.
    const auto fetch = [&](uint32_t slot) {
        if (const auto& ahead = PlaceAt(slot); ahead && ahead->object.Get()) __builtin_prefetch(ahead->object.Get());
    };
    // With 100 slots used, 50 live instances still walk the slots and 49 follow the order. The
    // visitor may free the slot it is given, as that changes neither the order nor slotsUsed, but
    // it must not attach.
    if (order.size() * 2 >= slotsUsed) {
        for (uint32_t slot = 0; slot < slotsUsed; ++slot) {
            if (!PlaceAt(slot)) continue;
            if (fetchObjects && slot + kFetchAhead < slotsUsed) fetch(slot + kFetchAhead);
            visit(slot);
        }
    } else {
        const std::size_t count = order.size();
        for (std::size_t at = 0; at < count; ++at) {
            if (fetchObjects && at + kFetchAhead < count) fetch(order[at + kFetchAhead].slot);
            visit(order[at].slot);
        }
    }
}

int KVObjectSound::Think(float dt) {
    sinceUpdate += dt;
    // The large initial value of sinceUpdate makes the first call update at once. With an interval
    // of 100 and steps of 40, the third call runs at 120, and the excess 20 is not carried over.
    if (!(sinceUpdate > updateInterval)) return 1;
    RV3SoundManager* sounds = designer.GetSoundManager();
    const uint32_t now = sounds ? sounds->GetCurrentTime() : 0;
    RV3Vector3D listener;
    float viewX = 0.0f, viewZ = 1.0f, height = 0.0f;
    ReadView(listener, viewX, viewZ, height);

    // The instances are weighed in the order they lie in memory, and the strengths
    // then gathered into the order of strength: the one walk over every instance
    // (and its object) of each frame goes forward through the slots.
    ForEachLive(true, [&](uint32_t slot) {
        KVObjectSoundInstance* instance = &SlotAt(slot);
        for (auto event = instance->events.begin(); event != instance->events.end();) {
            // An event for 1000 with a window of 400 may still play at 1400 and is dropped from
            // 1401 on.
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
        // Waiting events or an active queued voice hold the size at 1 or more, so an object that
        // is otherwise quiet can still be served: amount 0 with one event gives 1, while an amount
        // of 1.5 stays 1.5.
        instance->size = x > q ? x : q;
        // Voices of an expiring layer start each update unconfirmed, and those still so after the
        // layers have run are stopped in the last pass.
        for (auto& voice : instance->voices) voice->confirmed = !voice->layer->ExpiresVoices();
        std::fill(instance->coverage.begin(), instance->coverage.end(), 0.0f);
        instance->covered = 0.0f;
        instance->point = object ? object->GetSoundPosition(soundClass, nullptr) : RV3Vector3D();
        instance->weight = object ? ObjectSoundWeight(instance->point, listener, viewX, viewZ) : 0.0f;
        // A silent instance is of no strength, also at the listener's very point (no size 0
        // times an infinite weight): it comes last and is never served.
        strengthOf[slot] = instance->size > 0.0f ? instance->size * instance->weight : 0.0f;
    });
    for (Ranked& ranked : order) ranked.strength = strengthOf[ranked.slot];
    {
        RV3ProfileScope sorting("sort", __LINE__);
        OrderInstances();
    }
    // The instance of greatest priority, the first in order among equals, is
    // served next. Before any is served the priorities are the strengths, so
    // the order of strength is already the order to serve in; only a served
    // instance's priority changes, and one still not covered waits in a small
    // heap beside it. A frame whose sounds cannot start (as after a buffer was
    // made) goes once down the order instead of sorting it again.
    struct Candidate {
        float                  priority;
        std::size_t            order;
        KVObjectSoundInstance* instance;
    };
    const auto later = [](const Candidate& a, const Candidate& b) {
        return a.priority < b.priority || (a.priority == b.priority && a.order > b.order);
    };
    std::vector<Candidate> again;
    std::size_t ahead = 0;
    // Not yet served, an instance's priority is its strength.
    const auto nextInOrder = [&] {
        while (ahead < order.size() && !(order[ahead].strength > 0.0f)) ++ahead;
    };
    nextInOrder();
    // Only a served instance uses up a source, and one instance may take several by coming back
    // through the heap. The loop ends because each turn either raises the count or retires an
    // instance.
    for (int32_t count = 0; count < maxSources;) {
        Candidate next;
        if (ahead < order.size() &&
            (again.empty() || !later({order[ahead].strength, ahead, nullptr}, again.front()))) {
            next = {order[ahead].strength, ahead, &SlotAt(order[ahead].slot)};
            ++ahead;
            nextInOrder();
        } else if (!again.empty()) {
            std::pop_heap(again.begin(), again.end(), later);
            next = again.back();
            again.pop_back();
        } else {
            break;
        }
        KVObjectSoundInstance* best = next.instance;
        // This is the full strength of the latest instance tried, not its uncovered rest. The last
        // value stands for Attach and for the freeing below.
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
    ForEachLive(false, [&](uint32_t slot) {
        KVObjectSoundInstance& instance = SlotAt(slot);
        const RV3Vector3D& p = instance.point;
        const float dx = p.x - listener.x, dy = p.y - listener.y, dz = p.z - listener.z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        const float ground = std::sqrt(dx * dx + dz * dz);
        // A sound straight above or below has no ground direction; zero avoids the division and
        // counts as neither ahead nor behind.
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
                // The rolloff sees a stretched distance: for a level camera on the ground, 10
                // units ahead stays 10 and 10 units behind becomes 30.
                handle->SetVolume((*voice)->group->GetRolloff(f * d) + (playPaused ? 0.0f : designer.GetPauseOffset()));
            }
            voice = next;
        }
        // The margin of a tenth keeps instances near the limit from being freed and attached again
        // by turns. At a threshold of 1, a strength of 0.95 stays and 0.85 goes, and none goes
        // while it has voices. The instance reference is dead after FreeSlot.
        if (instance.voices.empty() && (!(instance.size > 0.0f) || threshold * 0.9f > instance.size * instance.weight))
            FreeSlot(slot);
    });
    // Has to wait until the walk is over, since the walk may be running along the order that this
    // shortens.
    DropFreed();
    sinceUpdate = 0.0f;
    return 1;
}
