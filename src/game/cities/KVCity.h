#pragma once
// A city of the map. Declared here is its kind; the city's population,
// walls, garrison and behaviour come with the cities and buildings.

#include <cstdint>
#include <list>
#include <string>

#include "game/world/KVHabitation.h"
#include "rv3/core/RV3PtrList.h"

class KVBrigade;
class KVMapRegion;

class KVCity : public KVHabitation {
public:
    explicit KVCity(RV3App* app) : KVWorldObject(app), KVHabitation(app) {}
    ~KVCity() override = default;

    bool IsKindOf(int32_t code) const override { return code == kTypeCity || KVHabitation::IsKindOf(code); }
    int32_t GetObjectType() const override { return kTypeCity; }
    // The name scripts and plates find the city by.
    virtual const std::string& GetName() const = 0;
    // The most units the city holds (its panel's "%MAXUNITS%"); a city of 9
    // or more shows the large icon on the strategy map.
    virtual uint32_t GetMaxUnitCount() const { return 0; }

    // Home brigades and the city's ground, which brigades changing home and measuring their
    // distance to it read.
    using BrigadeRef = RV3PtrListIterTypes::tracked_iterator<KVBrigade>;
    // The brigades whose home the city is, in the order they made it so.
    std::list<BrigadeRef>& GetHomeBrigades() { return m_homeBrigades; }
    const std::list<BrigadeRef>& GetHomeBrigades() const { return m_homeBrigades; }
    // The city touches water: ships may call it home.
    bool IsCoastal() const { return m_coastal; }
    void SetCoastal(bool coastal) { m_coastal = coastal; }
    // The map region the city's ground covers; null when the map gave it none.
    const KVMapRegion* GetMapRegion() const { return m_mapRegion; }
    void SetMapRegion(const KVMapRegion* region) { m_mapRegion = region; }
    // The lowest number free among the city's brigades of the brigade's type; raises when the type
    // uses no numbers or every number is taken.
    virtual int32_t AssignBrigadeNumber(KVBrigade& brigade) = 0;

    // Recruits and supply, as brigades use them.
    // Adds recruits, never above ten for each native ("availablerecruits" against "totnatpop").
    void AddRecruits(float amount);
    // How well the city supplies a point: 1 at the city, falling linearly to 0.1 at 900 away and beyond.
    float GetSupplyReach(const RV3Vector& point) const;
    float GetAvailableRecruits() const { return m_availableRecruits; }
    float GetNativePopulation() const { return m_nativePopulation; }
    // Recruits the city may hold: ten for each native.
    float GetRecruitCapacity() const { return 10.0f * m_nativePopulation; }
    // Wall completion, 0 none to 1 whole; work on the walls starts them at a trace.
    float GetWalls() const { return m_walls; }
    void SetWalls(float walls) { m_walls = walls; }
    // The population the city can hold ("maxpop"); migrants settle while the natives are fewer.
    uint32_t GetMaxPopulation() const { return m_maxPopulation; }
    void SetMaxPopulation(uint32_t population) { m_maxPopulation = population; }
    bool CanTakeSettlers() const { return m_nativePopulation < static_cast<float>(m_maxPopulation); }


private:
    std::list<BrigadeRef> m_homeBrigades;
    bool                  m_coastal = true;
    const KVMapRegion*    m_mapRegion = nullptr;  // the game's

protected:
    float m_availableRecruits = 0.0f;  // "availablerecruits"
    float m_nativePopulation  = 0.0f;  // "totnatpop"
    float m_walls             = 0.0f;  // "walls"
    uint32_t m_maxPopulation  = 5;     // "maxpop"
};
