#pragma once
// A city of the map. Declared here is its kind; the city's population,
// walls, garrison and behaviour come with the cities and buildings.

#include <cstdint>
#include <string>

#include "game/world/KVHabitation.h"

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
};
