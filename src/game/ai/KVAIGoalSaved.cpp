// The saved form of a goal's points of interest and regions.
#include <algorithm>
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
    uint32_t savedId = id;
    MakeBoundSerializer(&savedId).WriteAttributeNotify(L"id", *element);
    RV3Vector savedPosition = position;
    MakeBoundSerializer(&savedPosition).WriteElementNotify(L"pos", *element);
    uint32_t regionId = region ? static_cast<uint32_t>(region->GetId()) : 0;
    MakeBoundSerializer(&regionId).WriteElementNotify(L"region", *element);
    uint32_t objectId = HasObject() ? object->GetID() : 0;
    MakeBoundSerializer(&objectId).WriteElementNotify(L"objid", *element);
    // Of the user data only the defense manager's target record is saved, and of it only the two
    // flags a script sets; evaluation rebuilds the rest, and every other kind is rebuilt by its goal.
    if (const auto* record = dynamic_cast<const KVAITargetRecord*>(GetUserData(kTargetTag))) {
        auto* data = new RV3XMLTree(L"userdata");
        element->AddChild(data);
        std::string type = "target";
        MakeBoundSerializer(&type).WriteAttributeNotify(L"datatype", *data);
        bool dontCapture = record->dontCapture, dontBuild = record->dontBuild;
        MakeBoundSerializer(&dontCapture).WriteElementNotify(L"dontcapture", *data);
        MakeBoundSerializer(&dontBuild).WriteElementNotify(L"dontbuild", *data);
    }
    if (isVolatile) {
        bool saved = true;
        MakeBoundSerializer(&saved).WriteElementNotify(L"volatile", *element);
    }
}

std::unique_ptr<KVAIPointOfInterest> KVAIPointOfInterest::Load(const RV3XMLTree& element,
                                                               const KVAISavedLookups& lookups) {
    auto poi = std::make_unique<KVAIPointOfInterest>();
    MakeBoundSerializer(&poi->id).ReadAttributeNotify(L"id", element);
    MakeBoundSerializer(&poi->position).ReadElementNotify(L"pos", element);
    uint32_t regionId = 0;
    MakeBoundSerializer(&regionId).ReadElementNotify(L"region", element);
    poi->region = lookups.region ? lookups.region(static_cast<int32_t>(regionId)) : nullptr;
    if (!poi->region)
        RV3_THROW(RV3Exception, FormatString("Error loading ai POI. Region not found. (%d)", static_cast<int32_t>(regionId)),
                  "KVAIPointOfInterest");
    uint32_t objectId = 0;
    MakeBoundSerializer(&objectId).ReadElementNotify(L"objid", element);
    if (objectId != 0) {
        poi->object = lookups.object ? lookups.object(objectId) : KVCmdObject::Ref();
        if (!poi->HasObject())
            RV3_THROW(RV3Exception,
                      FormatString("Error loading ai POI. Object not found. (%d)", static_cast<int32_t>(objectId)),
                      "KVAIPointOfInterest");
    }
    for (RV3XMLChildIterator it(L"userdata", element); !it.AtEnd(); it.Next()) {
        const RV3XMLTree* data = it.Current().AsTree();
        if (!data) continue;
        std::string type;
        MakeBoundSerializer(&type).ReadAttributeNotify(L"datatype", *data);
        if (type == "target") {
            KVAITargetRecord* record = poi->GetTargetData(true);
            MakeBoundSerializer(&record->dontCapture).ReadElementNotify(L"dontcapture", *data);
            MakeBoundSerializer(&record->dontBuild).ReadElementNotify(L"dontbuild", *data);
            continue;
        }
        if (lookups.log) lookups.log("Unable to load POI user data. Data type not found: " + type + ".");
    }
    MakeBoundSerializer(&poi->isVolatile).ReadElementNotify(L"volatile", element);
    return poi;
}

void KVAIRegion::Save(RV3XMLTree& parent) const {
    auto* element = new RV3XMLTree(L"region");
    parent.AddChild(element);
    uint32_t id = static_cast<uint32_t>(region->GetId());
    MakeBoundSerializer(&id).WriteElementNotify(L"id", *element);
}

KVPathRegion* KVAIRegion::ReadRegion(const RV3XMLTree& element, const std::function<KVPathRegion*(int32_t)>& find) {
    uint32_t id = 0;
    MakeBoundSerializer(&id).ReadElementNotify(L"id", element);
    KVPathRegion* region = find ? find(static_cast<int32_t>(id)) : nullptr;
    if (!region)
        RV3_THROW(RV3Exception, "Error loading KVAIRegion: Region '" + std::to_string(id) + "' does not exist.",
                  "KVAIRegion");
    return region;
}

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
    std::string type = GoalTypeKey(GetGoalType());
    MakeBoundSerializer(&type).WriteAttributeNotify(L"goaltype", element);
    std::string faction = m_faction->GetTypeName();
    MakeBoundSerializer(&faction).WriteAttributeNotify(L"faction", element);
    std::wstring tag = m_scriptTag;
    MakeBoundSerializer(&tag).WriteElementNotify(L"scripttag", element);
    SavePOIs(element);
}

void KVAIGoal::LoadBase(const RV3XMLTree& element, const KVAISavedLookups& lookups) {
    MakeBoundSerializer(&m_scriptTag).ReadElementNotify(L"scripttag", element);
    LoadPOIs(element, lookups);
}
