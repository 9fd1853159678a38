/*
 * Loads the strategy map from its configuration file, owns the textures and layers that come with
 * it, and runs those layers each frame. Load parses the file before touching the current map, then
 * calls CreateResources to drop the old contents and set defaults, and only then lets the root
 * attributes and layers fill in the new ones. Textures are held by reference count and given back
 * in ReleaseResources, while shaders and the control mesh type are borrowed from their managers. A
 * resource that cannot be had becomes a null pointer, so code that uses one has to test for it.
 */
#include "game/strategymap/KVVectorMap.h"

#include <algorithm>

#include "game/strategymap/KVLineLayer.h"
#include "game/strategymap/KVObjectLayer.h"
#include "game/strategymap/KVSpriteLayer.h"
#include "game/strategymap/KVTextLayer.h"
#include "platform/gfx9/Gfx9.h"
#include "rv3/3d/mesh/RV3EntityObjectMeshType.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/files/RV3File.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/resources/RV3DynamicTextureResource.h"
#include "rv3/resources/RV3DynamicVBResource.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/resources/RV3TextureResource.h"
#include "rv3/types/RV3ValueKind.h"

namespace {

constexpr const char* kRootName = "kestrion:vectormap";
constexpr const char* kLayerName = "kestrion:maplayer";
constexpr const char* kSpriteSheetFile = "resources\\images\\map\\mapsprites.tga";
constexpr const char* kControlMeshType = "MapMeshLayers";

// The shader file of each role, in KVVectorMap::ShaderRole order.
constexpr const char* kShaderFiles[KVVectorMap::kShaderRoleCount] = {
    "maptext.shd", "mapspritesmonofog.shd", "mapobjectsclr.shd", "mapspritesmonofog.shd",
    "mapspritesclr.shd", "maptext.shd", "mapcontrolmesh.shd",
};

struct LayerClass {
    const char* type;
    std::unique_ptr<KVMapLayer> (*make)(KVVectorMap& map, RV3ConfigNode& node);
};

// Gives the layer constructors one common signature, so the table below can hold plain function
// pointers; a new layer class needs a constructor taking the map and its node.
template <class Layer>
std::unique_ptr<KVMapLayer> MakeLayer(KVVectorMap& map, RV3ConfigNode& node) {
    return std::make_unique<Layer>(map, node);
}

constexpr LayerClass kLayerClasses[] = {
    {"lines", &MakeLayer<KVLineLayer>},
    {"sprite", &MakeLayer<KVSpriteLayer>},
    {"text", &MakeLayer<KVTextLayer>},
    {"objects", &MakeLayer<KVObjectLayer>},
};

// The attribute is read into a copy, and value changes only when the read succeeds. A file without
// kestrion:detailscale therefore keeps the 25 that CreateResources set.
void ReadMapFloat(const RV3ConfigNode& node, const char* name, float& value) {
    float read = value;
    if (node.GetAttributeAsData(name, &read, RV3ValueFloat)) value = read;
}

}  // namespace

// Both staging arrays get their full 50000 vertices here and are not grown later, so code that
// fills them must stop at kStagingVertices.
KVVectorMap::KVVectorMap(RV3App* app)
    : m_app(app), m_layerStaging(kStagingVertices), m_objectStaging(kStagingVertices) {}

// ReleaseResources leaves the control buffer alone, so it survives a reload and its reference is
// dropped only here.
KVVectorMap::~KVVectorMap() {
    ReleaseResources();
    if (m_controlBuffer) m_controlBuffer->DecRef();
}

void KVVectorMap::Load(const std::string& path) {
    RV3FileManager* files = m_app ? m_app->GetFileManager() : nullptr;
    if (!files) RV3_THROW(RV3Exception, "Could not load SVN file '" + path + "'.", "KVVectorMap");
    std::unique_ptr<RV3File> file = files->Open(RV3FileReference(path), RV3_FILE_READ);
    RV3ConfigNode root(m_app, std::string(), 0);
    bool parsed = false;
    // An exception from the parser counts as a failed parse, so the caller sees the same error for
    // both. The old map is still whole at that point, because nothing of it has been changed yet.
    try {
        parsed = file && root.ParseStream(file.get(), kRootName, 0, path) == 1;
    } catch (const RV3Exception&) {
        parsed = false;
    }
    file.reset();
    if (!parsed) RV3_THROW(RV3Exception, "Could not load SVN file '" + path + "'.", "KVVectorMap");

    m_filePath = path;
    // Must come before the two reads: it clears the layers and resets the sizes, which would wipe
    // out anything already read.
    CreateResources();
    ReadRootAttributes(root);
    ReadLayers(root);
}

void KVVectorMap::ReadRootAttributes(RV3ConfigNode& root) {
    ReadMapFloat(root, "kestrion:backgroundsizex", m_backgroundSize[0]);
    ReadMapFloat(root, "kestrion:backgroundsizey", m_backgroundSize[1]);
    ReadMapFloat(root, "kestrion:backgroundoffsetx", m_backgroundOffset[0]);
    ReadMapFloat(root, "kestrion:backgroundoffsety", m_backgroundOffset[1]);
    ReadMapFloat(root, "kestrion:detailscale", m_detailScale);
    ReadMapFloat(root, "kestrion:tablescale", m_tableScale);
    ReadMapFloat(root, "kestrion:bordersize", m_borderSize);
    const struct {
        const char*          name;
        RV3TextureResource** texture;
    } textures[] = {
        {"kestrion:backgroundtexture", &m_backgroundTexture},
        {"kestrion:detailtexture", &m_detailTexture},
        {"kestrion:tabletexture", &m_tableTexture},
    };
    for (const auto& [name, texture] : textures) {
        const std::string file = root.GetAttribute(name);
        if (file.empty()) continue;
        ReleaseTexture(*texture);
        *texture = TakeTexture(file);
    }
}

