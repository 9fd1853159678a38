// The saved form of a goal's points of interest and regions.
#include <algorithm>
#include <cstddef>
#include <map>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIGoalDefenseManager.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/ai/KVAIRegion.h"
#include "game/brigades/KVBrigade.h"
#include "game/factions/KVEntityFaction.h"
#include "game/nav/KVPathRegion.h"
#include "game/world/KVSavedFields.h"
#include "game/world/KVWorldObject.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/types/RV3BoundSerializerBase.h"
#include "rv3/types/RV3BoundSerializerBool.h"
#include "rv3/types/RV3BoundSerializerString.h"
#include "rv3/types/RV3BoundSerializerVector.h"
#include "rv3/types/RV3BuiltInSerializer.h"
#include "rv3/types/RV3XMLChildIterator.h"
#include "rv3/xml/RV3XMLTree.h"

void KVAIPointOfInterest::Save(RV3XMLTree& parent) const {
    auto* element = new RV3XMLTree(L"poi");
    parent.AddChild(element);
    KVSavedFields fields(*element);
    const_cast<KVAIPointOfInterest&>(*this).VisitSavedFields(fields, nullptr);
}

std::unique_ptr<KVAIPointOfInterest> KVAIPointOfInterest::Load(const RV3XMLTree& element,
                                                               const KVAISavedLookups& lookups) {
    auto poi = std::make_unique<KVAIPointOfInterest>();
    KVSavedFields fields(element);
    poi->VisitSavedFields(fields, &lookups);
    return poi;
}

// Writing only reads the point, so a const point's save may walk the list both ways share.
void KVAIPointOfInterest::VisitSavedFields(KVSavedFields& fields, const KVAISavedLookups* lookups) {
    fields.Attribute(L"id", id);
    fields.Always(L"pos", position);
    uint32_t regionId = region ? static_cast<uint32_t>(region->GetId()) : 0;
    fields.Always(L"region", regionId);
    if (fields.Reading()) {
        region = lookups->region ? lookups->region(static_cast<int32_t>(regionId)) : nullptr;
        if (!region)
            RV3_THROW(RV3Exception,
                      FormatString("Error loading ai POI. Region not found. (%d)", static_cast<int32_t>(regionId)),
                      "KVAIPointOfInterest");
    }
    uint32_t objectId = HasObject() ? object->GetID() : 0;
    fields.Always(L"objid", objectId);
    if (fields.Reading() && objectId != 0) {
        object = lookups->object ? lookups->object(objectId) : KVCmdObject::Ref();
        if (!HasObject())
            RV3_THROW(RV3Exception,
                      FormatString("Error loading ai POI. Object not found. (%d)", static_cast<int32_t>(objectId)),
                      "KVAIPointOfInterest");
    }
    // Of the user data only the defense manager's target record is saved, and of it only the two
    // flags a script sets; evaluation rebuilds the rest, and every other kind is rebuilt by its goal.
    KVAITargetRecord* record =
        fields.Writing() ? dynamic_cast<KVAITargetRecord*>(GetUserData(kTargetTag)) : nullptr;
    fields.Children(L"userdata", record ? 1 : 0, [&](KVSavedFields& data, std::size_t) {
        std::string type = data.Writing() ? "target" : "";
        data.Attribute(L"datatype", type);
        if (type != "target") {
            if (lookups->log) lookups->log("Unable to load POI user data. Data type not found: " + type + ".");
            return;
        }
        if (data.Reading()) record = GetTargetData(true);
        data.Always(L"dontcapture", record->dontCapture);
        data.Always(L"dontbuild", record->dontBuild);
    });
    fields.Field(L"volatile", isVolatile, false);
}

void KVAIRegion::Save(RV3XMLTree& parent) const {
    auto* element = new RV3XMLTree(L"region");
    parent.AddChild(element);
    KVSavedFields fields(*element);
    uint32_t id = static_cast<uint32_t>(region->GetId());
    VisitSavedId(fields, id);
}

KVPathRegion* KVAIRegion::ReadRegion(const RV3XMLTree& element, const std::function<KVPathRegion*(int32_t)>& find) {
    KVSavedFields fields(element);
    uint32_t id = 0;
    VisitSavedId(fields, id);
    KVPathRegion* region = find ? find(static_cast<int32_t>(id)) : nullptr;
    if (!region)
        RV3_THROW(RV3Exception, "Error loading KVAIRegion: Region '" + std::to_string(id) + "' does not exist.",
                  "KVAIRegion");
    return region;
}

void KVAIRegion::VisitSavedId(KVSavedFields& fields, uint32_t& id) { fields.Always(L"id", id); }

void KVAIGoal::SavePOIs(RV3XMLTree& element) const {
    for (const KVAIPointOfInterest& poi : m_pois) {
        // A saved game keeps no object of the transient ID space (cargo piles, missiles): a point
        // on one would name an object the load cannot find and refuse the whole game, so the goal
        // is left to find it again, as it finds any pile it comes upon.
        if (poi.HasObject() && (poi.object->GetID() & KVWorldObject::kTransientIdOrMask)) continue;
        // Nor a group head made in play, which the document leaves out with its ties.
        if (const KVBrigade* brigade = poi.GetBrigade(); brigade && !brigade->IsKeptBySave()) continue;
        poi.Save(element);
    }
    std::vector<const KVAIRegion*> held;
    held.reserve(m_regions.size());
    for (const auto& [region, record] : m_regions) held.push_back(record);
    std::sort(held.begin(), held.end(),
              [](const KVAIRegion* a, const KVAIRegion* b) { return a->region->GetId() < b->region->GetId(); });
    for (const KVAIRegion* record : held) record->Save(element);
}

void KVAIGoal::LoadPOIs(const RV3XMLTree& element, const KVAISavedLookups& lookups) {
    for (RV3XMLChildIterator it(L"poi", element); !it.AtEnd(); it.Next()) {
        const RV3XMLTree* saved = it.Current().AsTree();
        if (!saved) continue;
        InsertPOI(KVAIPointOfInterest::Load(*saved, lookups).release(), false);
    }
}

void KVAIGoal::SaveBase(RV3XMLTree& element) const {
    KVSavedFields fields(element);
    const_cast<KVAIGoal&>(*this).VisitSavedBase(fields, nullptr);
}

void KVAIGoal::LoadBase(const RV3XMLTree& element, const KVAISavedLookups& lookups) {
    KVSavedFields fields(element);
    VisitSavedBase(fields, &lookups);
}

// The goal type and the faction are what a reader makes the goal by, so they are only written.
void KVAIGoal::VisitSavedBase(KVSavedFields& fields, const KVAISavedLookups* lookups) {
    if (fields.Writing()) {
        std::string type = GoalTypeKey(GetGoalType());
        fields.Attribute(L"goaltype", type);
        std::string faction = m_faction->GetTypeName();
        fields.Attribute(L"faction", faction);
    }
    fields.Always(L"scripttag", m_scriptTag);
    if (fields.Writing())
        SavePOIs(fields.Written());
    else
        LoadPOIs(fields.Element(), *lookups);
}
