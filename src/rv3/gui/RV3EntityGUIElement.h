#pragma once
// The base of the drawable interface widgets (sprites, buttons, frames,
// inputs, pages). To the window it adds what a widget hands the shader before
// it draws its own mesh: the colour and alpha multiplied down the tree as
// "Tint" and "Alpha", and the widget's own shader parameters, applied after
// its type's. It applies its fade rate itself, stopping at 0 and 1 and hiding
// at 0, and answers its type's shader parameters under the scope "Params".

#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/gui/RV3EntityGUIWindow.h"

class RV3EntityGUIElementType;
class RV3ShaderManager;

class RV3EntityGUIElement : public RV3EntityGUIWindow {
public:
    // Built-in shader parameters the element sets.
    static constexpr int32_t kAlphaParam = 9;
    static constexpr int32_t kTintParam = 10;

    // Keeps the type, which must outlive the entity.
    explicit RV3EntityGUIElement(RV3EntityBaseType* type);
    ~RV3EntityGUIElement() override;

    // "Params.NAME" is the type's parameter NAME (shared by every element of
    // the type); raises for a name the type lacks. Other scopes are the window's.
    bool ResolveVariable(const RV3ExpressionVar* var, void* value, int32_t kind, bool write) override;
    // Fades, thinks as a window, then loads the type's textures while visible.
    void Think(float frameMs) override;
    // Sets "Alpha" and "Tint" for the widget about to draw; answers 1.
    int Draw() override;

    // This widget's own parameters, applied after its type's.
    RV3ShaderParamList& GetExtraShaderParams() { return m_extraShaderParams; }
    // The type as an element type, or null.
    RV3EntityGUIElementType* GetElementType() const;

protected:
    // The element fades in Think by its own rules; the window's step would fade twice.
    void StepFade(float) override {}
    // The owner's shader manager, or null.
    RV3ShaderManager* GetShaderManager() const;
    // The type's parameters then this widget's into the shader manager's globals.
    void ApplyShaderParams();

private:
    void ApplyFade(float frameMs);

    RV3ShaderParamList m_extraShaderParams;
};
