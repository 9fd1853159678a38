/*
 * Drives a scene's UpdateCommandGrid and UpdateCursor against one fake panel owner, the Offering
 * with ID 40. A test writes type names and error codes into that object's offers, calls
 * UpdateCommandGrid, and reads commands and buttons back from the scene's slots. The grid builds
 * these from loaded entity types, so the fixture must fill the memory files, shared buffers,
 * classes and command types before the first update. Teardown runs the other way: the scene goes
 * first, then the entity manager is cleared.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "../world/GameTextTables.h"
#include "EntityMarkup.h"
#include "GameSceneTestSupport.h"
#include "game/app/KVEntityClasses.h"
#include "rv3/app/RV3EngineEntityClasses.h"
#include "game/commands/KVCommandButtonInfo.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/hud/KVCommandSlot.h"
#include "platform/gfx9/null/NullBackend.h"
#include "rv3/app/RV3Display.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/gui/RV3EntityGUIButton.h"
#include "rv3/input/RV3CursorManager.h"
#include "rv3/3d/mesh/RV3EntitySpriteMeshType.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/resources/RV3ScreenResource.h"

namespace {

using gamescenetest::GameSceneFixture;

// An object whose command panel offers what the test sets.
struct Offering : kvworldtest::PlainObject {
    explicit Offering(uint32_t id) : KVWorldObject(nullptr), kvworldtest::PlainObject(nullptr) { SetID(id); }
    void GetCommands(KVCommandPanelButtons& buttons, int32_t page) const override {
        // Copies the whole panel, empty offers included, so an offer the test clears reaches the
        // grid as empty on its next update.
        buttons = offers;
        pages.push_back(page);
    }
    KVCommandPanelButtons        offers{};
    // Mutable because GetCommands is const yet logs the page of each call; one update leaves
    // exactly one entry.
    mutable std::vector<int32_t> pages;
};

class GameSceneGridTest : public GameSceneFixture {
protected:
    // The buttons cache their meshes on the display's device.
    GameSceneGridTest() : GameSceneFixture(SessionOf({}, -1, true)) {
        // The bytes of the BlurH shader are served under the command button shader's name.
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
        // Both registrations come before the markup below, whose entities name the class
        // "command".
        RegisterEngineEntityClasses(entities);
        RegisterGameEntityClasses(entities);
        // Defines "move" and "halt" only. Neither carries a cursor element, which the cursor test
        // needs of "move", and "fly" stays undefined for the refusal test.
        EXPECT_EQ("", testsupport::LoadEntityMarkup(entities,
                                                     "<entity><class>command</class><type>move</type><article>Abdera</article></entity>"
                                                     "<entity><class>command</class><type>halt</type><article>Abdera</article></entity>",
                                                     &session));
        Items();
        // The list holds the object from here on; after objects.Clear() the owner pointer must not
        // be used.
        owner = new Offering(40);
        const KVCmdObject::Ref ref(objects.PushBack(owner));
        game->RegisterCmdObject(ref);
        // Must equal the Offering's ID, which is how the scene's panel finds its owner.
        scene->panelObjectId = 40;
        scene->commandPage = 2;
        scene->KVEntityWorldScene::panelFlags = KVEntityWorldScene::kPanelCommands;
    }
    // The button meshes let go of their buffers while the resource manager stands.
    ~GameSceneGridTest() override {
        // A destructor's body runs before members and base classes are destroyed, so the session
        // still stands here. The scene goes before the entity manager is cleared because its
        // buttons and commands were made from that manager's types.
        scene.reset();
        dynamic_cast<RV3EntityManager&>(*session.GetEntityManager()).Clear();
    }

    kvworldtest::GameTextTables texts;  // the definitions' articles
    RV3PtrList<KVCmdObject>     objects;
    Offering*                   owner = nullptr;
};

// Four updates on the same slots: build, refresh with the same type, change of type, and loss of
// the owner.
TEST_F(GameSceneGridTest, TheGridKeepsTheCommandsOfUnchangedTypesAndRefreshesTheirState) {
    owner->offers[0].name = "move";
    owner->offers[8].name = "halt";
    owner->offers[8].errorCode = 5;
    scene->UpdateCommandGrid();
    EXPECT_EQ((std::vector<int32_t>{2}), owner->pages) << "the page the scene shows";
    // References, not copies: the later checks read these same slots after each further update.
    KVCommandSlot& first = scene->GetCommandSlot(0);
    KVCommandSlot& last = scene->GetCommandSlot(8);
    ASSERT_NE(nullptr, first.command);
    ASSERT_NE(nullptr, last.button);
    KVEntityCommand* kept = first.command.get();
    RV3EntityGUIButton* keptButton = first.button;
    EXPECT_EQ(40u, first.command->GetTargetId());
    EXPECT_TRUE(first.command->IsTargetChosen());
    EXPECT_TRUE(last.button->IsDisabled()) << "a command with an error";
    // Slots count from the bottom left in rows of three, with y growing downwards. Slot 0 lies at
    // 0.9875 - 0.05625 = 0.93125; slot 8 is two rows of 0.05625 higher, at 0.81875.
    EXPECT_FLOAT_EQ(0.81875f, last.button->GetPos().y) << "the ninth slot sits in the top row";
    // Slot 8 is in the third column, two button widths along: the offsets add up to the scene's
    // width less 0.0671875.
    EXPECT_FLOAT_EQ(scene->GetWidth() - 0.196875f + 0.0140625f + 0.003125f + 2.0f * 0.05625f, last.button->GetPos().x);
    EXPECT_FLOAT_EQ(0.9875f - 0.05625f, first.button->GetPos().y);

    owner->offers[0].errorCode = 3;
    // Resets name and error code together, so the slot has nothing to show.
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
    // Checked by type name, since comparing with the kept pointer would prove little: a new
    // command may be given a freed one's address.
    EXPECT_EQ("halt", first.command->GetCommandType()->GetTypeName());

    // Only the object goes; the scene's panelObjectId stays 40 and now finds nothing.
    objects.Clear();
    scene->UpdateCommandGrid();
    EXPECT_FALSE(first.button->IsVisible()) << "a gone owner hides the grid";
}

TEST_F(GameSceneGridTest, AnUnknownCommandTypeIsRefusedByName) {
    owner->offers[4].name = "fly";
    // Caught by hand so that the message can be compared; it has to name the type that was asked
    // for.
    try {
        scene->UpdateCommandGrid();
        ADD_FAILURE() << "nothing raised";
    } catch (const RV3Exception& e) {
        EXPECT_EQ("Unrecognized context command: fly", e.NarrowMessage());
    }
}

// Off the world the pointer takes the cursor of the grid command under it; over the world, or
// over a button whose command has no cursor of its own, it keeps the ordinary one.
TEST_F(GameSceneGridTest, TheCursorOverAGridButtonIsItsCommandsCursor) {
    constexpr uint32_t kExitCursor = 21;
    RV3CursorManager& cursors = session.GetCursorManager();
    for (const auto& [name, id] : {std::pair<std::string, uint32_t>{"Normal", 0}, {"Exit", kExitCursor}}) {
        cursors.GetCursors()[name] = RV3Cursor{};
        cursors.MapCursorName(name, id);
    }
    auto& entities = dynamic_cast<RV3EntityManager&>(*session.GetEntityManager());
    // Added to the types from the fixture; "exit" is the one command type here with a cursor.
    ASSERT_EQ("", testsupport::LoadEntityMarkup(
                      entities,
                      "<entity><class>command</class><type>exit</type><article>Abdera</article><cursor>Exit</cursor></entity>",
                      &session));
    // The cursor's clip position is read through the primary screen.
    if (!session.GetPrimaryScreen()) session.GetDisplay()->AttachDevice(gfx9::null::CreateTestDevice());
    session.GetPrimaryScreen()->SetSize(1024, 768);
    owner->offers[0].name = "exit";
    owner->offers[1].name = "move";
    scene->UpdateCommandGrid();
    // The scene stands in no window tree here, so its local points are the cursor's clip points
    // (-1 to 1 each way): "Items" is moved to bring the exit button's middle to (0.25, 0.25).
    const auto middleOf = [this](const KVCommandSlot& slot) {
        // A button's position is relative to "Items", so both offsets are added, then half the
        // button's size.
        const RV3Vector items = Items().GetPos(), at = slot.button->GetPos();
        return RV3Vector(items.x + at.x + slot.button->GetWidth() / 2.0f, items.y + at.y + slot.button->GetHeight() / 2.0f);
    };
    const RV3Vector exitMiddle = middleOf(scene->GetCommandSlot(0));
    // Shifts "Items" by the difference between 0.25 and the present middle. With a middle at x =
    // 1.0, for example, the shift is -0.75 and the button lands on 0.25.
    Items().SetPos(Items().GetPos().x + 0.25f - exitMiddle.x, Items().GetPos().y + 0.25f - exitMiddle.y);
    // Both points are taken again after the move, since exitMiddle still holds the old place.
    const RV3Vector overExit = middleOf(scene->GetCommandSlot(0));
    const RV3Vector overMove = middleOf(scene->GetCommandSlot(1));
    ASSERT_TRUE(scene->GetCommandSlot(0).ContainsPoint(overExit));
    // The cases below mean something only if the second point lies outside the exit button.
    ASSERT_FALSE(scene->GetCommandSlot(0).ContainsPoint(overMove));

    struct Case {
        const char* where;
        RV3Vector   clip;
        bool        overWorld;
        uint32_t    cursor;
    };
    const Case cases[] = {
        {"over the exit button", overExit, false, kExitCursor},
        {"over the move button, which has no cursor", overMove, false, 0},
        {"over the world at the same point", overExit, true, 0},
        {"over neither", RV3Vector(-0.5f, -0.5f), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // Starts from the cursor that is not expected, so an UpdateCursor that did nothing would
        // fail: 0 before the exit row, 21 before the others.
        cursors.SetCursor(kExitCursor == c.cursor ? 0 : kExitCursor);
        cursors.SetClipPosition(c.clip);
        scene->mouseOverWorld = c.overWorld;
        EXPECT_TRUE(scene->UpdateCursor());
        EXPECT_EQ(cursors.GetCurrentCursor(), c.cursor);
    }
}

}  // namespace
