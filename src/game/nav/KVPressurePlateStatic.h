#pragma once
// A pressure plate over fixed ground: a set of path regions, or a circle
// around an origin (optionally the position of a named city). So far it
// holds what saved games and the "addpressureplate" command line carry.
//
// Saved form, after the base's "name": one "region" element per region id in
// list order, "radius" unless the plate has none, "city" unless empty, and
// always "origin". Command line: "-region" once per id, then "-city",
// "-origin" and "-radius" each unless at its default, then the name.

#include <cstdint>
#include <limits>
#include <list>
#include <string>

#include "game/nav/KVPressurePlate.h"
#include "rv3/core/RV3Vector.h"

class KVPressurePlateDynamic;

class KVPressurePlateStatic : public KVPressurePlate {
public:
    // The radius of a plate that has none.
    static constexpr float kNoRadius = std::numeric_limits<float>::infinity();

    explicit KVPressurePlateStatic(const std::string& name = std::string(), float radius = kNoRadius)
        : KVPressurePlate(name), m_radius(radius) {}
    ~KVPressurePlateStatic() override;

    // Path-region ids, in the order given.
    const std::list<uint32_t>& GetRegions() const { return m_regions; }
    void AddRegion(uint32_t region) { m_regions.push_back(region); }
    // Takes a named city's position as the origin, then attaches the plate to its listed regions,
    // or else to the regions its circle reaches. Raises when the city or a region does not
    // exist, or when the plate has neither regions nor a circle (an origin of exactly (0, 0)
    // counts as none); what was attached before stays.
    void Init(KVPlateHost& game, KVPressurePlateManager& plates) override;

    // kNoRadius when the plate has none.
    float GetRadius() const override { return m_radius; }
    void SetRadius(float radius) { m_radius = radius; }
    // The city whose position is the origin; empty for none.
    const std::string& GetCity() const { return m_city; }
    void SetCity(const std::string& city) { m_city = city; }
    const RV3Vector& GetOrigin() const override { return m_origin; }
    void SetOrigin(const RV3Vector& origin) { m_origin = origin; }

private:
    friend class RV3BoundSerializer<KVPressurePlateStatic>;
    friend class RV3BoundSerializer<KVPressurePlateDynamic>;

    std::list<uint32_t> m_regions;
    float               m_radius;
    std::string         m_city;
    RV3Vector           m_origin;
};

template <>
class RV3BoundSerializer<KVPressurePlateStatic> : public RV3BoundSerializerBase<KVPressurePlateStatic> {
public:
    using RV3BoundSerializerBase<KVPressurePlateStatic>::RV3BoundSerializerBase;

    void WriteXML(RV3XMLTree& tree) override;
    void ReadXML(const RV3XMLTree& tree) override;
    void WriteParam(std::wstring& line) override;
    void ReadParam(RV3ParamList& params) override;

private:
    // Calls visit(name, bound field) for each child element, in saved order.
    template <class Visit>
    void ForEachElement(Visit&& visit);
    // Calls visit(option, bound field) for each command-line option, in order.
    template <class Visit>
    void ForEachOption(Visit&& visit);
};

// Compiled once, in KVPressurePlateStatic.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<KVPressurePlateStatic>;
