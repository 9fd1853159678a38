/*
 * Reads one texture stage's words from a config node into device numbers, and later sets them on a
 * numbered device stage. Load runs once the stage has its pass, because the texture parameter is
 * registered in the list of the pass's manager. Apply gets the texture ready first and only then
 * sends the stage states through the same manager.
 */
#include "rv3/3d/shader/RV3ShaderTextureStage.h"

#include <string>

#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/3d/shader/RV3ShaderPass.h"
#include "rv3/3d/shader/RV3ShaderValueTables.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/resources/RV3TextureResource.h"
#include "rv3/types/RV3ValueKind.h"

// Each key is looked up after a Rewind, so the keys may come in any order. A missing key leaves
// its field at 0, while an unknown word takes the parser's default: D3DTOP_SELECTARG1 for an
// operation, D3DTA_CURRENT for an argument.
int32_t RV3ShaderTextureStage::Load(RV3ConfigNode& node) {
    RV3ShaderManager* manager = pass ? pass->Manager() : nullptr;
    std::string text;
    node.Rewind();
    // Without a manager there is no parameter list to register in, so the texture stays null and
    // the other keys are still read.
    if (manager && node.FindChild("texture") && node.Scan("%s", &text))
        texture = RegisterShaderParam(text, RV3ShaderParam::kTexture, manager->Params());
    // Pairs of key and member pointer let one loop fill the fields; operations and arguments need
    // separate loops because their words are parsed by different tables.
    const std::pair<const char*, uint32_t RV3ShaderTextureStage::*> ops[] = {
        {"colourop", &RV3ShaderTextureStage::colourOp}, {"alphaop", &RV3ShaderTextureStage::alphaOp}};
    const std::pair<const char*, uint32_t RV3ShaderTextureStage::*> args[] = {
        {"colourarg1", &RV3ShaderTextureStage::colourArg1}, {"colourarg2", &RV3ShaderTextureStage::colourArg2},
        {"colourarg3", &RV3ShaderTextureStage::colourArg3}, {"alphaarg1", &RV3ShaderTextureStage::alphaArg1},
        {"alphaarg2", &RV3ShaderTextureStage::alphaArg2},   {"alphaarg3", &RV3ShaderTextureStage::alphaArg3}};
    for (const auto& [key, field] : ops) {
        node.Rewind();
        text.clear();
        if (node.FindChild(key) && node.Scan("%s", &text)) this->*field = static_cast<uint32_t>(ParseTextureOp(text));
    }
    for (const auto& [key, field] : args) {
        node.Rewind();
        text.clear();
        if (node.FindChild(key) && node.Scan("%s", &text)) this->*field = static_cast<uint32_t>(ParseTextureArg(text));
    }
    node.Rewind();
    if (node.FindChild("coordindex")) node.CurrentChild()->GetValues(&coordIndex, RV3ValueInt, 4, 1);
    return 1;
}

int32_t RV3ShaderTextureStage::Apply(uint32_t stage) {
    RV3ShaderManager* manager = pass ? pass->Manager() : nullptr;
    if (!manager) return 0;
    // A stage without a texture parameter skips this block and still sets its states. The type
    // check is what makes the downcast valid.
    if (texture && texture->type == RV3ShaderParam::kTexture) {
        auto& param = static_cast<RV3ShaderTextureParam&>(*texture);
        // The texture is fetched by file name on first use and kept in the parameter, so later
        // calls find it there; a null result is asked for again on the next Apply.
        if (!param.texture && !param.fileName.empty())
            if (RV3ResourceManager* resources = RV3ResourceManager::Instance())
                param.texture = resources->GetTexture(param.fileName, 0);
        // This return comes before SetTexture and the stage states, so a failed stage leaves the
        // device as it was.
        if (!param.texture || param.texture->Cache() != 1) return 0;
        manager->SetTexture(stage, param.texture->GetTexture());
    }
    const std::pair<uint32_t, uint32_t> states[] = {
        {gfx9::D3DTSS_TEXCOORDINDEX, static_cast<uint32_t>(coordIndex)},
        {gfx9::D3DTSS_COLOROP, colourOp},
        {gfx9::D3DTSS_COLORARG1, colourArg1},
        {gfx9::D3DTSS_COLORARG2, colourArg2},
        {gfx9::D3DTSS_ALPHAOP, alphaOp},
        {gfx9::D3DTSS_ALPHAARG1, alphaArg1},
        {gfx9::D3DTSS_ALPHAARG2, alphaArg2}};
    for (const auto& [type, value] : states) manager->SetTextureStageState(stage, type, value);
    return 1;
}
