#include "DemoFaction.h"

#include <cmath>
#include <memory>
#include <stdexcept>

#include "game/app/KVApp.h"
#include "game/brigades/KVBrigade.h"
#include "game/cities/KVCity.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVEntityFactionType.h"
#include "game/session/KVGame.h"
#include "rv3/core/RV3Language.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/entities/RV3EntityTypePrototype.h"

namespace gfxdemo {
namespace {

// The faction of the demo: it keeps what it is given and counts its ledger from its base income
// and its brigades' upkeep; it has no AI and meets nobody.
class DemoFaction : public KVEntityFaction {
public:
    using KVEntityFaction::KVEntityFaction;

    void RecalculateHoldings() override {
        m_budget = {};
        m_budget[kBudgetBase][0] = m_baseIncome;
        int32_t upkeep = 0;
        for (auto& [id, brigade] : GetBrigades())
            if (brigade.IsValid()) upkeep += static_cast<int32_t>(std::lround(brigade->GetUpkeep()));
        // The brigades' row of the ledger.
        m_budget[kBudgetNative][1] = upkeep;
        m_income = m_expenses = 0;
        for (const auto& source : m_budget) {
            m_income += source[0];
            m_expenses += source[1];
        }
        RecountTotals();
    }
    void Think(float) override {}
    void Meet() override { m_discovered = true; }
    bool HasAITarget(uint32_t) const override { return false; }
    void RecountTotals() override {
        m_ownCityPopulation = 0;
        for (const CityRef& city : GetCities())
            if (city.IsValid()) m_ownCityPopulation += static_cast<uint32_t>(city->GetNativePopulation());
    }
    void AddObject(const KVCmdObject::Ref& object) override {
        if (!object.IsValid()) return;
        if (dynamic_cast<KVBrigade*>(object.Get())) AddBrigade(BrigadeRef(object));
        else if (dynamic_cast<KVCity*>(object.Get())) GetCities().push_back(CityRef(object));
    }
    void RemoveObject(const KVCmdObject::Ref& object) override {
        if (!object.IsValid()) return;
        GetBrigades().erase(object->GetID());
        GetCities().remove_if([&](const CityRef& city) { return city.Get() == object.Get(); });
    }
    int32_t CanBuildBrigade(const KVBrigadeType&, KVCity&) override { return 0; }
};

// A faction definition of the data set: its article (the name's text), shield slot, interface colour
// and its soldiers' colours.
class DemoFactionType : public KVEntityFactionType {
public:
    DemoFactionType(RV3EntityHost* app, RV3ConfigNode* definition) : KVEntityFactionType(app, definition) {
        if (!definition) return;
        std::string article;
        definition->Rewind();
        if (definition->FindChild("article") && definition->Scan("%s", &article))
            SetArticleIndex(GetLanguage(kLanguageKV).GetIndex(article));
        definition->Rewind();
        if (definition->FindChild("shieldslot")) definition->Scan("%d", &m_shieldSlot);
        definition->Rewind();
        float colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        if (definition->FindChild("guicolour") && definition->GetChildFloats(colour, 4))
            m_guiColour = RV3Color(colour[0], colour[1], colour[2], colour[3]);
        // The two colour sets its soldiers' tunics are blended between; without them they draw black.
        definition->Rewind();
        if (definition->FindChild("unitcolour")) {
            float sets[8] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
            definition->GetChildFloats(sets, 8);
            m_unitColours = {RV3Color(sets[0], sets[1], sets[2], sets[3]), RV3Color(sets[4], sets[5], sets[6], sets[7])};
        }
    }
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return std::make_unique<DemoFaction>(this); }
};

}  // namespace

bool RegisterDemoFactionClass(KVApp& app) {
    auto* entities = dynamic_cast<RV3EntityManager*>(app.GetEntityManager());
    return entities && entities->RegisterClass(&RV3EntityTypePrototypeOf<DemoFactionType>::Instance(), "faction") == 1;
}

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
