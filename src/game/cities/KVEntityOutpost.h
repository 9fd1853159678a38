#pragma once
// An outpost: a small building that costs its owner gold every day ("constoutpostcostperday")
// and can be abandoned at any stage.
// Its definition (class "outpost", code OPST) reads the building's keys only.

#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityBuildingType.h"

class KVEntityOutpostType : public KVEntityBuildingType {
public:
    static constexpr uint32_t kClassId = RV3MakeId("OPST");

    using KVEntityBuildingType::KVEntityBuildingType;

    bool IsA(uint32_t classId) const override { return classId == kClassId || KVEntityBuildingType::IsA(classId); }
    // An outpost of this definition.
    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    bool AllowsOwnNameTexts() const override { return false; }
};

class KVEntityOutpost : public KVEntityBuilding {
public:
    explicit KVEntityOutpost(RV3App* app, KVEntityOutpostType* type = nullptr)
        : KVWorldObject(app), KVEntityBuilding(app, type) {}
    ~KVEntityOutpost() override = default;

    bool IsKindOf(int32_t code) const override { return code == kTypeOutpost || KVEntityBuilding::IsKindOf(code); }
    int32_t GetObjectType() const override { return kTypeOutpost; }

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
