/*
 * Links a dynamic plate to the brigade it follows and saves and loads its tag and radius. Init
 * looks the brigade up by tag, so the tag must be set or read before it runs. The serializers let
 * the base handle the name and add the two fields of their own: after the name in XML, before it
 * on a command line.
 */
#include "game/nav/KVPressurePlateDynamic.h"

#include "game/nav/KVPlateHost.h"
#include "game/nav/KVPressurePlateManager.h"

template class RV3BoundSerializerBase<KVPressurePlateDynamic>;

KVPressurePlateDynamic::~KVPressurePlateDynamic() = default;

void KVPressurePlateDynamic::Init(KVPlateHost& game, KVPressurePlateManager& plates) {
    // Init may run again: a plate that follows a living brigade stays as it is, while one that
    // found none, or lost its brigade, looks again.
    if (m_brigade.Get()) return;
    KVPlateWalker* brigade = game.FindPlateWalker(m_unitTag);
    if (!brigade) return;
    m_brigade = brigade->GetWalkerRef();
    brigade->AddDynamicPressurePlate(this);
    // Comes last, since the step may run callbacks, which then find plate and brigade linked.
    plates.StepOnPlates(*brigade);
}

namespace {

RV3BoundSerializer<KVPressurePlate> BindBase(KVPressurePlateDynamic& plate) {
    // Binds as the plain plate, not the static one, which keeps the static fields out of the saved
    // form.
    return RV3Serializer<KVPressurePlate>().Bind(&plate);
}

}  // namespace

void RV3BoundSerializer<KVPressurePlateDynamic>::WriteXML(RV3XMLTree& tree) {
    KVPressurePlateDynamic& plate = *m_value;
    BindBase(plate).WriteXMLNotify(tree);
    MakeBoundSerializer(&plate.m_unitTag).WriteElementNotify(L"unittag", tree);
    MakeBoundSerializer(&plate.m_radius, KVPressurePlateDynamic::kDefaultRadius).WriteElementNotify(L"radius", tree);
}

void RV3BoundSerializer<KVPressurePlateDynamic>::ReadXML(const RV3XMLTree& tree) {
    KVPressurePlateDynamic& plate = *m_value;
    BindBase(plate).ReadXMLNotify(tree);
    MakeBoundSerializer(&plate.m_unitTag).ReadElementNotify(L"unittag", tree);
    MakeBoundSerializer(&plate.m_radius, KVPressurePlateDynamic::kDefaultRadius).ReadElementNotify(L"radius", tree);
}

void RV3BoundSerializer<KVPressurePlateDynamic>::WriteParam(std::wstring& line) {
    KVPressurePlateDynamic& plate = *m_value;
    MakeBoundSerializer(&plate.m_unitTag).WriteNamedParamNotify(L"-unittag", line);
    // The default decides what is left out: radius 8 is written, radius 6 is not and reads back as
    // 6.
    MakeBoundSerializer(&plate.m_radius, KVPressurePlateDynamic::kDefaultRadius).WriteNamedParamNotify(L"-radius", line);
    BindBase(plate).WriteParamNotify(line);
}

// Every option first, wherever it stands; the name is then the first token
// they left, which may be an option of a static plate.
void RV3BoundSerializer<KVPressurePlateDynamic>::ReadParam(RV3ParamList& params) {
    KVPressurePlateDynamic& plate = *m_value;
    MakeBoundSerializer(&plate.m_unitTag).ReadNamedParamNotify(L"-unittag", params);
    MakeBoundSerializer(&plate.m_radius, KVPressurePlateDynamic::kDefaultRadius).ReadNamedParamNotify(L"-radius", params);
    BindBase(plate).ReadParamNotify(params);
}
