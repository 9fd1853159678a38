#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "RV3EntitySpriteMeshTestSupport.h"
#include "platform/gfx9/D3DXMath.h"
#include "rv3/3d/mesh/RV3EntityCompoundMesh.h"
#include "rv3/3d/mesh/RV3EntityCompoundMeshType.h"
#include "rv3/3d/mesh/RV3EntityMeshType.h"
#include "rv3/3d/mesh/RV3EntitySpriteMeshType.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3EntityTypePrototype.h"

namespace {

// What the probe parts were asked to do, in order, across all probes.
std::vector<std::string> g_events;

// A mesh type whose definition lists float property answers ("answers": id, value pairs).
class ProbeMeshType : public RV3EntityMeshType {
public:
    ProbeMeshType(RV3EntityHost* app, RV3ConfigNode* definition);
    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    std::map<int32_t, float> answers;
};

// A mesh that notes every forwarded call in g_events under its type name.
class ProbeMesh : public RV3EntityMesh {
public:
    using RV3EntityMesh::RV3EntityMesh;
    int SetIntProperty(int32_t id, int32_t value) override {
        Note("set int " + std::to_string(id) + "=" + std::to_string(value));
        return 1;
    }
    int SetFloatProperty(int32_t id, float value) override {
        Note("set float " + std::to_string(id) + "=" + std::to_string(static_cast<int>(value)));
        return 1;
    }
    int SetBoolProperty(int32_t id, bool) override {
        Note("set bool " + std::to_string(id));
        return 1;
    }
    int GetIntProperty(int32_t id, int32_t& out) override {
        Note("get int " + std::to_string(id));
        const auto found = Answers().find(id);
        if (found == Answers().end()) return 0;
        out = static_cast<int32_t>(found->second);
        return 1;
    }
    int GetFloatProperty(int32_t id, float& out) override {
        Note("get float " + std::to_string(id));
        const auto found = Answers().find(id);
        if (found == Answers().end()) return 0;
        out = found->second;
        return 1;
    }
    void Think(float frameMs) override { Note("think " + std::to_string(static_cast<int>(frameMs))); }
    int DrawWithShader(RV3Shader*, int32_t pass) override {
        Note("draw pass " + std::to_string(pass) + " at x " + std::to_string(static_cast<int>(worldMatrix._41)));
        return 0;
    }

private:
    const std::map<int32_t, float>& Answers() const { return static_cast<ProbeMeshType*>(m_type)->answers; }
    void Note(const std::string& what) const { g_events.push_back(m_type->GetTypeName() + ": " + what); }
};

ProbeMeshType::ProbeMeshType(RV3EntityHost* app, RV3ConfigNode* definition) : RV3EntityMeshType(app, definition) {
    if (definition == nullptr) return;
    definition->Rewind();
    if (!definition->FindChild("answers")) return;
    std::vector<float> pairs(static_cast<std::size_t>(definition->CurrentChild()->ValueCount()));
    definition->GetChildFloats(pairs.data(), static_cast<int32_t>(pairs.size()));
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) answers[static_cast<int32_t>(pairs[i])] = pairs[i + 1];
}

std::unique_ptr<RV3EntityBase> ProbeMeshType::CreateInstance() { return std::make_unique<ProbeMesh>(this); }

class CompoundMeshTest : public SpriteAndCompoundMeshTest {
protected:
    CompoundMeshTest() {
        g_events.clear();
        entities.RegisterClass(&RV3EntityTypePrototypeOf<ProbeMeshType>::Instance(), "probemesh");
        LoadFixture("compound_parts.xnt");
    }
    std::unique_ptr<RV3EntityCompoundMesh> Compound(const std::string& name) {
        return Make<RV3EntityCompoundMesh>("compoundmesh", name);
    }
    int32_t Instances(const std::string& className, const std::string& typeName) {
        RV3EntityBaseType* type = entities.FindEntityType(className, typeName, kRV3ClassUNKN);
        return type != nullptr ? type->GetInstanceCount() : -1;
    }
    static gfx9::D3DXMATRIX Translation(float x, float y, float z) {
        gfx9::D3DXMATRIX m;
        gfx9::D3DXMatrixIdentity(&m);
        m._41 = x;
        m._42 = y;
        m._43 = z;
        return m;
    }
    static bool SameMatrix(const gfx9::D3DXMATRIX& a, const gfx9::D3DXMATRIX& b) {
        return std::memcmp(a.m, b.m, sizeof(a.m)) == 0;
    }
};

