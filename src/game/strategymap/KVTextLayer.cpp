/*
 * Shows localised names as textured planes lying on the map. The constructor makes a label with an
 * empty page for each entry; Update decides which labels show, rasterises their text through
 * Rebuild and gives them a plane through MakeMesh, within a budget counted on the map. Render
 * draws the labels that are shown and have a mesh. A fontSize that differs from m_style.pixelSize
 * calls for a Rebuild, which drops the mesh so that a new plane with the new aspect follows.
 */
#include "game/strategymap/KVTextLayer.h"

#include <algorithm>
#include <cmath>

#include "game/session/KVVectorMapSource.h"
#include "game/strategymap/KVMapLayerBuffers.h"
#include "game/strategymap/KVVectorMap.h"
#include "platform/gfx9/D3DXMath.h"
#include "rv3/3d/mesh/RV3EntityMesh.h"
#include "rv3/3d/mesh/RV3EntityMeshType.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/app/RV3App.h"
#include "rv3/app/RV3Display.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/gui/text/RV3FontManager.h"
#include "rv3/gui/text/RV3PageLayoutTexture.h"
#include "rv3/resources/RV3DynamicTextureResource.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

constexpr int32_t kSmallestFont = 32;
constexpr int32_t kLargestFont = 128;
// Half the visible height per unit of distance: at distance 100 the view spans 2 * 0.414 * 100, or
// 82.8 map units.
constexpr float kHalfFieldOfView = 0.414f;
// A label taller than this many pixels costs more than one rebuild.
constexpr float kRebuildCostHeight = 65.0f;

int32_t NextPowerOfTwo(int32_t value) {
    // Exact powers stay as they are: 32 gives 32 and 33 gives 64. Zero or less gives 1, and the
    // stop at 2^30 keeps the shift from overflowing.
    int32_t power = 1;
    while (power < value && power < (1 << 30)) power <<= 1;
    return power;
}

}  // namespace

// Defined here because the header only forward-declares the page and mesh classes, and unique_ptr
// needs the complete types to delete them.
KVTextLayer::Label::Label() = default;
KVTextLayer::Label::~Label() = default;

KVTextLayer::KVTextLayer(KVVectorMap& map, RV3ConfigNode& node) : KVMapLayer(map, node, kText) {
    std::string family;
    ReadAttribute(node, "kestrion:font", family);
    // The label loop below uses the app without a test of its own and relies on this check.
    if (!map.GetApp()) RV3_THROW(RV3FontManagerException, "Couldn't find font family: " + family, "KVTextLayer");
    m_style.family = map.GetApp()->GetFontManager().GetFontFamily(family);
    float height = 12.0f;
    ReadAttribute(node, "kestrion:height", height);
    m_height = 2.0f * height;
    ReadAttribute(node, "kestrion:bold", m_style.bold);
    ReadAttribute(node, "kestrion:italics", m_style.italic);
    ReadAttribute(node, "kestrion:underline", m_style.underline);
    ReadColour(node, "kestrion:colour", m_colour);
    // No size is chosen yet. Update sets at least 32 before any label is rebuilt, which differs
    // from a new label's fontSize of 0 and so triggers the first Rebuild.
    m_style.pixelSize = 0;

    node.Rewind();
    while (node.FindChild("kestrion:text")) {
        RV3ConfigNode& element = *node.CurrentChild();
        auto label = std::make_unique<Label>();
        element.Rewind();
        if (element.FindChild("pos")) {
            float position[2] = {0.0f, 0.0f};
            std::string text;
            element.Scan("%s", &text);
            // Read into a temporary first, so a position that cannot be read leaves the label at
            // (0, 0).
            if (kvmaplayer::ReadNumbers(text, position, 2)) {
                label->x = position[0];
                label->y = position[1];
            }
        }
        element.Rewind();
        std::string content;
        if (element.FindChild("content")) element.Scan("%s", &content);
        // A key the game's table lacks shows no text: only the font and the
        // object type are errors of the file.
        uint32_t index = 0;
        const RV3Language& strings = GetLanguage(kLanguageKV);
        if (strings.TryGetIndex(content + "::NAME", index)) label->text = LanguageEntryText(strings.GetString(index));
        label->layout = std::make_unique<RV3PageLayoutTexture>(map.GetApp(), &map.GetApp()->GetFontManager());
        RV3XMLTree markup;
        // As character data the text is taken literally, so a "<" or "&" in a name is not parsed
        // as markup.
        markup.AddChild(new RV3XMLCData(label->text));
        label->layout->SetXML(markup);
        label->layout->wrap = false;
        m_labels.push_back(std::move(label));
    }
}

