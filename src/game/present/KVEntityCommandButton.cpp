// The button type a command definition makes for itself: its icon cell of
// the atlas through the command button shader, and a sprite mesh per state.
#include "game/commands/KVEntityCommandType.h"
#include "rv3/3d/mesh/RV3EntitySpriteMeshType.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/entities/RV3EntityHost.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/gui/RV3EntityGUIButtonType.h"

bool KVEntityCommandType::EnsureButton() {
    if (m_button) return true;
    auto* entities = GetApp() ? dynamic_cast<RV3EntityManager*>(GetApp()->GetEntityManager()) : nullptr;
    if (!entities) return false;
    m_button = dynamic_cast<RV3EntityGUIButtonType*>(entities->DefineAnonymousType("guibutton"));
    if (!m_button) return false;
    RV3ShaderParamList& params = m_button->GetShaderParams();
    if (auto* texture = dynamic_cast<RV3ShaderTextureParam*>(
            RegisterShaderParam("TexClr", RV3ShaderParam::kTexture, params)))
        texture->fileName = m_buttonTexture;
    const float offset[4] = {static_cast<float>(m_buttonIconSlot % 8) * 0.125f,
                             static_cast<float>(m_buttonIconSlot / 8) * 0.125f, 0.0f, 0.0f};
    if (RegisterShaderParam("TexOffset", RV3ShaderParam::kVector, params))
        SetShaderVectorParam("TexOffset", offset, params);
    // Made when a panel first shows the command: without the file the button takes the interface's shader.
    if (RV3ShaderManager* shaders = m_button->GetShaderManager())
        if (RV3Shader* shader = shaders->FindShader("CommandButton.shd")) m_button->SetShader(shader);
    // Normal, lit, pressed and disabled; the pressed-lit state stays as the type has it.
    static constexpr int kStates[] = {0, 2, 1, 4};
    constexpr float kInset = 1.0f / 1024.0f;
    for (const int state : kStates) {
        auto* mesh = dynamic_cast<RV3EntitySpriteMeshType*>(entities->DefineAnonymousType("spritemesh"));
        if (!mesh) continue;
        mesh->SetVector2Property(RV3EntitySpriteMeshType::kPropertyTexCoordStart, kInset, kInset);
        mesh->SetVector2Property(RV3EntitySpriteMeshType::kPropertyTexCoordEnd, 1.0f - kInset, 1.0f - kInset);
        m_button->SetStateMeshEntity(state, mesh->GetKey());
    }
    return true;
}
