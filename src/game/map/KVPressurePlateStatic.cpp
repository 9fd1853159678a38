/*
 * Carries a static plate's own fields and its base's name through saved games and command lines.
 * Each of the two forms has one visitor that hands the bound fields with their names to a lambda,
 * so writing and reading use the same names, order and defaults. The name goes first in XML but
 * last on a command line, where no option marks it.
 */
#include "game/map/KVPressurePlateStatic.h"

#include "rv3/types/RV3BoundSerializerVector.h"
#include "rv3/types/RV3SznContainer.h"

template class RV3BoundSerializerBase<KVPressurePlateStatic>;

KVPressurePlateStatic::~KVPressurePlateStatic() = default;

namespace {

RV3BoundSerializer<KVPressurePlate> BindBase(KVPressurePlateStatic& plate) {
    return RV3Serializer<KVPressurePlate>().Bind(&plate);
}

}  // namespace

template <class Visit>
void RV3BoundSerializer<KVPressurePlateStatic>::ForEachElement(Visit&& visit) {
    KVPressurePlateStatic& plate = *m_value;
    // The container is local and the serializer is bound to its address, so visit has to finish
    // with the field before it returns.
    RV3SznContainer regions(&plate.m_regions);
    visit(L"region", MakeBoundSerializer(&regions));
    visit(L"radius", MakeBoundSerializer(&plate.m_radius, KVPressurePlateStatic::kNoRadius));
    visit(L"city", MakeBoundSerializer(&plate.m_city, std::string()));
    // Bound without a default here, while the -origin option below passes RV3Vector() as one.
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
    // Of "-radius 5 north" only "north" is left at this point. Were the base read first, it would
    // find the option tokens still in the list.
    BindBase(*m_value).ReadParamNotify(params);
}