KVTextLayer::~KVTextLayer() = default;

int32_t KVTextLayer::ChooseFontSize(float distance) const {
    float backBufferHeight = 0.0f;
    if (RV3App* app = m_map.GetApp(); app && app->GetDisplay())
        backBufferHeight = static_cast<float>(app->GetDisplay()->GetPresentParameters().BackBufferHeight);
    const RV3ResourceManager* resources = RV3ResourceManager::Instance();
    const float detail = resources ? resources->GetTextureDetailScale() : 1.0f;
    // Half of m_height is the configured height. With 12 at distance 200, a back buffer of 1080
    // lines and detail 1, this is 12 / 165.6 * 1080, about 78 pixels, which rounds up to 128. With
    // detail 0.5 the last factor is 0.625, giving about 48 and so 64.
    const float projected = distance > 0.0f ? (0.5f * m_height) / (2.0f * kHalfFieldOfView * distance) *
                                                  backBufferHeight * (0.75f * detail + 0.25f)
                                            : static_cast<float>(kLargestFont);
    // Capped before the conversion to an integer, because a tiny distance could give a value too
    // large for int32_t. Truncation also means that 64.9 still selects 64, not 128.
    const float truncated = std::trunc(std::min(projected, static_cast<float>(kLargestFont)));
    return std::clamp(NextPowerOfTwo(static_cast<int32_t>(std::max(truncated, 1.0f))), kSmallestFont, kLargestFont);
}

bool KVTextLayer::ReleaseBuffers() {
    for (const auto& label : m_labels) Hide(*label);
    return true;
}

void KVTextLayer::Hide(Label& label) {
    label.mesh.reset();
    label.layout->SetSize({0, 0});
    // Zero matches no size that ChooseFontSize returns, so the label is rasterised again when it
    // next shows.
    label.fontSize = 0;
    label.fade = 0.0f;
    label.shown = false;
}

void KVTextLayer::Update(float frameTime) {
    const float d = m_map.GetViewDistance();
    // The band is a quarter wider than the layer's limits: 100 and 400 keep labels from 75 to 500,
    // so small camera moves around a limit do not throw them away.
    const bool inBand = d >= 0.75f * GetMinViewDistance() && d <= 1.25f * GetMaxViewDistance();
    if (inBand) m_style.pixelSize = ChooseFontSize(d);
    for (const auto& owned : m_labels) {
        Label& label = *owned;
        const bool shown = inBand &&
                           m_map.OverlapsView(label.x, label.y - m_height, label.x + label.aspect * m_height, label.y) &&
                           !UnderUnexploredFog(label);
        if (!shown) {
            // Hide runs only if there is something to drop, not on each frame that the label is
            // out of sight.
            if (label.shown || label.fontSize != 0 || label.mesh) Hide(label);
            continue;
        }
        label.shown = true;
        label.fade = std::min(1.0f, label.fade + 0.5f * frameTime / 1000.0f);
        // The budget is tested before the work, so the last rebuild may overshoot it. A label
        // passed over here keeps its old raster and mesh, stays visible and gets its turn in a
        // later Update.
        if (m_map.GetLabelBudget() >= kLabelBudget) continue;
        if (label.fontSize != m_style.pixelSize) Rebuild(label);
        if (!label.mesh) MakeMesh(label);
    }
}

// A name tells of land the player has seen: one whose middle lies in unexplored fog is hidden
// like one out of view, and fades in again once that ground is explored.
bool KVTextLayer::UnderUnexploredFog(const Label& label) const {
    const KVVectorMapSource* source = m_map.GetSource();
    // The middle of the rectangle tested in Update: a label at (100, 50) with aspect 4 and height
    // 24 asks about (148, 38). Without a source no label counts as fogged.
    return source && source->IsMapPointUnexplored(label.x + 0.5f * label.aspect * m_height, label.y - 0.5f * m_height);
}

void KVTextLayer::Rebuild(Label& label) {
    RV3PageLayoutTexture& page = *label.layout;
    const int32_t size = m_style.pixelSize;
    page.defaultStyle = m_style;
    // Padding follows the font size, 32 on each side at size 64, so it stays in proportion when
    // the raster size changes.
    page.paddingLeft = page.paddingTop = page.paddingRight = page.paddingBottom = size / 2;
    page.Invalidate();
    const RV3PageLayoutTexture::Size measured = page.Measure(false);
    page.SetSize(measured);
    page.Render(0.0f);
    const float width = static_cast<float>(measured.width), height = static_cast<float>(measured.height);
    label.aspect = height > 0.0f ? width / height : 0.0f;
    // The share of a power-of-two width that the text fills: 300 pixels in 512 give about 0.586.
    label.extent = width > 0.0f ? width / static_cast<float>(NextPowerOfTwo(measured.width)) : 0.0f;
    label.fontSize = size;
    label.mesh.reset();  // its plane has the old aspect
    // A rebuild costs at least 1, and a page 130 pixels high costs 2.
    m_map.AddLabelBudget(std::max(1.0f, height / kRebuildCostHeight));
}

