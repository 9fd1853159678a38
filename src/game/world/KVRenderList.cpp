#include "game/world/KVRenderList.h"

#include <cmath>

#include "game/units/KVEntityUnit.h"

namespace {

constexpr float kPoseTimeTolerance = 0.05f;

// An entry without an owner unit groups with nothing.
bool SameType(const KVEntityUnit* a, const KVEntityUnit& b) { return a && a->GetUnitType() == b.GetUnitType(); }

bool SameTypeAndMode(const KVEntityUnit* a, const KVEntityUnit& b) { return SameType(a, b) && a->mode == b.mode; }

bool SamePose(const KVEntityUnit* a, const KVEntityUnit& b) {
    return SameTypeAndMode(a, b) && a->skeletonState == b.skeletonState &&
           a->nextSkeletonState == b.nextSkeletonState &&
           std::fabs(a->stateElapsed - b.stateElapsed) < kPoseTimeTolerance;
}

const KVEntityUnit* OwnerUnit(const KVRenderList::Entry& entry) { return static_cast<const KVEntityUnit*>(entry.owner); }

}  // namespace

std::size_t KVRenderList::UnitPlace(const std::vector<Entry>& entries, const KVEntityUnit* owner) {
    if (!owner) return entries.size();
    const KVEntityUnit& unit = *owner;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (SamePose(OwnerUnit(entries[i]), unit)) return i;
    std::size_t lastOfMode = entries.size(), lastOfType = entries.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const KVEntityUnit* other = OwnerUnit(entries[i]);
        if (SameTypeAndMode(other, unit)) {
            lastOfMode = lastOfType = i;
        } else if (SameType(other, unit)) {
            if (lastOfMode != entries.size()) return lastOfMode;
            lastOfType = i;
        } else if (lastOfType != entries.size()) {
            return lastOfType;
        }
    }
    return entries.size();
}

std::size_t KVRenderList::KeyPlace(const std::vector<Entry>& entries, int32_t renderValue, int32_t textureId) {
    bool passedValue = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& other = entries[i];
        if (other.renderValue == renderValue) {
            // The end of the run of equal keys: entries of one owner keep
            // the order they were given in (a pile's stack, a chip column).
            if (other.textureId == textureId) {
                while (i < entries.size() && entries[i].renderValue == renderValue && entries[i].textureId == textureId)
                    ++i;
                return i;
            }
            passedValue = true;
        } else if (passedValue) {
            return i;
        }
    }
    return entries.size();
}

void KVRenderList::AddRenderObject(int32_t layer, int32_t textureId, int32_t renderValue, DrawCallback draw,
                                   void* owner, RV3EntityMesh* mesh, const std::array<float, 3>& params,
                                   uint32_t flags) {
    if (layer < 0 || layer >= kLayerCount) return;
    std::vector<Entry>& entries = m_layers[static_cast<std::size_t>(layer)];
    const Entry entry{textureId, renderValue, draw, owner, mesh, params, flags};
    const std::size_t at = IsUnitLayer(layer) ? UnitPlace(entries, static_cast<const KVEntityUnit*>(owner))
                                              : KeyPlace(entries, renderValue, textureId);
    entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at), entry);
}

const std::vector<KVRenderList::Entry>& KVRenderList::GetLayer(int32_t layer) const {
    static const std::vector<Entry> kNone;
    if (layer < 0 || layer >= kLayerCount) return kNone;
    return m_layers[static_cast<std::size_t>(layer)];
}

void KVRenderList::Clear() {
    for (auto& layer : m_layers) layer.clear();
    m_data.clear();
}
