#include "DemoFaction.h"

#include <memory>
#include <stdexcept>

#include "game/app/KVApp.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVEntityFactionType.h"
#include "game/session/KVGame.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManager.h"

namespace gfxdemo {

void MakePlayerFaction(KVApp& app, KVGame& game, const std::string& type, std::span<const uint32_t> objects) {
    auto* entities = dynamic_cast<RV3EntityManager*>(app.GetEntityManager());
    if (!entities) throw std::runtime_error("the application has no entity manager");
    std::unique_ptr<RV3EntityBase> made = entities->CreateEntity("faction", type, kRV3ClassUNKN);
    auto* faction = dynamic_cast<KVEntityFaction*>(made.get());
    if (!faction) throw std::runtime_error("the faction type " + type + " makes no faction");
    KVFactionTable& table = game.GetFactionTable();
    const auto index = static_cast<int32_t>(table.GetFactions().size());
    (void)made.release();
    table.AddFaction(faction);
    faction->SetBaseIncome(kDemoBaseIncome);
    table.SetPlayerFactionIndex(index);
    for (const uint32_t id : objects) {
        const KVCmdObject::Ref object = game.FindCmdObject(id);
        if (!object.IsValid()) throw std::runtime_error("no object " + std::to_string(id) + " for the player's faction");
        object->SetOwnFaction(index);
        faction->AddObject(object);
        // As the player's, the object sees: the fog around it lifts and it is shown itself, from
        // the first frame on (its own think, which would work that out, may come frames later).
        const RV3Vector at = object->GetPosition();
        object->UpdateSightPatches(at.x, at.y, true);
        object->MarkVisibilityDirty();
        object->UpdateVisibility();
    }
    faction->RecalculateHoldings();
}

}  // namespace gfxdemo
