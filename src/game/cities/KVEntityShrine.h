#pragma once
// A shrine: a small building whose upkeep ("constshrineincomeperday") shows as a daily cost;
// its stages' buffs reach its own faction's forts and cities too. Ruins cannot be abandoned.
// Its definition (class "shrine", code SHRN) reads the building's keys only.

#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityBuildingType.h"

class KVEntityShrineType : public KVEntityBuildingType {
public:
    static constexpr uint32_t kClassId = RV3MakeId("SHRN");

    using KVEntityBuildingType::KVEntityBuildingType;

    bool IsA(uint32_t classId) const override { return classId == kClassId || KVEntityBuildingType::IsA(classId); }
    // A shrine of this definition.
    std::unique_ptr<RV3EntityBase> CreateInstance() override;
};

class KVEntityShrine : public KVEntityBuilding {
public:
    explicit KVEntityShrine(RV3App* app, KVEntityShrineType* type = nullptr)
        : KVWorldObject(app), KVEntityBuilding(app, type) {}
    ~KVEntityShrine() override = default;

    bool IsKindOf(int32_t code) const override { return code == kTypeShrine || KVEntityBuilding::IsKindOf(code); }
    int32_t GetObjectType() const override { return kTypeShrine; }

    // The camera, and "abandon" at place 6.
    void GetCommands(std::vector<CommandEntry>& list) override;
    int32_t GetAbandonAvailability() const;
    // One row, the daily cost (the construction gauge while it is being built); none for ruins.
    int32_t GetPanelEntry(int32_t index) const override;
    int32_t GetPanelEntryCount() const override { return m_constructionStage != 0.0f ? 1 : 0; }
    int32_t GetPortraitCount() const override { return 1; }
    RV3MacroString* GetStatusText(int32_t kind, int32_t slot) override;
    RV3MacroString* GetDetailsText(int32_t kind) override;
    float GetSupplyShortfall() const override { return 0.0f; }
    std::wstring GetKindName() const override;
    // The building's notice with the daily cost in its "expenses" element.
    RV3XMLTree* MakeMessage(RV3XMLTree* output, int32_t kind, KVCmdObject* agent) override;

private:
    float DailyCost() const;
};
