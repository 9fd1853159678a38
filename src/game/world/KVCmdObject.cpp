/*
 * Gives a commandable object its shared behaviour: undoing its links on destruction, its saved
 * fields, its bases and attackers, and plain default answers to queries. Load and Save both run
 * VisitSavedFields, so one list of fields serves both directions. Factions are held as indices but
 * saved as names, and a captor's index takes precedence over the object's own. Previews and bases
 * go through the world's object list by ID, so the objects concerned must be listed there first.
 */
#include "game/world/KVCmdObject.h"

#include <algorithm>
#include <vector>

#include "game/commands/KVEntityCommand.h"
#include "game/nav/KVPathMesh.h"
#include "game/world/KVFactionSide.h"
#include "game/world/KVObjectWatcher.h"
#include "game/world/KVSavedFields.h"
#include "game/world/KVPanelTexts.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldMessages.h"
#include "game/world/KVWorldObjects.h"
#include "game/world/KVWorldSelection.h"
#include "game/world/KVWorldEvents.h"
#include "game/world/KVEntityBuff.h"
#include "game/world/KVWorldPatch.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3File.h"
#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/types/RV3Serializer.h"

namespace {

// A faction as saved: its name, or the empty text for none.
std::string FactionName(const KVWorldContext& game, int32_t index) {
    const KVFactionSide* faction = game.Factions().GetFactionSide(index);
    return faction ? faction->GetTypeName() : std::string();
}

// The empty name is no faction; a name no faction has keeps the index.
void ReadFactionName(KVWorldContext& game, const std::string& name, int32_t& index) {
    if (name.empty()) {
        index = -1;
        return;
    }
    const auto count = static_cast<int32_t>(game.Factions().GetFactions().size());
    // The match is exact, letter case included, and the lowest index wins.
    for (int32_t i = 0; i < count; ++i) {
        const KVFactionSide* faction = game.Factions().GetFactionSide(i);
        if (faction && faction->GetTypeName() == name) {
            index = i;
            return;
        }
    }
}

}  // namespace

KVCmdObject::KVCmdObject(RV3App* app) : KVWorldObject(app) {}

// Contained objects stay alive: they only lose their container.
KVCmdObject::~KVCmdObject() {
    // The loop walks a copy, so it stays valid even if RemoveObserver changes m_worldPatches.
    for (KVWorldPatch* patch : std::vector<KVWorldPatch*>(m_worldPatches)) patch->RemoveObserver(this);
    ReleaseBuffs();
    m_queuedCommands.clear();
    // Its link is gone, so theirs to it read as empty already, unless it was never listed.
    for (const Ref& content : m_contents)
        if (KVCmdObject* object = content.Get()) {
            // The comparison spares an object that has already moved to another container.
            if (object->m_container.IsValid() && object->m_container.Get() == this) object->m_container.Reset();
            // Called after the link is reset, so the object no longer finds this one as its
            // container when it reacts.
            object->OnStandingChanged();
        }
    m_contents.clear();
    // Removal goes by ID, which does not depend on a tracked link to this object still resolving.
    if (KVCmdObject* container = m_container.Get()) container->RemoveContained(GetID());
    m_pendingCommand.reset();
    m_runningCommand.reset();
    m_blockadeWatchers.clear();
    m_tradeRouteWatchers.clear();
    m_garrisonWatchers.clear();
    m_containerWatchers.clear();
    m_captureWatchers.clear();
}

// The base class is not asked, so any code other than these two gives false.
bool KVCmdObject::IsKindOf(int code) const { return code == kTypeAny || code == kTypeCmdObject; }

void KVCmdObject::SetFogFlags(bool hidden, bool discovered) {
    m_hidden     = hidden;
    m_discovered = discovered;
}

void KVCmdObject::RefreshSelectionIf(bool selected, uint32_t bits) const {
    if (selected) RefreshSelection(*this, bits);
}

void KVCmdObject::Load(const RV3XMLTree& element) {
    KVSavedFields fields(element);
    VisitSavedFields(fields);
}

void KVCmdObject::Save(RV3XMLTree& element) {
    KVSavedFields fields(element);
    VisitSavedFields(fields);
}

// Faction names resolve only against the factions the world holds at that moment, so those must
// exist before an object is read.
void KVCmdObject::VisitSavedFields(KVSavedFields& fields) {
    if (!OmitsScriptTag()) fields.Always(L"scripttag", m_scriptTag, std::string());

    uint32_t id = GetID();
    fields.Always(L"id", id, 0u);
    if (fields.Reading()) {
        // An object whose ID is still 0 takes the saved one. One already made as 12 accepts only
        // 12, and a saved 15 raises the error before SetID runs.
        if (GetID() != 0 && GetID() != id)
            RV3_THROW(RV3Exception,
                      FormatString("Error loading cmd object. Loaded id (%d) does not match object id (%d).",
                                   static_cast<int>(id), static_cast<int>(GetID())),
                      "KVCmdObject");
        SetID(id);
    }

    // An absent faction keeps the object's own; an absent captor is none.
    std::string faction = FactionName(*GetWorld(), m_faction);
    if (fields.Always(L"faction", faction)) ReadFactionName(*GetWorld(), faction, m_faction);
    std::string captor = fields.Writing() ? FactionName(*GetWorld(), m_captorFaction) : std::string();
    fields.Always(L"captorfaction", captor, std::string());
    if (fields.Reading()) ReadFactionName(*GetWorld(), captor, m_captorFaction);
}

