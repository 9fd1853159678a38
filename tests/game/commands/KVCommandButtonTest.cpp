/*
 * Checks how a command type builds its GUI button: the atlas cell chosen by the icon slot, the
 * meshes and texture given to the button, and when a new button type is made. EnsureButton builds
 * on the first call and reuses the result until ForgetButton. The types it makes are registered in
 * the application's entity manager, so the tests count and look them up there, and without an
 * application it gives no button.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/commands/KVEntityCommandType.h"
#include "rv3/3d/mesh/RV3EntitySpriteMeshType.h"
#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/app/RV3App.h"
#include "rv3/app/RV3EngineEntityClasses.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/gui/RV3EntityGUIButtonType.h"

namespace kvcommandtest {

// A definition with the icon slot a test chooses.
struct SlotCommandType : KVEntityCommandType {
    // Sets the slot straight in the field, so no markup has to be loaded. It has to be set before
    // EnsureButton, which derives the texture offset from it.
    SlotCommandType(RV3EntityHost* app, uint32_t slot) : KVEntityCommandType(app, nullptr) { m_buttonIconSlot = slot; }
};

// An application whose entity manager knows the engine's classes.
class ButtonTest : public testing::Test {
protected:
    ButtonTest() {
        auto owned = std::make_unique<RV3EntityManager>();
        owned->Init(&app);
        RegisterEngineEntityClasses(*owned);
        // The application takes ownership on the next line, so the plain pointer is kept for the
        // tests' lookups.
        entities = owned.get();
        app.AdoptEntityManager(std::move(owned));
    }
    const float* Offset(KVEntityCommandType& type) {
        // Starts as null, so a button without the parameter can be told from one whose offset is
        // zero.
        float* values = nullptr;
        EditShaderVectorParam("TexOffset", values, type.GetButton()->GetShaderParams());
        return values;
    }

    RV3App            app;
    RV3EntityManager* entities = nullptr;
};

}  // namespace kvcommandtest

using namespace kvcommandtest;

TEST_F(ButtonTest, TheIconSlotPicksItsCellOfTheEightByEightAtlas) {
    struct Case {
        uint32_t slot;
        float    x, y;
    };
    // The column is slot % 8 and the row slot / 8, each cell 0.125 wide. Slot 8 is column 0, row
    // 1, giving (0, 0.125), and slot 63 is column 7, row 7, giving (0.875, 0.875).
    for (const Case& c : {Case{0, 0.0f, 0.0f}, Case{7, 0.875f, 0.0f}, Case{8, 0.0f, 0.125f}, Case{63, 0.875f, 0.875f}}) {
        SlotCommandType type(&app, c.slot);
        ASSERT_TRUE(type.EnsureButton());
        const float* offset = Offset(type);
        ASSERT_NE(offset, nullptr);
        EXPECT_FLOAT_EQ(offset[0], c.x) << c.slot;
        EXPECT_FLOAT_EQ(offset[1], c.y) << c.slot;
        EXPECT_FLOAT_EQ(offset[2], 0.0f);
    }
}

TEST_F(ButtonTest, TheTypeIsMadeOnceUntilForgottenWithInsetMeshesAndTheDefaultTexture) {
    SlotCommandType type(&app, 3);
    ASSERT_TRUE(type.EnsureButton());
    RV3EntityGUIButtonType* first = type.GetButton();
    ASSERT_NE(first, nullptr);
    const std::string firstName = first->GetKey().typeName;
    EXPECT_EQ(firstName.rfind("Anon", 0), 0u);
    const std::size_t types = entities->Types().size();
    EXPECT_TRUE(type.EnsureButton());
    EXPECT_EQ(type.GetButton(), first);
    // An unchanged count shows that the second call registered nothing, neither a button nor a
    // mesh.
    EXPECT_EQ(entities->Types().size(), types);

    RV3ShaderTextureParam* texture =
        dynamic_cast<RV3ShaderTextureParam*>(FindShaderParam("TexClr", first->GetShaderParams()));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->fileName, "resources\\images\\gui\\buttons01.tga");
    for (int state : {0, 1, 2, 4}) {
        const RV3EntityTypeKey& key = first->GetStateMeshEntity(state);
        auto* mesh =
            dynamic_cast<RV3EntitySpriteMeshType*>(entities->FindEntityType(key.className, key.typeName, kRV3ClassUNKN));
        ASSERT_NE(mesh, nullptr) << state;
        // The inset is 1/1024 at each edge: the start is 0.0009765625 and the end 1 - 1/1024 =
        // 0.9990234375.
        EXPECT_FLOAT_EQ(mesh->GetTexCoordStart()[0], 0.0009765625f);
        EXPECT_FLOAT_EQ(mesh->GetTexCoordStart()[1], 0.0009765625f);
        EXPECT_FLOAT_EQ(mesh->GetTexCoordEnd()[0], 0.9990234375f);
        EXPECT_FLOAT_EQ(mesh->GetTexCoordEnd()[1], 0.9990234375f);
    }
    EXPECT_TRUE(first->GetStateMeshEntity(3).typeName.empty());  // pressed-lit left as it was

    type.ForgetButton();
    ASSERT_TRUE(type.EnsureButton());
    // Forgetting makes the next call build a fresh type under a new name, and the manager's count
    // grows past the earlier one.
    EXPECT_NE(type.GetButton(), first);
    EXPECT_NE(type.GetButton()->GetKey().typeName, firstName);
    EXPECT_GT(entities->Types().size(), types);
}

TEST(command_button, WithoutAnEntityManagerThereIsNoButton) {
    SlotCommandType type(nullptr, 0);
    EXPECT_FALSE(type.EnsureButton());
    EXPECT_EQ(type.GetButton(), nullptr);
}