using compoundmesh_parts = CompoundMeshTest;
using compoundmesh_forwarding = CompoundMeshTest;

TEST_F(compoundmesh_parts, PartsAreMadeInOrderPlacedByTheirOffsetsAndParented) {
    const RV3EntityCompoundMeshType* type = TypeOf<RV3EntityCompoundMeshType>("compoundmesh", "cart");
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->IsA(kRV3ClassCMPM));
    EXPECT_TRUE(type->IsA(kRV3ClassMESH));
    ASSERT_EQ(type->GetParts().size(), 3u);
    EXPECT_TRUE(type->GetParts()[2].typeKey.className.empty());

    {
        const auto cart = Compound("cart");
        ASSERT_NE(cart, nullptr);
        // The third record names no type and makes no part.
        ASSERT_EQ(cart->GetParts().size(), 2u);
        EXPECT_TRUE(SameMatrix(cart->GetParts()[0]->worldMatrix, Translation(2, 0.5f, 0)));
        EXPECT_TRUE(SameMatrix(cart->GetParts()[1]->worldMatrix, Translation(0, 0, 0)));
        EXPECT_TRUE(SameMatrix(cart->worldMatrix, Translation(0, 0, 0)));
        for (const auto& part : cart->GetParts()) EXPECT_EQ(part->parent, cart.get());
        EXPECT_EQ(cart->GetParts()[0]->GetType()->GetTypeName(), "wheel");

        // The inline part is an anonymous sprite type of its own.
        const auto* inline_ = dynamic_cast<RV3EntitySpriteMeshType*>(cart->GetParts()[1]->GetType());
        ASSERT_NE(inline_, nullptr);
        EXPECT_EQ(inline_->GetTypeName().rfind("Anon", 0), 0u) << inline_->GetTypeName();
        EXPECT_EQ(inline_->GetTextureWidth(), 64.0f);
        EXPECT_EQ(Instances("spritemesh", "wheel"), 1);
    }
    // The compound deletes its parts with itself.
    EXPECT_EQ(Instances("spritemesh", "wheel"), 0);
    EXPECT_EQ(Instances("compoundmesh", "cart"), 0);

    // A type used twice is no cycle.
    const auto train = Compound("train");
    ASSERT_EQ(train->GetParts().size(), 2u);
    EXPECT_EQ(static_cast<RV3EntityCompoundMesh&>(*train->GetParts()[1]).GetParts().size(), 2u);
    EXPECT_EQ(Instances("spritemesh", "wheel"), 2);
}

