// Mesh definitions (the entities of an ".xnt" file, any mesh class): each
// type is loaded, its geometry cached into the shared vertex and index
// buffers for a plain and for a morphing shader, and an entity made of it.

#include <memory>
#include <string>
#include <vector>

#include "FuzzEngine.h"
#include "FuzzTargets.h"
#include "rv3/3d/mesh/RV3EntityMeshType.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityBase.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/files/RV3Buffer.h"

namespace {

// The streams mesh types fill: one of position, normal and texture
// coordinates, and a morphing pair of positions and normals.
constexpr char kPlainShader[] = R"(<shader><method>
<vertexstream>
<vertexelement type="stringlist">position,position,float3</vertexelement>
<vertexelement type="stringlist">normal,normal,float3</vertexelement>
<vertexelement type="stringlist">texcoord,texcoord,float2</vertexelement>
</vertexstream>
<pass></pass>
</method></shader>)";
constexpr char kMorphShader[] = R"(<shader><method>
<vertexstream morphstream="true">
<vertexelement type="stringlist">position,position,float3</vertexelement>
<vertexelement type="stringlist">normal,normal,float3</vertexelement>
</vertexstream>
<vertexstream>
<vertexelement type="stringlist">texcoord,texcoord,float2</vertexelement>
</vertexstream>
<pass></pass>
</method></shader>)";

// Loads every definition of the parsed file; one that raises is left out.
std::vector<RV3EntityBaseType*> LoadTypes(RV3EntityManager& entities, RV3ConfigNode& root) {
    std::vector<RV3EntityBaseType*> types;
    for (const auto& definition : root.Children()) {
        if (definition->GetName() != "entity" && definition->GetName() != "legacy") continue;
        definition->Rewind();
        const bool anonymous = definition->FindChild("type") == 0;
        definition->Rewind();
        try {
            const RV3EntityTypeKey* key = entities.LoadEntityType(definition.get(), anonymous);
            if (!key) continue;
            if (RV3EntityBaseType* type = entities.FindEntityType(key->className, key->typeName, kRV3ClassUNKN))
                types.push_back(type);
        } catch (const RV3Exception&) {
        }
    }
    return types;
}

// The two shaders, loaded in the first session and kept, like the device they use.
RV3Shader* LoadedShaders(fuzz::Session& session) {
    static RV3Shader shaders[2];
    static const bool loaded = [&] {
        session.PutFile("resources/shaders/plain.shd", kPlainShader);
        session.PutFile("resources/shaders/morph.shd", kMorphShader);
        shaders[0].SetSource(session.App().GetShaderManager(), 1, "resources\\shaders\\plain.shd");
        shaders[1].SetSource(session.App().GetShaderManager(), 2, "resources\\shaders\\morph.shd");
        for (RV3Shader& shader : shaders)
            if (shader.SelectMethod() != 1) fuzz::Fail("the mesh target's own shaders do not load");
        return true;
    }();
    (void)loaded;
    return shaders;
}

}  // namespace

int FuzzMeshFile(const uint8_t* data, std::size_t size) {
    fuzz::Session session(true);
    RV3Shader* shaders = LoadedShaders(session);

    RV3Buffer file;
    file.WriteStringRaw(std::string(reinterpret_cast<const char*>(data), size));
    file.Seek(0, 0);
    RV3ConfigNode root(&session.App(), "entity", 0);
    try {
        if (root.ParseStream(&file, "", RV3ConfigNode::kRequireClassOrType, "fuzz.xnt") != 1) return 0;
    } catch (const RV3Exception&) {
        return 0;
    }
    for (RV3EntityBaseType* type : LoadTypes(session.Entities(), root)) {
        if (auto* mesh = dynamic_cast<RV3EntityMeshType*>(type)) {
            for (int i = 0; i < 2; ++i) {
                try {
                    mesh->CacheResources(true, &shaders[i]);
                } catch (const RV3Exception&) {
                }
            }
        }
        try {
            RV3EntityManager::CreateEntityFromType(type);
        } catch (const RV3Exception&) {
        }
    }
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzMeshFile(data, size); }
#endif