// Both the holder and each base must already be in the world, or this raises. Bases added before a
// failing entry stay in the holder's list.
void KVCmdObject::LoadBases(const KVMapFile::BaseRecord& record, KVWorldContext& game) {
    Ref object = game.Objects().FindCmdObject(record.objectId);
    if (!object.IsValid())
        RV3_THROW(RV3Exception,
                  FormatString("Error loading bases. Object id not found: %d", static_cast<int>(record.objectId)),
                  "KVCmdObject");
    for (const KVMapFile::Base& entry : record.bases) {
        Ref base = game.Objects().FindCmdObject(entry.baseId);
        if (!base.IsValid())
            RV3_THROW(RV3Exception,
                      FormatString("Error loading base. Object not found: %d", static_cast<int>(entry.baseId)),
                      "KVCmdObject");
        // For a base ID that is already listed, emplace keeps the earlier record and drops the new
        // value.
        object->m_bases.emplace(entry.baseId, BaseRecord{base, entry.value});
    }
}

// Keeps one record per attacker ID. A repeated attack refreshes the latest amount, the value and
// the game day in place, while the stored reference stays the one from the first attack.
void KVCmdObject::RecordAttacker(const Ref& attacker, float amount, float value) {
    if (!attacker.IsValid()) return;
    const float day = GetWorld()->Clock().GetGameDay();
    const uint32_t id = attacker->GetID();
    auto found = m_attackers.find(id);
    if (found == m_attackers.end()) {
        m_attackers.emplace(id, AttackerRecord{attacker, amount, 0.0f, value, day});
        return;
    }
    AttackerRecord& record = found->second;
    record.lastAmount = amount;
    record.secondValue = value;
    record.day = day;
    record.secondAmount = std::min(record.secondAmount, amount);
}

float KVCmdObject::GetAttackerAmount(uint32_t id) const {
    const auto found = m_attackers.find(id);
    return found == m_attackers.end() ? 0.0f : found->second.secondAmount;
}

// The tracked reference comes from the world's object list, not from this pointer, so it refers to
// this object only while the object is listed under its ID.
void KVCmdObject::GetTrackedSelf(Ref& out) const { out = GetWorld()->Objects().FindCmdObject(GetID()); }

void KVCmdObject::FocusCamera() {
    KVWorldContext* game = GetWorld();
    // Without a world or a receiver of world events the request is quietly dropped.
    if (KVWorldEvents* events = game ? game->Messages().GetWorldEvents() : nullptr) events->FocusCamera(GetPosition());
}

void KVCmdObject::BeginPreview() {
    Ref self;
    GetTrackedSelf(self);
    GetWorld()->Selection().AddToPreviewList(self);
}

// With false the preview list keeps the object. Removal needs only the ID, so no tracked reference
// is looked up as in BeginPreview.
void KVCmdObject::EndPreview(bool removeFromList) {
    if (!removeFromList) return;
    GetWorld()->Selection().DropFromPreviewList(GetID());
}

// At most four portraits are shown: 7 panel entries give 4, and 2 give 2.
int32_t KVCmdObject::GetPortraitCount() const { return std::min(GetPanelEntryCount(), 4); }

int32_t KVCmdObject::GetStatIcon(int32_t kind) const {
    if (kind == 17) return 27;
    if (kind == 16) return 77;
    return -1;
}

void KVCmdObject::HandleGUIAction(int32_t, const std::map<std::wstring, std::wstring>&) {}

// These coordinates span the whole texture, from 0, 0 to 1, 1.
void KVCmdObject::GetPortraitUVs(float (&uv)[4]) const {
    uv[0] = 0.0f;
    uv[1] = 0.0f;
    uv[2] = 1.0f;
    uv[3] = 1.0f;
}

// With own faction 2 and captor 5 the answer is 5; once the captor is back to -1 it is 2 again,
// because capture is kept in a separate field.
int32_t KVCmdObject::GetFactionIndex() const { return m_captorFaction != -1 ? m_captorFaction : m_faction; }

// Raises for whatever arguments it gets, so a type that can be captured has to supply its own
// version.
void KVCmdObject::Capture(int32_t, int32_t) {
    RV3_THROW(RV3Exception, "Object doesn't have capture func defined.", "KVCmdObject");
}

bool KVCmdObject::IsPointInSight(const RV3Vector& point) const {
    const float radius = GetSightRadius();
    // Comparing squares avoids a square root. The edge itself is out of sight: with radius 5, a
    // point 3 and 4 away on two axes gives 25 < 25, which is false. A radius of 0 sees nothing,
    // not even the object's own position.
    return GetPosition().DistanceSquared(point) < radius * radius;
}

const std::string& KVCmdObject::GetTypeKey() const {
    // Static, so the returned reference stays valid after the call.
    static const std::string kNone;
    return kNone;
}

// Clears the caller's reference whatever the index, so nothing from an earlier query is left in
// it.
void KVCmdObject::GetRoute(RV3PtrListIterTypes::tracked_iterator<KVTradeRoute>& out, int32_t) { out.Reset(); }

// Asks GetRoute instead of keeping its own answer, so the two agree; with the GetRoute above it is
// false for every index.
bool KVCmdObject::HasRoute(int32_t index) {
    RV3PtrListIterTypes::tracked_iterator<KVTradeRoute> route;
    GetRoute(route, index);
    return route.IsValid();
}

int32_t KVCmdObject::ListRoutes(KVTradeRoute**, int32_t) { return 0; }

float KVCmdObject::GetSupplyRatio(KVCmdObject*) { return 1.0f; }