TEST_F(compoundmesh_parts, TypesThatCannotMakeEveryPartAreRefusedWithoutLeaks) {
    struct Case {
        const char* type;
        const char* message;  // a part of the message
    };
    const Case cases[] = {
        {"loop", "Compound mesh contains itself: compoundmesh|loop -> compoundmesh|loop."},
        {"ping", "Compound mesh contains itself: compoundmesh|ping -> compoundmesh|pong -> compoundmesh|ping."},
        {"pong", "Compound mesh contains itself: compoundmesh|pong -> compoundmesh|ping -> compoundmesh|pong."},
        {"boned", "Entity is not derived from given type: skeleton, bones"},
        {"lost", "Type and/or class not found: spritemesh, nowhere."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        std::string message;
        try {
            Compound(c.type);
        } catch (const RV3Exception& error) {
            message = error.what();
        }
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
    for (const char* name : {"loop", "ping", "pong", "boned", "lost"}) EXPECT_EQ(Instances("compoundmesh", name), 0);
    EXPECT_EQ(Instances("spritemesh", "wheel"), 0);
    // A refusal leaves nothing behind that would refuse the next compound.
    EXPECT_EQ(Compound("cart")->GetParts().size(), 2u);
}

TEST_F(compoundmesh_forwarding, SettersReachEveryPartAndGettersStopAtTheFirstAnswer) {
    const auto rig = Compound("rig");
    ASSERT_EQ(rig->GetParts().size(), 2u);
    EXPECT_EQ(rig->SetIntProperty(5, 9), 0);
    EXPECT_EQ(rig->SetFloatProperty(6, 3), 0);
    EXPECT_EQ(rig->SetBoolProperty(4, true), 0);  // not forwarded
    EXPECT_EQ(g_events, (std::vector<std::string>{"first: set int 5=9", "second: set int 5=9", "first: set float 6=3",
                                                  "second: set float 6=3"}));

    struct Case {
        int32_t                  id;
        int                      answer;
        float                    value;
        std::vector<std::string> asked;
    };
    const Case cases[] = {
        {7, 1, 1.5f, {"first: get float 7"}},  // the second part also knows 7 but is not asked
        {8, 1, 4.0f, {"first: get float 8", "second: get float 8"}},
        {99, 0, -1.0f, {"first: get float 99", "second: get float 99"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        g_events.clear();
        float out = -1;
        EXPECT_EQ(rig->GetFloatProperty(c.id, out), c.answer);
        EXPECT_EQ(out, c.value);
        EXPECT_EQ(g_events, c.asked);
    }
    int32_t whole = -1;
    EXPECT_EQ(rig->GetIntProperty(8, whole), 1);
    EXPECT_EQ(whole, 4);
}

TEST_F(compoundmesh_forwarding, ThinkAndDrawReachEveryPartInOrder) {
    RV3Shader& shader = LoadedShader("rig.shd", 2);
    const auto rig = Compound("rig");
    rig->Think(16);
    // Parts that draw nothing do not change the compound's answer.
    EXPECT_EQ(rig->DrawWithShader(&shader, 1), 1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"first: think 16", "second: think 16", "first: draw pass 1 at x 2",
                                                  "second: draw pass 1 at x 0"}));

    const auto empty = Compound("empty");
    EXPECT_TRUE(empty->GetParts().empty());
    EXPECT_EQ(empty->DrawWithShader(&shader, -1), 1);

    g_events.clear();
    app.SetDisplay(nullptr);
    EXPECT_EQ(rig->DrawWithShader(&shader, -1), 0);
    EXPECT_EQ(empty->DrawWithShader(&shader, -1), 0);
    app.SetDisplay(&display);
    EXPECT_TRUE(g_events.empty());
}

TEST_F(compoundmesh_forwarding, SetWorldMatrixAllReplacesEveryPartsMatrix) {
    const auto rig = Compound("rig");
    const gfx9::D3DXMATRIX moved = Translation(10, 20, 30);
    rig->SetWorldMatrix(moved.m[0]);
    EXPECT_TRUE(SameMatrix(rig->GetParts()[0]->worldMatrix, Translation(2, 0, 0)));
    EXPECT_TRUE(SameMatrix(rig->GetParts()[1]->worldMatrix, Translation(0, 0, 0)));

    const gfx9::D3DXMATRIX all = Translation(-5, 1, 0);
    rig->SetWorldMatrixAll(all.m[0]);
    EXPECT_TRUE(SameMatrix(rig->worldMatrix, all));
    // The offsets are not applied: every part shares the compound's matrix.
    for (const auto& part : rig->GetParts()) EXPECT_TRUE(SameMatrix(part->worldMatrix, all));
}

TEST_F(compoundmesh_forwarding, SpritePartsDrawWhenTheirOwnTypesAreCached) {
    RV3Shader& shader = LoadedShader("cart.shd", 1);
    const auto cart = Compound("cart");
    // Only the wheel's type is cached; the inline sprite draws nothing.
    ASSERT_EQ(TypeOf<RV3EntitySpriteMeshType>("spritemesh", "wheel")->CacheResources(false, &shader), 1);
    const uint64_t mark = Log().Mark();
    EXPECT_EQ(cart->DrawWithShader(&shader, -1), 1);
    std::size_t draws = 0;
    for (const gfx9::CallRecord& record : Log().Since(mark)) draws += record.method == "DrawPrimitive";
    EXPECT_EQ(draws, 1u) << Log().TextSince(mark);
}

}  // namespace