void KVTextLayer::MakeMesh(Label& label) {
    auto* entities = m_map.GetApp() ? dynamic_cast<RV3EntityManager*>(m_map.GetApp()->GetEntityManager()) : nullptr;
    // If the plane's type is missing or creation fails, the mesh stays null: Render passes over
    // the label, and a later Update tries again.
    if (!entities || !entities->FindType("objectmesh", "maptextplane", kRV3ClassMESH)) return;
    std::unique_ptr<RV3EntityBase> made;
    try {
        made = entities->CreateEntity("objectmesh", "maptextplane", kRV3ClassMESH);
    } catch (const RV3Exception&) {
        return;
    }
    auto* mesh = dynamic_cast<RV3EntityMesh*>(made.get());
    if (!mesh) return;
    // Released only after the cast has succeeded; on the early return above, made still owns the
    // entity and destroys it.
    made.release();
    label.mesh.reset(mesh);
    gfx9::D3DXMATRIX world;
    gfx9::D3DXMatrixIdentity(&world);
    // Map y runs along world x and map x along world z. With height 24, aspect 4 and the point
    // (100, 50), the scales are 24 and 96 and the translation is (26, 100), so a unit plane covers
    // x 26 to 50 and z 100 to 196, the rectangle that Update tests.
    world._11 = m_height;
    world._33 = label.aspect * m_height;
    world._41 = label.y - m_height;
    world._43 = label.x;
    label.mesh->SetWorldMatrix(&world._11);
}

void KVTextLayer::Render() {
    const float opacity = GetOpacity();
    RV3Shader* shader = m_map.GetShader(KVVectorMap::kTextShader);
    RV3ShaderManager* shaders = kvmaplayer::ShadersOf(m_map.GetApp());
    if (!(opacity > 0.0f) || !shader || !shaders) return;
    // These parameters are the same for the whole layer and are set once; those that differ by
    // label go into each mesh's own list below.
    shaders->SetTextureParam(kvmaplayer::kBackgroundTextureParam, m_map.GetBackgroundTexture());
    shaders->SetTextureParam(kvmaplayer::kFogTextureParam, m_map.GetFogTexture());
    shaders->SetTextureParam(kvmaplayer::kSpriteSheetParam, m_map.GetSpriteSheet());
    kvmaplayer::SetVector(*shaders, "BackgroundOffset", m_map.GetBackgroundOffsetParam());
    const float alpha[4] = {opacity, opacity, opacity, opacity};
    for (const auto& label : m_labels) {
        if (!label->shown || !label->mesh) continue;
        RV3DynamicTextureResource* texture = label->layout->GetTexture();
        RV3ShaderParamList& params = label->mesh->shaderParams;
        SetShaderTextureParam("TexClr", texture, params);
        // The minimum of 1, also used without a texture, keeps the division below from dividing by
        // zero.
        const float width = texture ? static_cast<float>(std::max<uint32_t>(texture->GetWidth(), 1)) : 1.0f;
        const float height = texture ? static_cast<float>(std::max<uint32_t>(texture->GetHeight(), 1)) : 1.0f;
        // Half a texel in each direction, for instance 0.5 / 512 for a texture 512 wide, as
        // Direct3D 9 needs to line texels up with pixels.
        const float offset[4] = {0.5f / width, 0.5f / height, 0.0f, 0.0f};
        SetShaderVectorParam("TextureOffset", offset, params);
        SetShaderVectorParam("Alpha", alpha, params);
        SetShaderVectorParam("LineColour", m_colour.data(), params);
        gfx9::D3DXMATRIX transposed;
        // D3DX matrices are stored by rows while HLSL expects columns by default, hence the
        // transpose.
        gfx9::D3DXMatrixTranspose(&transposed, &label->mesh->worldMatrix);
        SetShaderMatrixParam("WorldMat", &transposed._11, params);
        // The plane's type builds its vertex and index buffers for the shader on first use; an
        // entity drawn before that binds no streams and draws nothing.
        if (RV3EntityMeshType* type = label->mesh->GetMeshType()) type->CacheResources(false, shader);
        label->mesh->DrawWithShader(shader, -1);
    }
}
