/*
 * Holds the shaders, shader parameters and disabled-tint flag that the elements of one type share,
 * and manages the textures of those parameters. The constructor reads the definition and then
 * fetches the default shader. Elements call CacheResources as they think; it loads once and does
 * nothing more until FlushResources clears the flag.
 */
#include "rv3/gui/RV3EntityGUIElementType.h"

#include "rv3/3d/RV3RenderHost.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/entities/RV3ConfigNode.h"

RV3EntityGUIElementType::RV3EntityGUIElementType(RV3EntityHost* app, RV3ConfigNode* definition)
    : RV3EntityGUIWindowType(app, definition) {
    if (definition) {
        ReadDefinition(*definition);
        definition->Rewind();
    }
    // Each shader manager keeps its shaders by name, so every type of one
    // program shares the one default shader it loads.
    if (RV3ShaderManager* shaders = GetShaderManager()) m_defaultShader = shaders->GetShader(kDefaultShaderName);
}

RV3EntityGUIElementType::~RV3EntityGUIElementType() {
    // Elements read this list through their type pointer, so they must be gone before the type is.
    if (RV3ShaderManager* shaders = GetShaderManager()) shaders->ReleaseTextureParams(m_shaderParams);
}

void RV3EntityGUIElementType::ReadDefinition(RV3ConfigNode& definition) {
    definition.Rewind();
    std::string shaderName;
    // An absent, unreadable or empty name leaves the type's own shader unset by this step.
    if (definition.FindChild("shader") && definition.Scan("%s", &shaderName) && !shaderName.empty())
        if (RV3ShaderManager* shaders = GetShaderManager()) m_shader = shaders->GetShader(shaderName);
    definition.Rewind();
    LoadShaderParams(definition, m_shaderParams);
    definition.Rewind();
    if (definition.FindChild("tintdisabled")) definition.Scan("%b", &m_tintDisabled);
}

std::unique_ptr<RV3EntityBase> RV3EntityGUIElementType::CreateInstance() {
    return std::make_unique<RV3EntityGUIElement>(this);
}

int RV3EntityGUIElementType::CacheResources(bool flushFirst) {
    // Flushing clears the flag, so the same call goes on to load the textures again.
    if (flushFirst) FlushResources();
    if (!m_resourcesCached)
        if (RV3ShaderManager* shaders = GetShaderManager()) shaders->CacheTextureParams(m_shaderParams);
    m_resourcesCached = true;
    return 1;
}

int RV3EntityGUIElementType::FlushResources() {
    if (RV3ShaderManager* shaders = GetShaderManager()) shaders->ReleaseTextureParams(m_shaderParams);
    m_resourcesCached = false;
    return 1;
}

bool RV3EntityGUIElementType::IsA(uint32_t classId) const {
    return classId == kRV3ClassGUIE || RV3EntityGUIWindowType::IsA(classId);
}

RV3ShaderManager* RV3EntityGUIElementType::GetShaderManager() const {
    // Looked up on each call and possibly null, so every caller checks the result before using it.
    RV3RenderHost* render = RenderHostOf(m_app);
    return render ? render->GetShaderManager() : nullptr;
}
