#pragma once
// A farm: a building that grows food over the year at a rate set by the
// season, the game's food-production option and how much of it has burnt.
// Enemies set it on fire ("BurnCrops"), friends put the fire out
// ("ExtinguishCrops"); while it burns the fire front runs over its crop
// plots in map order, stored food burns and, late in the campaign, a farm
// can burn out. Its definition (class "farm", code FARM) adds, each key
// keeping its default when absent:
//   "harvestamount", "harvestmandays", "reqburnpoints"   floats   100, 300, 1000
//   "cropmesh", "harvestparticleemitter", "fireparticleemitter",
//   "smokeparticleemitter"                              entity references
//   "harvestcolour", "burncolour"                       four floats  1 1 1 1, 0 0 0 1

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityBuildingType.h"

class RV3EntityBase;

class KVEntityFarmType : public KVEntityBuildingType {
public:
    static constexpr uint32_t kClassId = RV3MakeId("FARM");

    KVEntityFarmType(RV3EntityHost* app, RV3ConfigNode* definition);
    ~KVEntityFarmType() override;

    bool IsA(uint32_t classId) const override { return classId == kClassId || KVEntityBuildingType::IsA(classId); }
    // A farm of this definition.
    std::unique_ptr<RV3EntityBase> CreateInstance() override;

    float GetHarvestAmount() const { return m_harvestAmount; }
    float GetHarvestManDays() const { return m_harvestManDays; }
    float GetRequiredBurnPoints() const { return m_reqBurnPoints; }
    const RV3EntityTypeKey& GetCropMesh() const { return m_cropMesh; }
    const RV3EntityTypeKey& GetHarvestParticleEmitter() const { return m_harvestParticleEmitter; }
    const RV3EntityTypeKey& GetFireParticleEmitter() const { return m_fireParticleEmitter; }
    const RV3EntityTypeKey& GetSmokeParticleEmitter() const { return m_smokeParticleEmitter; }
    const std::array<float, 4>& GetHarvestColour() const { return m_harvestColour; }
    const std::array<float, 4>& GetBurnColour() const { return m_burnColour; }

private:
    float                m_harvestAmount = 100.0f;
    float                m_harvestManDays = 300.0f;
    float                m_reqBurnPoints = 1000.0f;
    RV3EntityTypeKey     m_cropMesh;
    RV3EntityTypeKey     m_harvestParticleEmitter;
    RV3EntityTypeKey     m_fireParticleEmitter;
    RV3EntityTypeKey     m_smokeParticleEmitter;
    std::array<float, 4> m_harvestColour{1.0f, 1.0f, 1.0f, 1.0f};
    std::array<float, 4> m_burnColour{0.0f, 0.0f, 0.0f, 1.0f};
};

// The ground cover every plot of one farm is drawn with; the world scene's
// drawing keeps its caches here.
struct KVCropCover {
    // The ground-cover patch type "cropsdense"; -1 when the table has none.
    int32_t coverType = -1;
    std::array<int32_t, 4> cacheKeys{-1, -1, -1, -1};
};

// One crop plot, as the map lays it out.
struct KVCropPlot {
    KVCropCover* cover = nullptr;  // the farm's
    uint8_t      variant = 0;      // of the cover type
    uint32_t     cellX = 0, cellZ = 0;
    float        x = 0.0f, z = 0.0f;
    // This year's growth (every plot alike), how much of the plot has burnt, and whether it burns now.
    float growth = 0.0f;
    float burnt = 0.0f;
    float fire = 0.0f;
    std::vector<std::unique_ptr<RV3EntityBase>> smokeEmitters;
    std::vector<std::unique_ptr<RV3EntityBase>> fireEmitters;
};

class KVEntityFarm : public KVEntityBuilding {
public:
    explicit KVEntityFarm(RV3App* app, KVEntityFarmType* type = nullptr);
    ~KVEntityFarm() override;

    bool IsKindOf(int32_t code) const override { return code == kTypeFarm || KVEntityBuilding::IsKindOf(code); }
    int32_t GetObjectType() const override { return kTypeFarm; }

    // Food added per game day now: the season's rate less what has burnt; none while it burns.
    float GetFoodRate() const;
    // Brigades may harvest: not ablaze, no fire being put out, and crops or stored food left.
    bool CanHarvest() const;
    bool IsBurning() const { return m_activeBurnLevel > 0.0f; }
    // Lowers the fire by the amount; a fire that goes out tells the quest system.
    void Extinguish(float amount);

    // The building's tick, then the farm's day: healing, growing, the fire's
    // tip and sound, the fire buff, the store's cap and the crops.
    void Think() override;
    // The fire: one not fully set dies down unless it is being set, spreads
    // over the farm, burns it out in the later phases and burns stored food.
    void UpdateBurning(float dt) override;
    // Within hearing, 51 is the level of the fire's sound (1 above a third ablaze); the other
    // classes are the building's.
    float GetSoundAmount(int32_t soundClass) override;
    // The building's record, the farm's place snapped to the crop grid (1.44 apart) and its plots
    // (maps after version 38 give them, unless the flag is set).
    int32_t LoadFromMap(const KVMapFile::Building& record, uint32_t version, bool flag) override;
    // The building's reset, then every plot without fire or flames.
    void Reset() override;
    // The farm's saved field after the building's: "burnlevel" (0 is not written).
    void VisitSavedKind(KVSavedFields& fields) override;
    // Growth, burnt share and fire of every plot from the burn level and the day of the year.
    void UpdateCrops();

    // Setting the fire and putting it out, over the building's commands.
    void AddCommandProgress(float amount, KVCmdObject* actor) override;
    void UpdateCommand() override;
    bool HasCommandProgress() const override;

    // Panels.
    int32_t GetPanelEntry(int32_t index) const override;
    int32_t GetPanelEntryCount() const override { return 2; }
    int32_t GetPortraitCount() const override { return 2; }
    RV3MacroString* GetStatusText(int32_t kind, int32_t slot) override;
    RV3MacroString* GetDetailsText(int32_t kind) override;
    void GetProgressInfo(KVProgressInfo& progress) override;
    std::wstring GetKindName() const override;

    // Trade: asking for food below 10 stored, offering it above; -1 while it burns.
    float GetTradeRate() const override;
    float GetSupplyShortfall() const override { return 0.0f; }
    bool BelongsToFaction(int32_t) const override { return true; }
    float GetSupplyCapacity() const override;

    RV3VRect GetBounds() const override;
    float GetFrustumRadius() const override;

    // The plots, in map order; the map reader appends them.
    std::vector<KVCropPlot>& GetPlots() { return m_plots; }
    const std::vector<KVCropPlot>& GetPlots() const { return m_plots; }
    // A plot at the map's place, drawn with the farm's crop cover.
    void AddPlot(float x, float z, uint32_t cellX, uint32_t cellZ, uint8_t variant);
    const KVCropCover& GetCropCover() const { return *m_cropCover; }

private:
    // The four seasonal rates of the chosen food production.
    std::array<float, 4> SeasonRates() const;
    void UpdateFireBuff();

    std::unique_ptr<KVCropCover> m_cropCover;
    std::vector<KVCropPlot>      m_plots;
};
