#pragma once
// The base of the interface element types (sprites, buttons, inputs and the
// like). To the window type it adds the shader the elements draw with (none:
// the shared "GUIBasic.shd"), the shader parameters applied before they draw,
// whose textures load the first time one of its elements is visible, and
// whether a disabled element draws dark. It answers 'GUIE', then what a
// window type answers.
//
// Definition keys, after the window type's, each read from the first child of that name:
//   shader        the file name of the shader
//   tintdisabled  flag (true): a disabled element draws at brightness 0
// and the "floatparam", "vectorparam", "matrixparam" and "textureparam" children.

#include <cstdint>
#include <memory>

#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3EntityGUIElement.h"
#include "rv3/gui/RV3EntityGUIWindowType.h"

class RV3EntityHost;
class RV3ConfigNode;
class RV3Shader;
class RV3ShaderManager;

class RV3EntityGUIElementType : public RV3EntityGUIWindowType {
public:
    // The shader every element type without its own draws with.
    static constexpr const char* kDefaultShaderName = "GUIBasic.shd";

    // Reads the definition (null: every key at its default) and looks up the
    // shared default shader; raises the shader manager's error for a shader
    // file that is nowhere.
    RV3EntityGUIElementType(RV3EntityHost* app, RV3ConfigNode* definition);
    // Releases the parameters' textures.
    ~RV3EntityGUIElementType() override;

    // A new interface element of this type.
    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    // Flushes first when asked, then loads the parameters' textures unless
    // they are; 1 even when a texture failed to load.
    int CacheResources(bool flushFirst) override;
    // Releases the parameters' textures; 1.
    int FlushResources() override;
    bool IsA(uint32_t classId) const override;

    // The definition's shader, or null.
    RV3Shader* GetShader() const { return m_shader; }
    // The shader the elements draw with: the definition's, else the shared default (null without shaders).
    RV3Shader* GetDrawShader() const { return m_shader ? m_shader : m_defaultShader; }
    RV3ShaderParamList& GetShaderParams() { return m_shaderParams; }
    // For types made in code.
    void SetShader(RV3Shader* shader) { m_shader = shader; }
    bool IsTintDisabled() const { return m_tintDisabled; }
    // The owner's shader manager, or null when the owner draws nothing.
    RV3ShaderManager* GetShaderManager() const { return m_shaderManager; }

private:
    void ReadDefinition(RV3ConfigNode& definition);

    // Kept from construction: owners may let go of the application before the entity manager flushes its types.
    RV3ShaderManager*  m_shaderManager = nullptr;
    RV3Shader*         m_shader = nullptr;         // owned by the shader manager
    RV3Shader*         m_defaultShader = nullptr;  // owned by the shader manager
    RV3ShaderParamList m_shaderParams;
    bool               m_tintDisabled = true;
};