void KVVectorMap::ReadLayers(RV3ConfigNode& root) {
    root.Rewind();
    while (root.FindChild(kLayerName)) {
        RV3ConfigNode& element = *root.CurrentChild();
        const std::string type = element.GetAttribute("kestrion:layertype");
        for (const LayerClass& layerClass : kLayerClasses)
            if (type == layerClass.type) {
                // File order becomes the order in which Think updates and RenderMap draws the
                // layers.
                m_layers.push_back(layerClass.make(*this, element));
                break;
            }
    }
}

void KVVectorMap::CreateResources() {
    ReleaseResources();
    if (RV3ResourceManager* resources = RV3ResourceManager::Instance()) {
        try {
            m_fogTexture = resources->CreateDynamicTexture(kFogTextureSize, kFogTextureSize, gfx9::D3DFMT_A8R8G8B8,
                                                           1, std::string());
        } catch (const RV3Exception&) {
            m_fogTexture = nullptr;  // no fog texture: the fog draws nothing
        }
    }
    m_spriteSheet = TakeTexture(kSpriteSheetFile);
    m_backgroundSize = {1300.0f, 1300.0f};
    m_detailScale = 25.0f;
    m_tableScale = 400.0f;
    m_borderSize = 0.0f;
    LoadShaders();
    m_controlMesh = nullptr;
    // The mesh type must pass both the C++ cast and the class id test; otherwise the pointer stays
    // null and UpdateControlMesh does nothing.
    if (auto* entities = m_app ? dynamic_cast<RV3EntityManager*>(m_app->GetEntityManager()) : nullptr)
        if (auto* type = dynamic_cast<RV3EntityObjectMeshType*>(entities->FindTypeByTypeName(kControlMeshType));
            type && type->IsA(kRV3ClassOBJM))
            m_controlMesh = type;
}

void KVVectorMap::LoadShaders() {
    // Cleared first so that a role whose shader fails to load now does not keep a pointer from an
    // earlier load.
    m_shaders.fill(nullptr);
    RV3ShaderManager* shaders = m_app ? m_app->GetShaderManager() : nullptr;
    if (!shaders) return;
    for (int32_t role = 0; role < kShaderRoleCount; ++role) {
        try {
            RV3Shader* shader = shaders->GetShader(kShaderFiles[role]);
            if (shader && shader->SelectMethod() == 1) m_shaders[role] = shader;
        } catch (const RV3Exception&) {
            // A shader that is missing or fits no method leaves its pieces undrawn.
        }
    }
}

void KVVectorMap::ReleaseResources() {
    // Layers are made with a reference to this map, so they go before the textures they can reach
    // through it.
    m_layers.clear();
    ReleaseTexture(m_backgroundTexture);
    ReleaseTexture(m_detailTexture);
    ReleaseTexture(m_tableTexture);
    ReleaseTexture(m_spriteSheet);
    if (m_fogTexture) m_fogTexture->DecRef();
    m_fogTexture = nullptr;
}

// Nulls the caller's pointer as well as dropping the reference, so a second release, such as the
// destructor's after an earlier one, does not drop it twice.
void KVVectorMap::ReleaseTexture(RV3TextureResource*& texture) {
    if (texture) texture->DecRef();
    texture = nullptr;
}

RV3TextureResource* KVVectorMap::TakeTexture(const std::string& name) {
    RV3ResourceManager* resources = RV3ResourceManager::Instance();
    if (!resources) return nullptr;
    try {
        return resources->GetTexture(name, 0);
    } catch (const RV3Exception&) {
        return nullptr;
    }
}

bool KVVectorMap::ReleaseLayerBuffers() {
    for (const auto& layer : m_layers) layer->ReleaseBuffers();
    return true;
}

void KVVectorMap::Think(float frameTime) {
    RV3ProfileScope profile("KVVectorMap::Think", __LINE__);
    // A captured or rebelling city gives its land the new holder's colours on the next frame.
    if (ControlColoursChanged()) UpdateControlMesh();
    // Reset before the layers update, so that costs added through AddLabelBudget count for this
    // frame alone.
    m_labelBudget = 0.0f;
    for (const auto& layer : m_layers) layer->Update(frameTime);
}

void KVVectorMap::RenderMap() {
    RV3ProfileScope profile("KVVectorMap::RenderMap", __LINE__);
    const float distance = GetViewDistance();
    for (const auto& layer : m_layers)
        if (layer->IsDrawnAt(distance)) layer->Render();
}

float KVVectorMap::GetViewDistance() const { return m_view ? m_view->GetViewDistance() : 0.0f; }

float KVVectorMap::GetStrategyMapBlend() const { return m_view ? m_view->GetStrategyMapBlend() : 0.0f; }

// Strict comparisons mean that touching edges do not count: with a view of 0 to 100, a rectangle
// starting at left 100 fails because 100 > 100 is false.
bool KVVectorMap::OverlapsView(float left, float top, float right, float bottom) const {
    return m_viewRect[0] < right && m_viewRect[2] > left && m_viewRect[1] < bottom && m_viewRect[3] > top;
}

float KVVectorMap::GetBackgroundExtent() const { return std::max(m_backgroundSize[0], m_backgroundSize[1]); }

std::array<float, 4> KVVectorMap::GetBackgroundOffsetParam() const {
    return {m_backgroundOffset[0], m_backgroundOffset[1], 1.0f / m_backgroundSize[0], 1.0f / m_backgroundSize[1]};
}
