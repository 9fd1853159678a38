#include "game/scripts/KVScriptCommandAddPressurePlate.h"

#include <algorithm>
#include <string>

#include "game/nav/KVPressurePlateDynamic.h"
#include "game/nav/KVPressurePlateManager.h"
#include "game/nav/KVPressurePlateStatic.h"
#include "game/scripts/KVScriptContext.h"
#include "game/scripts/KVScriptHost.h"
#include "game/world/KVWorldGround.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/types/RV3ParamList.h"

template class RV3BoundSerializerBase<KVScriptCommandAddPressurePlate>;

int KVScriptCommandAddPressurePlate::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context || !plate) return kFailed;
    KVWorldGround& ground = context->Ground();
    ground.GetPressurePlateManager().AddPlate(std::move(plate), ground);
    return kDone;
}

namespace {

bool HasUnitTag(const RV3ParamList& params) {
    const auto& tokens = params.Tokens();
    return std::any_of(tokens.begin(), tokens.end(),
                       [](const RV3ParamList::Token& token) { return token.available && token.text == L"-unittag"; });
}

constexpr float kFollowerRadius = 6.0f;

}  // namespace

// A following plate's radius is 6 unless the line gives one, as in the plate's saved form: a
// follower without a radius would never find its brigade inside it. Its fields are read and
// written here because the static plate's default is no radius.
void RV3BoundSerializer<KVScriptCommandAddPressurePlate>::ReadParam(RV3ParamList& params) {
    if (!HasUnitTag(params)) {
        auto fixed = std::make_unique<KVPressurePlateStatic>();
        RV3Serializer<KVPressurePlateStatic>().Bind(fixed.get()).ReadParamNotify(params);
        m_value->plate = std::move(fixed);
        return;
    }
    std::string tag, name;
    float       radius = kFollowerRadius;
    MakeBoundSerializer(&tag).ReadNamedParamNotify(L"-unittag", params);
    MakeBoundSerializer(&radius, kFollowerRadius).ReadNamedParamNotify(L"-radius", params);
    MakeBoundSerializer(&name).ReadParamNotify(params);
    m_value->plate = std::make_unique<KVPressurePlateDynamic>(name, tag, radius);
}

void RV3BoundSerializer<KVScriptCommandAddPressurePlate>::WriteParam(std::wstring& line) {
    KVPressurePlate* plate = m_value->plate.get();
    if (auto* follower = dynamic_cast<KVPressurePlateDynamic*>(plate)) {
        std::string tag = follower->GetUnitTag(), name = follower->GetName();
        float       radius = follower->GetRadius();
        MakeBoundSerializer(&tag).WriteNamedParamNotify(L"-unittag", line);
        MakeBoundSerializer(&radius, kFollowerRadius).WriteNamedParamNotify(L"-radius", line);
        MakeBoundSerializer(&name).WriteParamNotify(line);
    } else if (auto* fixed = dynamic_cast<KVPressurePlateStatic*>(plate)) {
        RV3Serializer<KVPressurePlateStatic>().Bind(fixed).WriteParamNotify(line);
    } else {
        // No plate (it went to the game when the command ran) writes no line that reads back.
        RV3_THROW(RV3Exception, L"Unknown pressure plate type!", "KVScriptCommandAddPressurePlate");
    }
}
