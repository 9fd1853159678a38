#pragma once
// Window variables of interface elements: the vector parameters an element
// hands its shader (an atlas rectangle, a colour, a light direction).

#include <string>

#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/gui/RV3EntityGUIElement.h"

// Sets the element's own vector parameter; a window that is no element
// draws with no parameters of its own and keeps none.
inline void SetWindowVector(RV3EntityGUIWindow* window, const std::string& name, float x, float y, float z, float w) {
    auto* element = dynamic_cast<RV3EntityGUIElement*>(window);
    if (!element) return;
    const float value[4] = {x, y, z, w};
    SetShaderVectorParam(name, value, element->GetExtraShaderParams());
}

// The element's own vector parameter of that name, or null.
inline const float* FindWindowVector(const RV3EntityGUIWindow* window, const std::string& name) {
    auto* element = dynamic_cast<const RV3EntityGUIElement*>(window);
    if (!element) return nullptr;
    RV3ShaderParam* param =
        FindShaderParam(name, const_cast<RV3EntityGUIElement*>(element)->GetExtraShaderParams());
    return param && param->ValueCount() == 4 ? param->Values() : nullptr;
}
