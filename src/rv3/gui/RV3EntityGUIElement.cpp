/*
 * Fades a widget and prepares what its shader needs, without drawing a mesh itself. Think steps
 * the alpha first, then lets the window think and has the type load its resources if the widget is
 * not fully transparent. Draw combines colour and shade along the parent chain into two shader
 * parameters, and ApplyShaderParams adds the type's list and the widget's own. Expressions reach
 * the type's list through the "Params" scope.
 */
#include "rv3/gui/RV3EntityGUIElement.h"

#include <cmath>
#include <string>

#include "rv3/3d/RV3RenderHost.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/gui/RV3EntityGUIElementType.h"
#include "rv3/types/ParseTypedXMLValue.h"
#include "rv3/types/RV3ExpressionManager.h"
#include "rv3/types/RV3ExpressionVar.h"
#include "rv3/types/RV3ValueKind.h"

RV3EntityGUIElement::RV3EntityGUIElement(RV3EntityBaseType* type) : RV3EntityGUIWindow(type) {}

RV3EntityGUIElement::~RV3EntityGUIElement() {
    // This list belongs to the widget alone; the type releases its own list in its destructor.
    if (RV3ShaderManager* shaders = GetShaderManager()) shaders->ReleaseTextureParams(m_extraShaderParams);
}

RV3EntityGUIElementType* RV3EntityGUIElement::GetElementType() const {
    return dynamic_cast<RV3EntityGUIElementType*>(GetType());
}

RV3ShaderManager* RV3EntityGUIElement::GetShaderManager() const {
    RV3RenderHost* render = RenderHostOf(GetEntityHost());
    return render ? render->GetShaderManager() : nullptr;
}

void RV3EntityGUIElement::Think(float frameMs) {
    ApplyFade(frameMs);
    RV3EntityGUIWindow::Think(frameMs);
    // Asked on every visible frame, which is cheap because the type remembers that it has loaded.
    if (GetAlpha() > 0.0f && GetType()) GetType()->CacheResources(false);
}

void RV3EntityGUIElement::ApplyFade(float frameMs) {
    const float rate = GetFadeRate();
    // Without a fade, alpha and visibility are left as others set them.
    if (rate == 0.0f) return;
    // The rate is alpha per millisecond: 0.01 over 20 ms adds 0.2, so an alpha of 0.9 overshoots
    // to 1.1, is held at 1 and the fade ends.
    const float delta = rate * frameMs;
    float alpha = GetAlpha();
    // Reaching exactly 1 keeps the rate for one more frame; only overshooting stops it.
    if (delta > 0.0f) {
        alpha += delta;
        if (alpha > 1.0f) {
            alpha = 1.0f;
            SetFadeRate(0.0f);
        }
    } else if (alpha < std::fabs(delta)) {
        alpha = 0.0f;
        SetFadeRate(0.0f);
    } else {
        alpha += delta;
    }
    SetAlpha(alpha);
    // While a fade runs it also decides visibility: any alpha other than 0 shows the widget, even
    // one hidden before.
    SetVisible(alpha != 0.0f);
}

int RV3EntityGUIElement::Draw() {
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float shade = 1.0f;
    // The walk starts at the widget and ends at the root, so an alpha of 0.5 inside a parent of
    // 0.5 gives 0.25.
    for (const RV3EntityGUIWindow* window = this; window; window = window->GetParent()) {
        for (int i = 0; i < 4; ++i) colour[i] *= window->GetColour()[i];
        shade *= window->GetShade();
    }
    const RV3EntityGUIElementType* type = GetElementType();
    // A disabled widget whose type sets the flag gets 0 whatever the shade of its parents;
    // otherwise the combined shade is used.
    const float brightness = IsDisabled() && type && type->IsTintDisabled() ? 0.0f : shade;
    if (RV3ShaderManager* shaders = GetShaderManager()) {
        const float alpha[4] = {0.0f, 0.0f, 0.0f, colour[3]};
        const float tint[4] = {colour[0], colour[1], colour[2], brightness};
        shaders->SetVectorParam(kAlphaParam, alpha);
        shaders->SetVectorParam(kTintParam, tint);
    }
    return 1;
}

void RV3EntityGUIElement::ApplyShaderParams() {
    RV3ShaderManager* shaders = GetShaderManager();
    if (!shaders) return;
    if (RV3EntityGUIElementType* type = GetElementType()) shaders->SetParams(type->GetShaderParams());
    // Applied second, so where both lists set the same parameter the widget's own value stands.
    shaders->SetParams(m_extraShaderParams);
}

bool RV3EntityGUIElement::ResolveVariable(const RV3ExpressionVar* var, void* value, int32_t kind, bool write) {
    if (!var || !value) return false;
    switch (var->GetScopeId()) {
    case RV3ExpressionManager::Scene:
        RV3_THROW(RV3Exception,
                  std::string("Programmer error: RV3ExprettionManager::Scene is deprecated.  Consider "
                              "RV3ExpressionManager::Parent, RV3ExpressionManager::Root, or RV3ExpressionManager::Self"),
                  "Gui\\RV3EntityGUIElement");
    case RV3ExpressionManager::Params: {
        const RV3ExpressionVar* named = var->GetMember();
        const std::string name = named ? named->GetName() : std::string();
        RV3EntityGUIElementType* type = GetElementType();
        RV3ShaderParam* param = type ? FindShaderParam(name, type->GetShaderParams()) : nullptr;
        if (!param) RV3_THROW(RV3Exception, "Could not find param named '" + name + "'.", "Gui\\RV3EntityGUIElement");
        const RV3ExpressionVar* rest = named->GetMember();
        // A one-number parameter is its own value; the others answer their members (a texture its size).
        if (rest || param->ValueCount() != 1) return param->ResolveVariable(rest, value, kind, write);
        if (!write) return ParseTypedXMLValue(value, kind, param->Values(), RV3ValueFloat);
        float converted = 0.0f;
        // The conversion goes to a local first, so a value that cannot be converted leaves the
        // shared parameter and its counter unchanged.
        if (!ParseTypedXMLValue(&converted, RV3ValueFloat, value, kind)) return false;
        param->Values()[0] = converted;
        // The counter moves with every stored value, even an equal one.
        ++param->changeCounter;
        return true;
    }
    default:
        return RV3EntityGUIWindow::ResolveVariable(var, value, kind, write);
    }
}
