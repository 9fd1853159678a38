/*
 * Answers whether a brigade has neighbours in a layer, and saves and loads the formations and
 * offsets that its link object holds. A single routine serves both directions: it asks the fields
 * object whether it is writing or reading, and visits slots 0 to 2 in a fixed order, formations
 * first and offsets after. Slot 3 is not saved.
 */
#include "game/brigades/KVBrigadeGroupState.h"

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVFormations.h"
#include "game/world/KVSavedFields.h"
#include "rv3/types/RV3BoundSerializerVector.h"
#include "rv3/types/RV3XMLChildIterator.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// The formation slots by the names of their elements, the group offsets of slots 1 and 2.
constexpr const wchar_t* kFormationNames[] = {L"formationpos", L"formationlocaltarget", L"formationgrouptarget"};
// Slot 0 has no offset; the loop that uses these names starts at 1, so the null is never passed
// on.
constexpr const wchar_t* kOffsetNames[] = {nullptr, L"offsetlocaltarget", L"offsetgrouptarget"};

// The last child of that name, as the framework's readers take it.
const RV3XMLTree* LastChild(const RV3XMLTree& tree, const wchar_t* name) {
    // Each match replaces the one before, so of two elements with the same name the second is
    // loaded. With no match the result is null and the slot keeps what it holds.
    const RV3XMLTree* found = nullptr;
    for (RV3XMLChildIterator it(name, tree); !it.AtEnd(); it.Next()) found = it.Current().AsTree();
    return found;
}

}  // namespace

bool KVBrigadeGroupState::IsGrouped(int32_t layer) const {
    for (int32_t dir = 0; dir < KVBrigadeGroupLinks::kDirections; ++dir)
        if (links.HasLink(dir, layer)) return true;
    return false;
}

void KVBrigadeGroupState::VisitSavedFields(KVSavedFields& fields) {
    KVBrigade& owner = *links.GetOwner();
    for (int32_t slot = 0; slot < 3; ++slot) {
        if (fields.Writing()) {
            const KVEntityFormation* formation = links.GetFormation(slot);
            if (!formation) continue;
            auto* child = new RV3XMLTree(kFormationNames[slot]);
            fields.Written().AddChild(child);
            KVEntityFormation::WriteSaved(owner, formation, *child);
        } else if (const RV3XMLTree* saved = LastChild(fields.Element(), kFormationNames[slot])) {
            links.SetFormation(slot, KVEntityFormation::LoadSaved(owner, *saved));
        }
    }
    for (int32_t slot = 1; slot < 3; ++slot) {
        // This skip applies to writing only. When reading, both offsets are set, starting from a
        // zero vector.
        if (fields.Writing() && (!IsGrouped(0) || !links.GetFormation(slot))) continue;
        RV3Vector offset = fields.Writing() ? links.GetSlotOffset(slot) : RV3Vector();
        fields.Field(kOffsetNames[slot], offset, RV3Vector());
        if (fields.Reading()) links.SetSlotOffset(slot, offset);
    }
}
