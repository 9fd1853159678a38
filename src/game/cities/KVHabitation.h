#pragma once
// The common base of the populated places of the map, cities and buildings:
// a stock of supplies with a target the player steps between four levels,
// the trade flow that target asks for, and the garrison and siege figures
// the kinds answer.
//
// Garrison and siege (KVHabitationSiege.cpp): the garrison is recounted from
// the fighting brigades inside; siege damage lowers the hit points and kills
// a man of the garrison for each "constgarrisonunithitpoints" of raw damage;
// in each update the besiegers in position in the place's siege rows wear the
// defence down, take the place just after a hit once it is gone, and the
// defence is rebuilt after three quiet days with supplies. The siege rows
// themselves are the commandable object's, held by the dummy brigades the map
// makes (brigades/KVCmdObjectSiege.cpp lays a group into a row).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/world/KVCmdObject.h"

class KVEntityTurret;
class KVPathRegion;
class KVSelectionPanel;
struct KVProgressInfo;
class RV3MacroString;

class KVHabitation : public KVCmdObject {
public:
    static constexpr int32_t kMaxStockpileLevel = 3;

    explicit KVHabitation(RV3App* app);
    ~KVHabitation() override;

    bool IsKindOf(int32_t code) const override { return code == kTypeHabitation || KVCmdObject::IsKindOf(code); }
    int32_t GetObjectType() const override { return kTypeHabitation; }
    // A city is open to capture once its defence is gone.
    bool IsOpenToCapture() const override;

    // The stockpile target: capacity times the factor of the stockpile level.
    float GetSupplyShortfall() const override;
    // The share of its supply capacity it lacks, 0 to 1: its trade routes carry goods toward
    // the emptier end.
    float GetTradePressure() const override {
        const float capacity = GetSupplyCapacity();
        if (capacity <= 0.0f) return 0.0f;
        const float full = GetSupplies() / capacity;
        return 1.0f - (full < 0.0f ? 0.0f : full > 1.0f ? 1.0f : full);
    }
    // A level above 3 raises "Stockpile level too high ...".
    void SetStockpileLevel(int32_t level) override;
    // The habitation ships its goods away: it has a trade route, and every one of them is
    // complete and leads to a place with more than 10 of free room.
    bool IsShipping();
    // Stockpile targets of two habitations; raises for any other object.
    float GetSupplyRatio(KVCmdObject* other) override;
    // The wanted supply flow, -1 (offering) to 1 (asking).
    float GetTradeRate() const override;
    // "togglestockpile" steps the level; every action redraws the panel and clicks.
    void HandleGUIAction(int32_t action, const std::map<std::wstring, std::wstring>& params) override;

    // Side-panel rows 6 to 11 of the place's figures, and the stockpile buttons. Defined with
    // the presentation (present/KVHabitationPresenter.cpp), which alone calls it.
    void FillStatRows(KVSelectionPanel& panel, bool showControls);
    static constexpr int32_t kFirstStatRow = 6;
    static constexpr int32_t kLastStatRow = 11;
    // Rows of supplies (4), stockpile target (5), consumption (6), trade (7)
    // and garrison (29); other kinds are the command object's.
    RV3MacroString* GetStatText(int32_t kind, int32_t row) override;
    RV3MacroString* GetDetailsText(int32_t kind) override;
    int32_t GetStatIcon(int32_t kind) const override;
    // The encyclopedia article of the place's details text last built, which its tooltip
    // shares; 0 for none.
    uint32_t GetDetailsArticle();
    // Kinds that build their own details texts name their article.
    void SetDetailsArticle(uint32_t article);
    // The net flow of the place's trade routes into it, per day.
    float GetNetTradeFlow();
    // A siege's progress on the object tag: the defence left of its most,
    // with the siege's work; other commands as any command object's.
    void GetProgressInfo(KVProgressInfo& progress) override;

    // The kind's name, a game text.
    virtual std::wstring GetKindName() const = 0;
    virtual float GetScaleFactor() const { return 1.0f; }
    virtual uint32_t GetMaxGarrison() const { return 0; }
    virtual float GetGarrisonFill() const { return 0.0f; }
    virtual float GetFiringRate() const { return 0.0f; }
    virtual KVEntityTurret* GetTurret() const { return nullptr; }
    // The full siege defence (hit points of the walls); plain buildings have none to refill.
    virtual float GetMaxHitPoints() const { return 0.0f; }
    // A catapult's shot into the place: siege damage of that amount (see TakeSiegeDamage).
    virtual void KillGarrisonUnit(float damage) { TakeSiegeDamage(damage, false); }

    // Garrison and siege (KVHabitationSiege.cpp). The siege defence is the hit points; the
    // damage age the game days since the last siege damage.
    //
    // The garrison: the garrison units of the brigades inside (KVBrigade::CountFightingUnits).
    void RecountGarrison();
    uint32_t GetGarrison() const { return m_garrison; }
    // Raw siege damage not yet turned into garrison losses.
    float GetSiegeDamage() const { return m_siegeDamage; }
    // The share of siege damage a garrison turns away: 0 without one or at supplies of 0.45 or
    // less, else 1.35 (1 - 1 / (2r + 1)) at strength r of the largest garrison (0.9 at full).
    float GetDefenceFactor() const;
    // The defence loses the damage the garrison does not turn away (all of it with
    // ignoreDefence), and the watching capture subtasks count that; the raw damage kills a
    // garrison unit for each "constgarrisonunithitpoints" it reaches. A garrison with no brigade
    // or unit to lose raises.
    void TakeSiegeDamage(float damage, bool ignoreDefence);
    // One update of dt game days: the besiegers' siege work and damage, capture by them once the
    // defence is gone just after a hit, the turret's shots (lastShotDay is the caller's record of
    // the last one) and the rebuilding of the defence after three quiet days with supplies.
    void UpdateSiege(float dt, float& lastShotDay);
    // The siege damage a day the place would take now, from its siege rows and the enemy
    // catapults in range in the regions near it.
    float GetIncomingSiegeDamage() const;
    // The path regions near the place, where the enemy catapults that reach it stand; none here.
    virtual const std::vector<KVPathRegion*>& GetNearbyRegions() const;

    uint32_t GetStockpileLevel() const { return m_stockpileLevel; }
    float GetSupplyTarget() const { return m_supplyTarget; }
    // What is left of the place's defences against a siege.
    float GetSiegeDefence() const { return m_hitPoints; }
    float GetHitPoints() const { return m_hitPoints; }
    void SetHitPoints(float hitPoints) { m_hitPoints = hitPoints; }
    // Game days since the place last took damage (damage sets 0); fires burn and die out by it.
    float GetDamageAge() const { return m_damageAge; }
    void SetDamageAge(float days) { m_damageAge = days; }

protected:
    // Kills the first living unit of a garrison brigade drawn at random (see TakeSiegeDamage).
    void KillOneOfGarrison();
    // The turret shoots when the firing rate allows another shot since the last.
    void FireTurret(float& lastShotDay);

    float    m_siegeDamage          = 0.0f;
    uint32_t m_garrison             = 0;
    uint32_t m_stockpileLevel       = 0;
    float    m_supplyTarget         = 0.0f;
    float    m_upkeepRate           = 0.0f;
    float    m_sharedSupplyRate     = 0.0f;
    float    m_hitPoints            = 0.0f;
    float    m_damageAge            = 100.0f;
};
