// The dummy brigades a map place makes for its siege lines.

#include "game/world/KVCmdObject.h"
#include "game/world/KVWorldContext.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3EntityManagerServices.h"

int32_t KVCmdObject::LoadDummyBrigades(const std::vector<KVMapFile::DummyBrigade>& record) {
    for (const KVMapFile::DummyBrigade& dummy : record)
        AddDummyBrigade(dummy.path, dummy.water, static_cast<int32_t>(dummy.objectId));
    return 0;
}

// A brigade made from its type joins the game's brigade list, which owns it
// from then on: the entity handed back is let go of. It is made by its class
// through the entity manager and told what it holds through the commandable
// object's own operations, so the place names no brigade code.
void KVCmdObject::AddDummyBrigade(std::shared_ptr<const RV3PathSegment> siegePath, bool water, int32_t objectId) {
    RV3App* app = GetApp();
    RV3EntityManagerServices* entities = app ? app->GetEntityManager() : nullptr;
    std::unique_ptr<RV3EntityBase> made;
    if (entities) made = entities->CreateEntity("brigade", water ? "waterdummy" : "dummy", kDummyBrigadeClassId);
    auto* brigade = dynamic_cast<KVCmdObject*>(made.get());
    if (!brigade || !brigade->IsKindOf(kTypeBrigade))
        RV3_THROW(RV3Exception, std::wstring(L"Failed to create dummy brigade."), "KVCmdObject");
    made.release();
    brigade->SetID(static_cast<uint32_t>(objectId));
    brigade->BecomeSiegeDummy(GetPosition(), GetSiegeDummyRegion(), m_faction, siegePath.get());
    m_siegePaths.push_back(std::move(siegePath));
    Ref tracked;
    brigade->GetTrackedSelf(tracked);
    AddContained(tracked);
}
