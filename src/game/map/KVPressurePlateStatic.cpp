#include "game/map/KVPressurePlateStatic.h"

#include "rv3/types/RV3BoundSerializerVector.h"
#include "rv3/types/RV3SznContainer.h"

KVPressurePlateStatic::~KVPressurePlateStatic() = default;

namespace {

RV3BoundSerializer<KVPressurePlate> BindBase(KVPressurePlateStatic& plate) {
    return RV3Serializer<KVPressurePlate>().Bind(&plate);
}

}  // namespace

void RV3BoundSerializer<KVPressurePlateStatic>::WriteXML(RV3XMLTree& tree) {
    KVPressurePlateStatic& plate = *m_value;
    BindBase(plate).WriteXMLNotify(tree);
    RV3SznContainer regions(&plate.m_regions);
    MakeBoundSerializer(&regions).WriteElementNotify(L"region", tree);
    MakeBoundSerializer(&plate.m_radius, KVPressurePlateStatic::kNoRadius).WriteElementNotify(L"radius", tree);
    MakeBoundSerializer(&plate.m_city, std::string()).WriteElementNotify(L"city", tree);
    MakeBoundSerializer(&plate.m_origin).WriteElementNotify(L"origin", tree);
}

void RV3BoundSerializer<KVPressurePlateStatic>::ReadXML(const RV3XMLTree& tree) {
    KVPressurePlateStatic& plate = *m_value;
    BindBase(plate).ReadXMLNotify(tree);
    RV3SznContainer regions(&plate.m_regions);
    MakeBoundSerializer(&regions).ReadElementNotify(L"region", tree);
    MakeBoundSerializer(&plate.m_radius, KVPressurePlateStatic::kNoRadius).ReadElementNotify(L"radius", tree);
    MakeBoundSerializer(&plate.m_city, std::string()).ReadElementNotify(L"city", tree);
    MakeBoundSerializer(&plate.m_origin).ReadElementNotify(L"origin", tree);
}

void RV3BoundSerializer<KVPressurePlateStatic>::WriteParam(std::wstring& line) {
    KVPressurePlateStatic& plate = *m_value;
    RV3SznContainer regions(&plate.m_regions);
    MakeBoundSerializer(&regions).WriteNamedParamNotify(L"-region", line);
    MakeBoundSerializer(&plate.m_city, std::string()).WriteNamedParamNotify(L"-city", line);
    MakeBoundSerializer(&plate.m_origin, RV3Vector()).WriteNamedParamNotify(L"-origin", line);
    MakeBoundSerializer(&plate.m_radius, KVPressurePlateStatic::kNoRadius).WriteNamedParamNotify(L"-radius", line);
    BindBase(plate).WriteParamNotify(line);
}

// Every option first, wherever it stands; the name is then the first token
// they left.
void RV3BoundSerializer<KVPressurePlateStatic>::ReadParam(RV3ParamList& params) {
    KVPressurePlateStatic& plate = *m_value;
    RV3SznContainer regions(&plate.m_regions);
    MakeBoundSerializer(&regions).ReadNamedParamNotify(L"-region", params);
    MakeBoundSerializer(&plate.m_city, std::string()).ReadNamedParamNotify(L"-city", params);
    MakeBoundSerializer(&plate.m_origin, RV3Vector()).ReadNamedParamNotify(L"-origin", params);
    MakeBoundSerializer(&plate.m_radius, KVPressurePlateStatic::kNoRadius).ReadNamedParamNotify(L"-radius", params);
    BindBase(plate).ReadParamNotify(params);
}
