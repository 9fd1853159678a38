#pragma once
// A mine: a building worked by the units of the brigades inside it, its miners. At most 1 it has
// not been begun, between 1 and 2 it is being built, from 2 on it works, and while its trade route
// runs it earns the globals' gold a day for each of up to forty miners. Its definition (class
// "mine", code MINE) adds "unitcapacity" (int, 40) and always has sixteen portrait slots.

#include <cstdint>
#include <memory>

#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityBuildingType.h"

class KVEntityMineType : public KVEntityBuildingType {
public:
    static constexpr uint32_t kClassId = RV3MakeId("MINE");
    static constexpr int32_t kPortraitSlots = 16;

    KVEntityMineType(RV3EntityHost* app, RV3ConfigNode* definition);
    ~KVEntityMineType() override;

    bool IsA(uint32_t classId) const override { return classId == kClassId || KVEntityBuildingType::IsA(classId); }
    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    int32_t GetUnitCapacity() const { return m_unitCapacity; }

private:
    int32_t m_unitCapacity = 40;
};

class KVEntityMine : public KVEntityBuilding {
public:
    // The most miners that earn gold, whatever the definition's capacity.
    static constexpr uint32_t kMaxMiners = 40;
    // Panel rows of the mine.
    static constexpr int32_t kRowConstruction = 16;
    static constexpr int32_t kRowIncome = 26;
    static constexpr int32_t kRowMiners = 27;
    static constexpr int32_t kMinersBar = 12;

    explicit KVEntityMine(RV3App* app, KVEntityMineType* type = nullptr);
    ~KVEntityMine() override;

    bool IsKindOf(int32_t code) const override { return code == kTypeMine || KVEntityBuilding::IsKindOf(code); }
    int32_t GetObjectType() const override { return kTypeMine; }
    // The building's tick, then the miners are counted again.
    void Think() override;
    using RV3EntityBase::Think;

    // Gold a day now: the rounded per-day constant for each of up to forty miners, while the mine
    // works and its route is active, neither blocked by winter nor lately interrupted.
    int32_t GetIncome() const;
    uint32_t GetMiners() const { return m_miners; }
    // The units of the live brigades inside.
    void RecountMiners();

    // A mine is taken at once until it is built past its first stage.
    float GetCaptureWork() const override;
    void AddContained(const Ref& object) override;
    void RemoveContained(uint32_t id) override;
    float GetSupplyShortfall() const override { return 0.0f; }
    float GetSightRadius() const override;
    std::wstring GetKindName() const override;
    // The mine itself for a land route, once it works.
    Ref FindNearestRouteNode(const RV3Vector& point, bool water) override;

    void GetCommands(std::vector<CommandEntry>& list) override;
    // Only workers and slaves go in; then nothing until the mine is built.
    int32_t GetEnterAvailability(const std::list<Ref>& brigades) const;
    int32_t GetEnterAvailability() const override;
    int32_t GetPanelEntry(int32_t index) const override;
    int32_t GetPanelEntryCount() const override;
    float GetStatGauge(int32_t kind, int32_t& barCell) const override;
    RV3MacroString* GetStatusText(int32_t kind, int32_t slot) override;
    RV3MacroString* GetDetailsText(int32_t kind) override;
    // Before building begins, the name and what a mine is for; from then on the owner, the miners
    // and the gold they earn too. The article is the type's.
    RV3MacroString* GetTooltip(const KVSelectionPanel& panel, int32_t mode) override;

private:
    // The route is live, active and neither blocked by winter nor lately interrupted.
    bool RouteEarns() const;
    int32_t GoldPerMiner() const;

    uint32_t m_miners = 0;
};
