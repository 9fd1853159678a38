#pragma once
// The common base of the populated places of the map, cities and buildings:
// a stock of supplies with a target the player steps between four levels,
// the trade flow that target asks for, and the garrison and siege figures
// the kinds answer.

#include <array>
#include <cstdint>
#include <string>

#include "game/world/KVCmdObject.h"

class KVEntityTurret;
class KVSelectionPanel;
class RV3MacroString;

class KVHabitation : public KVCmdObject {
public:
    static constexpr int32_t kMaxStockpileLevel = 3;

    explicit KVHabitation(RV3App* app);
    ~KVHabitation() override;

    bool IsKindOf(int32_t code) const override { return code == kTypeHabitation || KVCmdObject::IsKindOf(code); }
    int32_t GetObjectType() const override { return kTypeHabitation; }

    // The stockpile target: capacity times the factor of the stockpile level.
    float GetSupplyShortfall() const override;
    // A level above 3 raises "Stockpile level too high ...".
    void SetStockpileLevel(int32_t level) override;
    // Stockpile targets of two habitations; raises for any other object.
    float GetSupplyRatio(KVCmdObject* other) override;
    // The wanted supply flow, -1 (offering) to 1 (asking).
    float GetTradeRate() const override;
    // "togglestockpile" steps the level; every action redraws the panel and clicks.
    void HandleGUIAction(int32_t action, const std::map<std::wstring, std::wstring>& params) override;

    // Side-panel rows 6 to 11 of the place's figures, and the stockpile buttons.
    void FillStatRows(KVSelectionPanel& panel, bool showControls);
    // Rows of supplies (4), stockpile target (5), consumption (6), trade (7)
    // and garrison (29); other kinds are the command object's.
    RV3MacroString* GetStatText(int32_t kind, int32_t row) override;
    RV3MacroString* GetDetailsText(int32_t kind) override;
    int32_t GetStatIcon(int32_t kind) const override;
    // The encyclopedia article of the details text last built; 0 for none.
    static uint32_t GetDetailsArticle();
    // The net flow of the place's trade routes into it, per day.
    float GetNetTradeFlow();

    // The kind's name, a game text.
    virtual std::wstring GetKindName() const = 0;
    virtual float GetScaleFactor() const { return 1.0f; }
    virtual uint32_t GetMaxGarrison() const { return 0; }
    virtual float GetMaxDefence() const { return 0.0f; }
    virtual float GetGarrisonFill() const { return 0.0f; }
    virtual float GetFiringRate() const { return 0.0f; }
    virtual KVEntityTurret* GetTurret() const { return nullptr; }
    // Plain buildings have no hit points to refill.
    virtual float GetMaxHitPoints() const { return 0.0f; }
    // A catapult's shot into the place kills one man of its garrison with that damage; a place
    // without a garrison has nobody to lose.
    virtual void KillGarrisonUnit(float /*damage*/) {}

    uint32_t GetStockpileLevel() const { return m_stockpileLevel; }
    float GetSupplyTarget() const { return m_supplyTarget; }
    // What is left of the place's defences against a siege.
    float GetSiegeDefence() const { return m_siegeDefence; }
    float GetHitPoints() const { return m_hitPoints; }
    void SetHitPoints(float hitPoints) { m_hitPoints = hitPoints; }
    // Game days since the place last took damage (damage sets 0); fires burn and die out by it.
    float GetDamageAge() const { return m_damageAge; }
    void SetDamageAge(float days) { m_damageAge = days; }

protected:
    float    m_siegeDefence         = 0.0f;
    float    m_siegeDamage          = 0.0f;
    float    m_timeSinceSiegeDamage = 0.0f;
    uint32_t m_garrison             = 0;
    uint32_t m_stockpileLevel       = 0;
    float    m_supplyTarget         = 0.0f;
    float    m_upkeepRate           = 0.0f;
    float    m_sharedSupplyRate     = 0.0f;
    float    m_hitPoints            = 0.0f;
    float    m_damageAge            = 100.0f;
};
