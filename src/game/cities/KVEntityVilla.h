#pragma once
// A villa: a building that is the home of one general, who goes into it when he returns home. It
// offers two buttons (select the general, assign one), shows one status row, puts its daily
// income ("constvillaincomeperday") into the "income" element of its notices and garrisons
// "constvillagarrisonsize" units. Its definition (class "villa", code VILA) reads the building's
// keys only and always has eight portrait slots, whatever "numportraits" says.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityBuildingType.h"

class KVEntityVillaType : public KVEntityBuildingType {
public:
    static constexpr uint32_t kClassId = RV3MakeId("VILA");
    static constexpr int32_t kPortraitSlots = 8;

    KVEntityVillaType(RV3EntityHost* app, RV3ConfigNode* definition);

    bool IsA(uint32_t classId) const override { return classId == kClassId || KVEntityBuildingType::IsA(classId); }
    // A villa of this definition.
    std::unique_ptr<RV3EntityBase> CreateInstance() override;
};

class KVEntityVilla : public KVEntityBuilding {
public:
    // The icon cells of the villa's portrait: ruins show none.
    static constexpr int32_t kIconNone = -1;
    static constexpr int32_t kIconUnderConstruction = 77;
    static constexpr int32_t kIconBuilt = 27;
    static constexpr int32_t kConstructionBar = 12;

    explicit KVEntityVilla(RV3App* app, KVEntityVillaType* type = nullptr);
    ~KVEntityVilla() override;

    bool IsKindOf(int32_t code) const override { return code == kTypeVilla || KVEntityBuilding::IsKindOf(code); }
    int32_t GetObjectType() const override { return kTypeVilla; }

    // The general whose home the villa is. The villa never picks one: a brigade read from a saved
    // game or scenario that names the villa as its home sets it. Dead once the brigade ends.
    const BrigadeRef& GetGeneral() const { return m_general; }
    void SetGeneral(const BrigadeRef& general) { m_general = general; }
    bool HasGeneral() const { return m_general.IsValid(); }

    // The camera at 0, assigning a general at 6 (while built and without one) and selecting him
    // at 7 (while he lives); the building's own entries are not offered.
    void GetCommands(std::vector<CommandEntry>& list) override;
    // The command object's commands, then "SetVillaGeneral" (taken, changes nothing) and
    // "SelectVillaGeneral" (the general becomes the whole selection); both taken even without one.
    int32_t ExecuteCommand(KVEntityCommand* command) override;
    // One status row once anything stands, one portrait.
    int32_t GetPanelEntryCount() const override { return m_constructionStage == 0.0f ? 0 : 1; }
    int32_t GetPortraitCount() const override { return 1; }
    // Whatever the kind: none for ruins, the scaffold while building, the villa once built.
    int32_t GetStatIcon(int32_t kind) const override;
    // Whatever the kind: the stage on the construction bar while building, else no gauge.
    float GetStatGauge(int32_t kind, int32_t& barCell) const override;
    // Routes attach to the villa itself once it is built and while it has none, by land or water.
    Ref FindNearestRouteNode(const RV3Vector& point, bool water) override;
    using KVEntityBuilding::FindNearestRouteNode;
    std::wstring GetKindName() const override { return {}; }
    // Only the command hints: the villa's tooltip is what the command part of the shared text makes.
    RV3MacroString* GetTooltip(const KVSelectionPanel& panel, int32_t mode) override {
        return BuildCommandTooltip(panel, mode);
    }
    uint32_t GetMaxGarrison() const override;
    // The building's record; maps before version 31 raise "Legacy file format is no longer valid.".
    // The two route-node records that follow a villa's in the map are not used.
    int32_t LoadFromMap(const KVMapFile::Building& record, uint32_t version, bool flag) override;
    // The building's notice with the daily income, rounded, in its "income" element.
    RV3XMLTree* MakeMessage(RV3XMLTree* output, int32_t kind, KVCmdObject* agent) override;

private:
    BrigadeRef m_general;
};
