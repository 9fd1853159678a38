/*
 * Attaches a fixed plate to the path regions it covers, and carries its fields to and from XML and
 * the command line. Init settles the origin first, then picks one of two ways to attach: the
 * listed regions, or else the circle. Each of the four serializer methods hands the base class's
 * part to BindBase and passes this class's fields through one of two visitor lists, so a read and
 * a write of the same form share names, order and defaults. The plate behind m_value is the one
 * object they work on.
 */
#include "game/nav/KVPressurePlateStatic.h"

#include <cmath>
#include <string>

#include "game/nav/KVPathRegion.h"
#include "game/nav/KVPlateHost.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/types/RV3BoundSerializerVector.h"
#include "rv3/types/RV3SznContainer.h"

template class RV3BoundSerializerBase<KVPressurePlateStatic>;

KVPressurePlateStatic::~KVPressurePlateStatic() = default;

void KVPressurePlateStatic::Init(KVPlateHost& game, KVPressurePlateManager&) {
    if (!m_city.empty()) {
        RV3Vector at;
        if (!game.FindPlateCityPosition(m_city, at))
            RV3_THROW(RV3Exception,
                      "Could not find city named '" + m_city + "' while initializing pressure plate named '" +
                          GetName() + "'.",
                      "KVPressurePlate");
        // Replaces an origin set by hand, even when the regions below make the circle unnecessary.
        m_origin = RV3Vector(at.x, at.y);
    }
    if (!m_regions.empty()) {
        for (uint32_t id : m_regions) {
            KVPathRegion* region = game.GetRegionById(static_cast<int32_t>(id));
            if (!region)
                RV3_THROW(RV3Exception,
                          "Path finding region " + std::to_string(id) +
                              " does not exist while initializing the pressure plate manager.",
                          "KVPressurePlate");
            region->GetPressurePlates().push_back(this);
        }
        // Listed regions win: a plate with both a list and a circle never has its radius looked
        // at.
        return;
    }
    const bool hasOrigin = m_origin.x != 0.0f || m_origin.y != 0.0f;
    // isfinite turns away kNoRadius, which is infinity, and NaN as well. A circle that reaches no
    // region raises nothing; the plate is then simply attached nowhere.
    if (hasOrigin && std::isfinite(m_radius)) {
        KVPlateHost::PathRegionSet reached;
        game.GetRegionsInRadius(m_origin, m_radius, reached);
        for (KVPathRegion* region : reached) region->GetPressurePlates().push_back(this);
        return;
    }
    RV3_THROW(RV3Exception,
              "Pressure plate named '" + GetName() + (hasOrigin ? "' defines no regions and no radius."
                                                                : "' defines no regions and no origin."),
              "KVPressurePlate");
}

namespace {

RV3BoundSerializer<KVPressurePlate> BindBase(KVPressurePlateStatic& plate) {
    return RV3Serializer<KVPressurePlate>().Bind(&plate);
}

}  // namespace

template <class Visit>
void RV3BoundSerializer<KVPressurePlateStatic>::ForEachElement(Visit&& visit) {
    KVPressurePlateStatic& plate = *m_value;
    // The wrapper is a local that the bound field points to, so visit has to finish with the field
    // before it returns and must not keep it.
    RV3SznContainer regions(&plate.m_regions);
    visit(L"region", MakeBoundSerializer(&regions));
    visit(L"radius", MakeBoundSerializer(&plate.m_radius, KVPressurePlateStatic::kNoRadius));
    visit(L"city", MakeBoundSerializer(&plate.m_city, std::string()));
    // Bound without a default, unlike in ForEachOption, so even an origin of (0, 0) is saved.
    visit(L"origin", MakeBoundSerializer(&plate.m_origin));
}

template <class Visit>
void RV3BoundSerializer<KVPressurePlateStatic>::ForEachOption(Visit&& visit) {
    KVPressurePlateStatic& plate = *m_value;
    RV3SznContainer regions(&plate.m_regions);
    visit(L"-region", MakeBoundSerializer(&regions));
    visit(L"-city", MakeBoundSerializer(&plate.m_city, std::string()));
    visit(L"-origin", MakeBoundSerializer(&plate.m_origin, RV3Vector()));
    visit(L"-radius", MakeBoundSerializer(&plate.m_radius, KVPressurePlateStatic::kNoRadius));
}

void RV3BoundSerializer<KVPressurePlateStatic>::WriteXML(RV3XMLTree& tree) {
    BindBase(*m_value).WriteXMLNotify(tree);
    ForEachElement([&](const wchar_t* name, auto&& field) { field.WriteElementNotify(name, tree); });
}

void RV3BoundSerializer<KVPressurePlateStatic>::ReadXML(const RV3XMLTree& tree) {
    BindBase(*m_value).ReadXMLNotify(tree);
    ForEachElement([&](const wchar_t* name, auto&& field) { field.ReadElementNotify(name, tree); });
}

void RV3BoundSerializer<KVPressurePlateStatic>::WriteParam(std::wstring& line) {
    ForEachOption([&](const wchar_t* option, auto&& field) { field.WriteNamedParamNotify(option, line); });
    BindBase(*m_value).WriteParamNotify(line);
}

// Every option first, wherever it stands; the name is then the first token
// they left.
void RV3BoundSerializer<KVPressurePlateStatic>::ReadParam(RV3ParamList& params) {
    ForEachOption([&](const wchar_t* option, auto&& field) { field.ReadNamedParamNotify(option, params); });
    BindBase(*m_value).ReadParamNotify(params);
}
