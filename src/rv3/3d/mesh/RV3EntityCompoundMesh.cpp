/*
 * Builds one child mesh per part record of the compound type and forwards properties, thinking and
 * drawing to these children. The constructor can nest, because making a part may construct another
 * compound on the same thread; a per-thread stack of types under construction detects a loop. The
 * children are held in definition order, which decides who answers a property query first.
 */
#include "rv3/3d/mesh/RV3EntityCompoundMesh.h"

#include <algorithm>
#include <string>

#include "rv3/3d/mesh/RV3EntityCompoundMeshType.h"
#include "rv3/3d/RV3RenderHost.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManagerServices.h"

namespace {

// The compound types whose entities are being made on this thread, outermost
// first. A type met again would make its parts forever.
thread_local std::vector<const RV3EntityBaseType*> t_making;

// Keeps a type on the stack for as long as its parts are being made. When the constructor throws,
// nothing has been pushed and the destructor does not run, so pushes and pops stay paired.
class MakingScope {
public:
    explicit MakingScope(const RV3EntityBaseType* type) {
        const auto found = std::find(t_making.begin(), t_making.end(), type);
        if (found != t_making.end()) {
            std::string chain;
            // The text starts at the earlier occurrence, not at the outermost type: with C, A, B
            // on the stack and A met again, it reads A -> B -> A.
            for (auto at = found; at != t_making.end(); ++at) chain += KeyText(**at) + " -> ";
            chain += KeyText(*type);
            RV3_THROW(RV3Exception, "Compound mesh contains itself: " + chain + ".", "3d\\RV3EntityCompoundMesh");
        }
        t_making.push_back(type);
    }
    ~MakingScope() { t_making.pop_back(); }
    MakingScope(const MakingScope&) = delete;
    MakingScope& operator=(const MakingScope&) = delete;

private:
    static std::string KeyText(const RV3EntityBaseType& type) { return type.GetClassName() + "|" + type.GetTypeName(); }
};

}  // namespace

// Without a compound type, a host or an entity manager the mesh is left with no parts, and the
// other methods then loop over nothing.
RV3EntityCompoundMesh::RV3EntityCompoundMesh(RV3EntityBaseType* type) : RV3EntityMesh(type) {
    const auto* compound = dynamic_cast<const RV3EntityCompoundMeshType*>(type);
    RV3EntityHost* app = type != nullptr ? type->GetApp() : nullptr;
    RV3EntityManagerServices* entities = app != nullptr ? app->GetEntityManager() : nullptr;
    if (compound == nullptr || entities == nullptr) return;

    // Must live through the whole loop, since nested compounds check the stack from inside
    // CreateEntity. It also pops the type when CreateEntity throws.
    const MakingScope making(type);
    for (const RV3CompoundMeshPart& record : compound->GetParts()) {
        std::unique_ptr<RV3EntityBase> made =
            entities->CreateEntity(record.typeKey.className, record.typeKey.typeName, kRV3ClassMESH);
        auto* mesh = dynamic_cast<RV3EntityMesh*>(made.get());
        // Ownership is still with made here, so an entity that is no mesh is deleted on continue.
        // Only after a successful cast does it pass to m_parts.
        if (mesh == nullptr) continue;
        made.release();
        m_parts.emplace_back(mesh);
        // The part's offset becomes its world matrix directly; it is not combined with the
        // compound's own matrix.
        mesh->SetWorldMatrix(record.offsetMatrix.m[0]);
        mesh->parent = this;
    }
}

RV3EntityCompoundMesh::~RV3EntityCompoundMesh() = default;

int RV3EntityCompoundMesh::SetIntProperty(int32_t id, int32_t value) {
    for (const auto& part : m_parts) part->SetIntProperty(id, value);
    return 0;
}

int RV3EntityCompoundMesh::SetFloatProperty(int32_t id, float value) {
    for (const auto& part : m_parts) part->SetFloatProperty(id, value);
    return 0;
}

int RV3EntityCompoundMesh::GetIntProperty(int32_t id, int32_t& out) {
    for (const auto& part : m_parts)
        if (part->GetIntProperty(id, out) == 1) return 1;
    return 0;
}

int RV3EntityCompoundMesh::GetFloatProperty(int32_t id, float& out) {
    for (const auto& part : m_parts)
        if (part->GetFloatProperty(id, out) == 1) return 1;
    return 0;
}

void RV3EntityCompoundMesh::Think(float frameMs) {
    for (const auto& part : m_parts) part->Think(frameMs);
}

// The answer tells only whether there was a display to draw on; what the parts return is dropped.
int RV3EntityCompoundMesh::DrawWithShader(RV3Shader* shader, int32_t pass) {
    const RV3RenderHost* render = m_type != nullptr ? GetMeshType()->GetRenderHost() : nullptr;
    if (render == nullptr || !render->HasDisplay()) return 0;
    for (const auto& part : m_parts) part->DrawWithShader(shader, pass);
    return 1;
}

// Replaces the matrices the constructor set from the offsets, which afterwards remain only in the
// type's part records.
void RV3EntityCompoundMesh::SetWorldMatrixAll(const float* matrix) {
    SetWorldMatrix(matrix);
    for (const auto& part : m_parts) part->SetWorldMatrix(matrix);
}
