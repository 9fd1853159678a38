#include "game/map/KVPressurePlate.h"

#include "rv3/types/RV3PropertySerializer.h"

template class RV3BoundSerializerBase<KVPressurePlate>;

namespace {

// The name through the plate's getter and setter: a read that finds no name
// leaves the plate's name as it was.
RV3BoundSerializer<std::string> BindName(KVPressurePlate& plate) {
    return RV3Serializer<std::string>().BindProperty(
        MakePropertySerializer<std::string>(&plate, &KVPressurePlate::GetName, &KVPressurePlate::SetName));
}

}  // namespace

KVPressurePlate::~KVPressurePlate() = default;

void RV3BoundSerializer<KVPressurePlate>::WriteXML(RV3XMLTree& tree) { BindName(*m_value).WriteElementNotify(L"name", tree); }

void RV3BoundSerializer<KVPressurePlate>::ReadXML(const RV3XMLTree& tree) {
    BindName(*m_value).ReadElementNotify(L"name", tree);
}

void RV3BoundSerializer<KVPressurePlate>::WriteParam(std::wstring& line) { BindName(*m_value).WriteParamNotify(line); }

void RV3BoundSerializer<KVPressurePlate>::ReadParam(RV3ParamList& params) { BindName(*m_value).ReadParamNotify(params); }
