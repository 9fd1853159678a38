#include <gtest/gtest.h>

#include "../world/GameTextTables.h"
#include "EntityMarkup.h"
#include "GameSceneTestSupport.h"
#include "game/app/KVEntityClasses.h"
#include "rv3/app/RV3EngineEntityClasses.h"
#include "game/commands/KVCommandButtonInfo.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/hud/KVCommandSlot.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/gui/RV3EntityGUIButton.h"
#include "rv3/3d/mesh/RV3EntitySpriteMeshType.h"
#include "rv3/resources/RV3ResourceManager.h"

namespace {

using gamescenetest::GameSceneFixture;

// An object whose command panel offers what the test sets.
struct Offering : kvworldtest::PlainObject {
    explicit Offering(uint32_t id) : KVWorldObject(nullptr), kvworldtest::PlainObject(nullptr) { SetID(id); }
    void GetCommands(KVCommandPanelButtons& buttons, int32_t page) const override {
        buttons = offers;
        pages.push_back(page);
    }
    KVCommandPanelButtons        offers{};
    mutable std::vector<int32_t> pages;
};

class GameSceneGridTest : public GameSceneFixture {
protected:
    // The buttons cache their meshes on the display's device.
    GameSceneGridTest() : GameSceneFixture(SessionOf({}, -1, true)) {
        std::ifstream plain(std::string(KESTRION_TEST_DATA_DIR) + "/shaders/world/BlurH.shd", std::ios::binary);
        session.memoryFiles->Add(L"resources\\shaders\\CommandButton.shd",
                                 std::string(std::istreambuf_iterator<char>(plain), {}));
        // The buttons' default texture: any image will do.
        std::ifstream image(std::string(KESTRION_TEST_DATA_DIR) + "/images/dxt1_64.dds", std::ios::binary);
        session.memoryFiles->Add(L"resources\\images\\gui\\buttons01.tga",
                                 std::string(std::istreambuf_iterator<char>(image), {}));
        // The shared buffers the program makes at start-up hold the buttons' quads.
        session.GetResourceManager()->CreateSharedVB(1u << 20);
        session.GetResourceManager()->CreateSharedIB(1u << 16);
        session.GetResourceManager()->CreateSharedVBForFVF(RV3EntitySpriteMeshType::kVertexFormat, 4096);
        auto& entities = dynamic_cast<RV3EntityManager&>(*session.GetEntityManager());
        RegisterEngineEntityClasses(entities);
        RegisterGameEntityClasses(entities);
        EXPECT_EQ("", testsupport::LoadEntityMarkup(entities,
                                                     "<entity><class>command</class><type>move</type><article>Abdera</article></entity>"
                                                     "<entity><class>command</class><type>halt</type><article>Abdera</article></entity>",
                                                     &session));
        Items();
        owner = new Offering(40);
        const KVCmdObject::Ref ref(objects.PushBack(owner));
        game->RegisterCmdObject(ref);
        scene->panelObjectId = 40;
        scene->commandPage = 2;
        scene->KVEntityWorldScene::panelFlags = KVEntityWorldScene::kPanelCommands;
    }
    // The button meshes let go of their buffers while the resource manager stands.
    ~GameSceneGridTest() override {
        scene.reset();
        dynamic_cast<RV3EntityManager&>(*session.GetEntityManager()).Clear();
    }

    kvworldtest::GameTextTables texts;  // the definitions' articles
    RV3PtrList<KVCmdObject>     objects;
    Offering*                   owner = nullptr;
};

TEST_F(GameSceneGridTest, TheGridKeepsTheCommandsOfUnchangedTypesAndRefreshesTheirState) {
    owner->offers[0].name = "move";
    owner->offers[8].name = "halt";
    owner->offers[8].errorCode = 5;
    scene->UpdateCommandGrid();
    EXPECT_EQ((std::vector<int32_t>{2}), owner->pages) << "the page the scene shows";
    KVCommandSlot& first = scene->GetCommandSlot(0);
    KVCommandSlot& last = scene->GetCommandSlot(8);
    ASSERT_NE(nullptr, first.command);
    ASSERT_NE(nullptr, last.button);
    KVEntityCommand* kept = first.command.get();
    RV3EntityGUIButton* keptButton = first.button;
    EXPECT_EQ(40u, first.command->GetTargetId());
    EXPECT_TRUE(first.command->IsTargetChosen());
    EXPECT_TRUE(last.button->IsDisabled()) << "a command with an error";
    EXPECT_FLOAT_EQ(0.81875f, last.button->GetPos().y) << "the ninth slot sits in the top row";
    EXPECT_FLOAT_EQ(scene->GetWidth() - 0.196875f + 0.0140625f + 0.003125f + 2.0f * 0.05625f, last.button->GetPos().x);
    EXPECT_FLOAT_EQ(0.9875f - 0.05625f, first.button->GetPos().y);

    owner->offers[0].errorCode = 3;
    owner->offers[8] = {};
    scene->UpdateCommandGrid();
    EXPECT_EQ(kept, first.command.get()) << "same type, same command";
    EXPECT_EQ(keptButton, first.button);
    EXPECT_EQ(3, first.command->GetErrorCode());
    EXPECT_TRUE(first.button->IsDisabled());
    EXPECT_FALSE(last.button->IsVisible()) << "an empty offer hides its button";

    owner->offers[0].name = "halt";
    scene->UpdateCommandGrid();
    EXPECT_NE(nullptr, first.command);
    EXPECT_EQ("halt", first.command->GetCommandType()->GetTypeName());

    objects.Clear();
    scene->UpdateCommandGrid();
    EXPECT_FALSE(first.button->IsVisible()) << "a gone owner hides the grid";
}

TEST_F(GameSceneGridTest, AnUnknownCommandTypeIsRefusedByName) {
    owner->offers[4].name = "fly";
    try {
        scene->UpdateCommandGrid();
        ADD_FAILURE() << "nothing raised";
    } catch (const RV3Exception& e) {
        EXPECT_EQ("Unrecognized context command: fly", e.NarrowMessage());
    }
}

}  // namespace
