#pragma once
// Buildings of every kind built on the brigade tests' world: the brigade fixture's types and game,
// the building kinds of tests/data/buildings/kinds.xnt under test kinds of their classes, and
// buildings made from those types that the game's building list owns.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../brigades/BrigadeFixture.h"
#include "BuildingFixture.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityFarm.h"
#include "game/cities/KVEntityOutpost.h"
#include "game/cities/KVEntityShrine.h"
#include "game/world/KVProgressInfo.h"

namespace kvbuildingtest {

// The type kinds of the tests: they make no buildings; the tests make them.
template <class Type>
struct TestKindOf : Type {
    using Type::Type;
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return nullptr; }
};

// A building of a kind on a definition, with the record's fields a test sets.
template <class Base>
struct Built : kvworldtest::KindAnswers<Base> {
    Built(RV3App* app, const KVEntityBuildingType* type) : KVWorldObject(app), kvworldtest::KindAnswers<Base>(app) {
        m_type = type;
        this->m_constructionStage = type ? static_cast<float>(std::max(1, type->GetStageCount())) : 1.0f;
    }
    const KVEntityBuildingType* GetBuildingType() const override { return m_type; }

    void Place(float x, float z) { this->m_position = RV3Vector(x, z); }
    void SetStage(float stage) { this->m_constructionStage = stage; }
    void SetNameIndex(int32_t index) { this->m_nameIndex = index; }
    void SetEntranceDir(const RV3Vector& dir) { this->m_entranceDir = dir; }
    std::vector<KVPathRegion*>& NearbyRegions() { return this->m_nearbyRegions; }
    std::size_t ActiveParticles() const { return this->m_activeParticles.size(); }
    using Base::UpdateParticles;
    using Base::UpdateAreaBuffs;
    using Base::UpdateShrineBuffs;

    const KVEntityBuildingType* m_type;
};

struct TestPlain : Built<KVEntityBuilding> {
    TestPlain(RV3App* app, const KVEntityBuildingType* type) : KVWorldObject(app), Built<KVEntityBuilding>(app, type) {}
    std::wstring GetKindName() const override { return L"building"; }
};
using TestFarm = Built<KVEntityFarm>;
using TestOutpost = Built<KVEntityOutpost>;
using TestShrine = Built<KVEntityShrine>;

// A kind that is a fort or a mine for the trade rules, which only read its kind.
struct KindedBuilding : TestPlain {
    KindedBuilding(RV3App* app, const KVEntityBuildingType* type, int kind) : KVWorldObject(app), TestPlain(app, type), kind(kind) {}
    bool IsKindOf(int code) const override { return code == kind || TestPlain::IsKindOf(code); }
    int kind;
};

struct TestCity : kvworldtest::KindAnswers<KVCity> {
    explicit TestCity(RV3App* app) : KVWorldObject(app), kvworldtest::KindAnswers<KVCity>(app) {}
    const std::string& GetName() const override { return name; }
    std::wstring GetDisplayName() const override { return L"city"; }
    int32_t AssignBrigadeNumber(KVBrigade&) override { return 0; }
    std::wstring GetKindName() const override { return L"city"; }
    RV3Vector GetPosition() const override { return at; }
    float GetFootprintRadius() const override { return radius; }
    std::string name = "delos";
    RV3Vector   at;
    float       radius = 5.0f;
};

class BuildingWorld : public kvbrigadetest::BrigadeTypes {
public:
    BuildingWorld() {
        entities.RegisterClass(&RV3EntityTypePrototypeOf<TestKindOf<KVEntityBuildingType>>::Instance(), "building");
        entities.RegisterClass(&RV3EntityTypePrototypeOf<TestKindOf<KVEntityFarmType>>::Instance(), "farm");
        entities.RegisterClass(&RV3EntityTypePrototypeOf<TestKindOf<KVEntityOutpostType>>::Instance(), "outpost");
        entities.RegisterClass(&RV3EntityTypePrototypeOf<TestKindOf<KVEntityShrineType>>::Instance(), "shrine");
        EXPECT_EQ(Load(ReadFixture("kinds.xnt")), "");
        EXPECT_EQ(Load(ReadFixture("buildings.xnt")), "");
        game->GetFactionTable().SetPlayerFactionIndex(1);
    }
    ~BuildingWorld() {
        game->GetBuildings().Clear();
        game->GetCities().Clear();
    }

    const KVEntityBuildingType* Type(const std::string& name, const std::string& className = "building") const {
        return dynamic_cast<KVEntityBuildingType*>(
            entities.FindEntityType(className, name, KVEntityBuildingType::kClassId));
    }
    using kvbrigadetest::BrigadeTypes::Make;
    // A building of the kind on the named definition, listed in the game with that ID and faction.
    template <class T, class... Rest>
    T& Make(const std::string& typeName, const std::string& className, uint32_t id, int32_t faction, Rest... rest) {
        auto* building = new T(&app, Type(typeName, className), rest...);
        building->SetID(id);
        building->SetOwnFaction(faction);
        game->GetBuildings().Insert(building);
        return *building;
    }
    TestCity& MakeCity(uint32_t id, int32_t faction) {
        auto* city = new TestCity(&app);
        city->SetID(id);
        city->SetOwnFaction(faction);
        game->GetCities().Insert(city);
        return *city;
    }
};

}  // namespace kvbuildingtest
