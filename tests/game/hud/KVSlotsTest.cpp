// The command and portrait slots over a game scene: what a command button's
// click or key does, and the special command a portrait offers between the
// one selected brigade and the brigade under the cursor, both inside the
// object the panel shows, and what carrying it out does.

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "../brigades/RecordBrigade.h"
#include "../gamescene/GameSceneTestSupport.h"
#include "ScopedLanguageTables.h"
#include "EntityMarkup.h"
#include "game/KVLanguageModule.h"
#include "game/app/KVEntityClasses.h"
#include "game/commands/KVEntityCommand.h"
#include "game/hud/KVCaptionManager.h"
#include "game/hud/KVCommandSlot.h"
#include "game/hud/KVPortraitSlot.h"
#include "base/RV3UTF8.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/gui/RV3EntityGUIButton.h"
#include "rv3/input/RV3InputCallbackSpec.h"
#include "rv3/types/RV3MacroString.h"

namespace {

using gamescenetest::GameSceneFixture;
using kvbrigadetest::RecordBrigade;
using kvbrigadetest::RecordType;
using Subclass = KVBrigadeType::Subclass;
using Captive = KVBrigade::BrigadeCaptiveState;

// Keeps the error captions shown.
struct RecordingCaptions : KVCaptionManager {
    // Reduces the caption's markup to a string so that tests can count captions and search their
    // words. The base class is not called, so the override does nothing but record.
    void AddCaption(const RV3XMLTree& text) override { captions.push_back(gamescenetest::Text(text)); }
    std::vector<std::string> captions;
};

// A scene that keeps the commands it is asked to issue.
struct IssuingScene : KVEntityGameScene {
    explicit IssuingScene(KVGame* game) : KVEntityGameScene(nullptr, game) {}
    // Returns 1 without carrying the command out, so a test sees just that the issue was asked
    // for. The pointers kept are borrowed: the command still belongs to the slot that holds it,
    // and the record must not be read through after that slot is gone.
    int IssueCommand(KVEntityCommand* command) override {
        issued.push_back(command);
        return 1;
    }
    std::vector<KVEntityCommand*> issued;
};

// A brigade whose answer to another entering it the test sets, and which
// keeps what it takes in.
struct SlotBrigade : RecordBrigade {
    // KVWorldObject is a virtual base, so this class, as the most derived one, has to construct it
    // itself; an initializer for it inside RecordBrigade would be ignored here.
    SlotBrigade(RV3App* app, KVBrigadeType* type) : KVWorldObject(app), RecordBrigade(app, type) {}
    // Gives the same answer whatever objects are listed, so a test steers the offer through
    // enterCode alone: 0 lets the boarding happen, while other values are error codes.
    int32_t CanBeEnteredBy(const std::list<KVCmdObject::Ref>&) override { return enterCode; }
    // Notes the ID and moves nothing: the object taken in keeps its container. Checks on boarding
    // therefore read `taken`, not the containment of the brigades.
    void AddContained(const KVCmdObject::Ref& object) override { taken.push_back(object->GetID()); }
    int32_t               enterCode = KVCmdObject::kCmdErrNotSupported;
    std::vector<uint32_t> taken;
};

class SlotsTest : public GameSceneFixture {
protected:
    SlotsTest() : GameSceneFixture(SessionOf({"player", "other"}, 0)) {
        // The string tables are loaded before the command types are read below.
        static const RV3LanguageModule* const modules[] = {&KVLanguageModule()};
        LoadStringTables(KESTRION_BUILD_DATA_DIR, "English");
        LoadStringTables(KESTRION_BUILD_DATA_DIR, "English", modules);
        // The scene under test issues into a record; the fixture's own goes.
        scene = nullptr;
        issuing = std::make_unique<IssuingScene>(game);
        auto owned = std::make_unique<RecordingCaptions>();
        // The raw pointer is taken before ownership moves into the scene. It stays usable for as
        // long as `issuing` keeps this caption manager.
        captions = owned.get();
        issuing->SetCaptionManager(std::move(owned));
        game->DefineSchedulerBins();
        game->SetGameScene(issuing.get());
        // The special command is static state shared by the portraits and outlives a single test.
        // It is cleared here and again in the destructor so that an offer, with its references,
        // cannot carry over into the next test.
        KVPortraitSlot::GetSpecialCommand() = {};
        auto& entities = dynamic_cast<RV3EntityManager&>(*session.GetEntityManager());
        RegisterGameEntityClasses(entities);
        // Builds one command entity for each name the tests expect to be offered. The entity
        // classes are registered first, since the markup refers to the class "command". An empty
        // result from the loader means no error.
        std::string commands;
        for (const char* name : {"boardship", "attachleader", "slavemerge"})
            commands += std::string("<entity><class>command</class><type>") + name +
                        "</type><article>Abdera</article></entity>";
        EXPECT_EQ("", testsupport::LoadEntityMarkup(entities, commands, &session));
    }
    // Gives null when the manager finds nothing or finds an entity of another type, because a
    // pointer dynamic_cast passes null on and turns a mismatch into null.
    KVEntityCommandType* CommandType(const char* name) {
        auto& entities = dynamic_cast<RV3EntityManager&>(*session.GetEntityManager());
        return dynamic_cast<KVEntityCommandType*>(entities.FindEntityType("command", name, KVEntityCommand::kClassId));
    }
    // The order matters: the shared offer and the selection let go of their brigades first, then
    // the game forgets the scene before the scene is destroyed, and the brigades go last. The
    // members, `types` among them, die only after this body, so the types are still alive when the
    // list is cleared. Members of a derived fixture, such as `panel`, are already gone by now.
    ~SlotsTest() override {
        KVPortraitSlot::GetSpecialCommand() = {};
        game->GetSelection().Reset();
        game->SetGameScene(nullptr);
        issuing.reset();
        // The brigades the game's list owns are made of this fixture's types.
        game->GetBrigades().Clear();
    }

    // The scene takes ownership of the button, and the reference returned stays good while the
    // scene keeps it as a child. Buttons added this way share one rectangle, so a test tells them
    // apart by visibility, not by position.
    RV3EntityGUIButton& AddButton() {
        auto owned = std::make_unique<RV3EntityGUIButton>(nullptr);
        RV3EntityGUIButton& button = *owned;
        issuing->AddChild(std::move(owned), "button", 0.0f);
        button.SetRect(0.0f, 0.0f, 10.0f, 10.0f);  // under the cursor wherever it is
        return button;
    }
    // Makes a "boardship" command with its error already set: 0 is one that may be issued,
    // anything else one to be refused. The caller owns it.
    std::unique_ptr<KVEntityCommand> Command(int32_t error) {
        auto command = std::make_unique<KVEntityCommand>(CommandType("boardship"));
        command->SetErrorCode(error);
        return command;
    }

    ScopedLanguageTables                                       tables;
    // A list, because adding to it leaves earlier elements where they are. Brigades keep pointers
    // to their types while Make adds more, and a vector could move the types away when it grows.
    std::list<RecordType>                                      types;
    std::unique_ptr<IssuingScene>                              issuing;
    // Not owned; it points at the manager handed to the scene in the constructor.
    RecordingCaptions*                                         captions = nullptr;
};

// Two gates are tried in turn on the same slot: visibility first, then the command's error. The
// direct calls to OnClick test the slot itself, and the one call to Click proves that AttachButton
// connected the two.
TEST_F(SlotsTest, ACommandButtonIssuesOnlyWhileVisibleAndAnErrorBecomesACaptionInstead) {
    KVCommandSlot slot(issuing.get());
    RV3EntityGUIButton& button = AddButton();
    slot.command = Command(0);
    slot.AttachButton(&button);

    button.SetVisible(false);
    slot.OnClick();
    EXPECT_TRUE(issuing->issued.empty()) << "a hidden button does nothing";
    EXPECT_TRUE(sound.sounds.empty());

    button.SetVisible(true);
    button.Click();
    ASSERT_EQ(1u, issuing->issued.size()) << "the button's click is the slot's";
    EXPECT_EQ(slot.command.get(), issuing->issued[0]);
    // Sound 0 goes with an issued command and sound 15 with a refused one. The record adds up over
    // the test, which is why the later check expects both in order.
    EXPECT_EQ((std::vector<int32_t>{0}), sound.sounds);
    EXPECT_TRUE(captions->captions.empty());

    // The same command is now given error 10. The issue count has to stay at 1 from the click
    // before, while one caption and one more sound appear.
    slot.command->SetErrorCode(10);
    slot.OnClick();
    EXPECT_EQ(1u, issuing->issued.size()) << "a command with an error is never issued";
    EXPECT_EQ((std::vector<int32_t>{0, 15}), sound.sounds);
    EXPECT_EQ(1u, captions->captions.size());
}

TEST_F(SlotsTest, TheSlotsKeyActsOnReleaseAloneWithoutAskingWhereTheMouseIs) {
    KVCommandSlot slot(issuing.get());
    RV3EntityGUIButton& button = AddButton();
    slot.command = Command(0);
    slot.AttachButton(&button);
    slot.BindHotkey(L"CommandMiddle");
    const RV3InputCallbackSpec& spec = slot.hotkey.Spec();
    EXPECT_EQ(L"CommandMiddle", slot.hotkey.Name());
    EXPECT_EQ(issuing.get(), spec.owner);
    EXPECT_FALSE(spec.pressHandler);
    EXPECT_FALSE(spec.acceptHandler) << "no mouse test";
    ASSERT_TRUE(spec.releaseHandler);
    // The release handler is called by hand with a default binding and a copy of the spec, so no
    // real key press has to pass through the input manager. Visibility is the gate that is left,
    // as there is no accept handler to turn the key down.
    RV3InputCallbackSpec copy = spec;
    button.SetVisible(false);
    spec.releaseHandler(RV3InputCallbackBinding(), copy);
    EXPECT_TRUE(issuing->issued.empty()) << "the key of a hidden button does nothing either";
    button.SetVisible(true);
    spec.releaseHandler(RV3InputCallbackBinding(), copy);
    EXPECT_EQ(1u, issuing->issued.size());
}

// Two brigades in the panel's object (ID 40): the selected one and the one
// of the portrait under the cursor.
class SpecialCommandTest : public SlotsTest {
protected:
    // `panel` and `portrait` are set by their member initializers before this body runs, so the
    // portrait already exists when its callbacks are bound. The object's ID 40 has to agree in
    // three places: the fake world, panelObjectId and the container that Make gives each brigade.
    SpecialCommandTest() {
        panel = std::make_unique<kvtest::FakeWorld>(*game, std::initializer_list<uint32_t>{40});
        issuing->panelObjectId = 40;
        portrait.BindCallbacks(&AddButton());
    }

    // Creates a brigade that meets the common conditions for an offer: it has units and lies in
    // the panel's object. Each call adds its own type, so the carrier flag of one brigade does not
    // affect another. Tests then break one condition at a time.
    SlotBrigade& Make(Subclass subclass, bool carrier = false) {
        RecordType& type = types.emplace_back(subclass, 5.0f);
        type.SetFlag("carrytroops", carrier);
        auto* brigade = new SlotBrigade(&session, type.get());  // the game's brigade list owns it
        // The ID has to be there before Hover or Select is called, because both look the brigade
        // up in the game by its ID.
        brigade->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
        brigade->SetUnitCount(10);
        brigade->SetContainerRef(panel->Ref(40));
        brigade->SetFogFlags(false, true);
        return *brigade;
    }
    // Changes which object the first portrait shows; no cursor is moved. That is enough because
    // the portrait's button lies under the cursor for as long as it is visible.
    void Hover(SlotBrigade& hovered) { issuing->portraitSlots[0].object = game->FindCmdObject(hovered.GetID()); }
    // Replaces the selection with just these brigades, so calling it again with one brigade undoes
    // an earlier selection of two.
    void Select(std::initializer_list<SlotBrigade*> brigades) {
        std::list<KVCmdObject::Ref> refs;
        for (SlotBrigade* brigade : brigades) refs.push_back(game->FindCmdObject(brigade->GetID()));
        game->GetSelection().SetSelection(refs, false, false);
    }
    // The special command offered: its name, or "" for none.
    std::string Offered() {
        // The offer is a stored result, not a live one. It has to be worked out again after a
        // change to a brigade, the selection or the hovered portrait, and some tests call this for
        // that effect and ignore the name.
        portrait.UpdateSpecialCommand();
        const KVEntityCommandType* type = KVPortraitSlot::GetSpecialCommand().type;
        return type ? type->GetTypeName() : "";
    }

    std::unique_ptr<kvtest::FakeWorld> panel;
    KVPortraitSlot&                    portrait = *PortraitOf();
    // Creates the scene's single portrait on the first call and returns the same one afterwards.
    // The first call comes from the initializer of `portrait`, which is fine because the base
    // fixture has built `issuing` by then.
    KVPortraitSlot* PortraitOf() {
        if (issuing->GetPortraitSlots().empty()) {
            std::vector<std::unique_ptr<KVPortraitSlot>> slots;
            slots.push_back(std::make_unique<KVPortraitSlot>());
            issuing->SetPortraitSlots(std::move(slots));
        }
        return issuing->GetPortraitSlots().front().get();
    }
};

TEST_F(SpecialCommandTest, APortraitsKeysAreBoundToItsButtonAndUnbindingKeepsTheJump) {
    EXPECT_EQ(L"QuickSelectJump", portrait.quickSelectJump.Name());
    EXPECT_FALSE(portrait.quickSelectJump.Spec().acceptHandler) << "the jump asks nothing of the mouse";
    for (const RV3InputCallbackHandle* handle : {&portrait.issueOrder, &portrait.selectionToggle}) {
        EXPECT_EQ(portrait.button, handle->Spec().owner);
        EXPECT_TRUE(handle->Spec().acceptHandler) << "only over the portrait";
        EXPECT_TRUE(handle->Spec().releaseHandler);
        EXPECT_FALSE(handle->Spec().pressHandler);
    }
    // Binding to no button releases the two keys that need the mouse over the portrait. The jump
    // key does not depend on the button and keeps its manager.
    portrait.BindCallbacks(nullptr);
    EXPECT_EQ(nullptr, portrait.issueOrder.Manager());
    EXPECT_EQ(nullptr, portrait.selectionToggle.Manager());
    EXPECT_NE(nullptr, portrait.quickSelectJump.Manager());

    // A portrait whose object has died ignores its keys and clicks.
    SlotBrigade& shown = Make(Subclass::None);
    Hover(shown);
    // The valid reference is set aside while an empty one plays the dead object. Putting it back
    // shows that the same click works again, so the silence before was due to the reference and
    // not to the setup.
    KVCmdObject::Ref kept = issuing->portraitSlots[0].object;
    issuing->portraitSlots[0].object = KVCmdObject::Ref();
    portrait.OnQuickSelectJump();
    portrait.OnClick();
    portrait.OnSelectionToggle();
    EXPECT_TRUE(sound.sounds.empty());
    EXPECT_TRUE(game->GetSelection().GetEntries().empty());
    issuing->portraitSlots[0].object = kept;
    portrait.OnClick();
    EXPECT_EQ((std::vector<int32_t>{11}), sound.sounds);
    ASSERT_EQ(1u, game->GetSelection().GetEntries().size());
}

TEST_F(SpecialCommandTest, ThePortraitOffersTheFirstCommandThatApplies) {
    // selectedEnter is the selected brigade's answer to taking in the hovered one, and
    // hoveredEnter the reverse. An answer of 0 offers boarding and 7 moves on to the next test,
    // while 12 still offers boarding but stores 12 as its code. In the fourth row a carrying
    // general answers 7, so boarding is passed over and "attachleader" is offered with code 0.
    struct Case {
        const char* what;
        Subclass    selected, hovered;
        bool        selectedCarries, hoveredCarries;
        int32_t     selectedEnter, hoveredEnter;
        Captive     captive;
        const char* offered;
        int32_t     code;
    } const cases[] = {
        {"a carrier that may take the other in", Subclass::None, Subclass::None, true, false, 0, 7, Captive::Normal,
         "boardship", 0},
        {"the hovered brigade carries", Subclass::None, Subclass::None, false, true, 7, 0, Captive::Normal,
         "boardship", 0},
        {"a refusal other than 7 is offered with its error", Subclass::None, Subclass::None, true, false, 12, 7,
         Captive::Normal, "boardship", 12},
        {"7 falls through to the merge tests", Subclass::General, Subclass::None, true, false, 7, 7,
         Captive::Normal, "attachleader", 0},
        {"a general and a brigade", Subclass::None, Subclass::General, false, false, 7, 7, Captive::Normal,
         "attachleader", 0},
        {"two slaves", Subclass::None, Subclass::None, false, false, 7, 7, Captive::Slave, "slavemerge", 0},
        {"two plain brigades that may merge", Subclass::None, Subclass::None, false, false, 7, 7, Captive::Normal,
         "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Brigades of earlier rows stay in the game and in object 40. Each row makes a new pair
        // and selects and hovers it, so the older ones do not count.
        SlotBrigade& s = Make(c.selected, c.selectedCarries);
        SlotBrigade& h = Make(c.hovered, c.hoveredCarries);
        s.enterCode = c.selectedEnter;
        h.enterCode = c.hoveredEnter;
        s.SetCaptive(c.captive);
        h.SetCaptive(c.captive);
        Select({&s});
        Hover(h);
        // This check has to come before the one on the code, because Offered is what refreshes the
        // shared offer for this row.
        EXPECT_EQ(c.offered, Offered());
        EXPECT_EQ(c.code, KVPortraitSlot::GetSpecialCommand().code);
    }
}

TEST_F(SpecialCommandTest, NothingIsOfferedWithTwoSelectedOutsideThePanelsObjectOrOverNoPortrait) {
    SlotBrigade& s = Make(Subclass::General);
    SlotBrigade& h = Make(Subclass::None);
    SlotBrigade& third = Make(Subclass::None);
    Hover(h);
    Select({&s});
    // Establishes that the pair does get an offer, so each empty answer below can be put down to
    // the one condition changed before it.
    ASSERT_EQ("attachleader", Offered());
    Select({&s, &third});
    EXPECT_EQ("", Offered());
    sound.sounds.clear();
    portrait.OnIssueOrder();
    EXPECT_TRUE(s.taken.empty() && h.taken.empty()) << "two selected: the key does nothing";
    EXPECT_TRUE(sound.sounds.empty());

    Select({&s});
    s.SetContainerRef(KVCmdObject::Ref());
    EXPECT_EQ("", Offered()) << "the selected brigade is not in the panel's object";
    // Puts the container right again, leaving the hidden button as the only reason for the next
    // empty answer.
    s.SetContainerRef(panel->Ref(40));
    portrait.button->SetVisible(false);
    EXPECT_EQ("", Offered()) << "no portrait under the cursor";
    EXPECT_FALSE(KVPortraitSlot::GetSpecialCommand().hovered.IsValid());
}

TEST_F(SpecialCommandTest, TheTooltipNamesTheKeyAndTheErrorLineOnlyWhenTheCommandIsRefused) {
    RV3MacroString text;
    text.SetArgument(L"%OLD%", std::wstring(L"x"));
    EXPECT_FALSE(KVPortraitSlot::FormatSpecialCommandTooltip(text, session.GetInputManager()));
    EXPECT_TRUE(text.Arguments().empty()) << "nothing offered: the arguments are cleared";

    SlotBrigade& s = Make(Subclass::None, true);
    SlotBrigade& h = Make(Subclass::None);
    Select({&s});
    Hover(h);
    s.enterCode = 0;
    ASSERT_EQ("boardship", Offered());
    EXPECT_TRUE(KVPortraitSlot::FormatSpecialCommandTooltip(text, session.GetInputManager()));
    EXPECT_EQ(3621, text.StringIndex());
    s.enterCode = 12;
    // Called to refresh the offer: the tooltip is made from the stored code, which was still 0.
    // With 12 stored, the text index changes from 3621 to 3623.
    Offered();
    EXPECT_TRUE(KVPortraitSlot::FormatSpecialCommandTooltip(text, session.GetInputManager()));
    EXPECT_EQ(3623, text.StringIndex());
}

// The game may word an error its own way (a scenario's message); the portrait's caption and
// tooltip take that wording as the command buttons and the wheel do: the caption the error's
// message, the tooltip its title.
TEST_F(SpecialCommandTest, ARefusedSpecialCommandWordsItsErrorAsTheGameOverridesIt) {
    SlotBrigade& ship = Make(Subclass::None, true);
    SlotBrigade& troops = Make(Subclass::None);
    Select({&ship});
    Hover(troops);
    ship.enterCode = 12;
    // Gives code 12 the wording of the named text. The tooltip then shows that text's title in
    // brackets and the caption its message, so the two strings checked below differ although they
    // come from one override.
    game->SetCommandErrorText(12, "cmderrpathnotfound");
    ASSERT_EQ("boardship", Offered());

    RV3MacroString tooltip;
    ASSERT_TRUE(KVPortraitSlot::FormatSpecialCommandTooltip(tooltip, session.GetInputManager()));
    EXPECT_NE(std::wstring::npos, tooltip.Expand().find(L"(No way there could be found)")) << RV3StandardUTF8(tooltip.Expand());

    portrait.OnIssueOrder();
    ASSERT_EQ(1u, captions->captions.size());
    EXPECT_NE(std::string::npos, captions->captions[0].find("No way could be found to that place."))
        << captions->captions[0];
    EXPECT_TRUE(ship.taken.empty());
    game->SetCommandErrorText(12, "");
}

TEST_F(SpecialCommandTest, IssuingBoardsMergesOrShowsTheError) {
    // A refused boarding: the caption, sound 15 and no boarding.
    SlotBrigade& ship = Make(Subclass::None, true);
    SlotBrigade& troops = Make(Subclass::None);
    Select({&ship});
    Hover(troops);
    ship.enterCode = 12;
    ASSERT_EQ("boardship", Offered());
    portrait.OnIssueOrder();
    EXPECT_TRUE(ship.taken.empty());
    EXPECT_EQ(1u, captions->captions.size());
    EXPECT_EQ((std::vector<int32_t>{15}), sound.sounds);

    // Allowed: the ship takes the troops in.
    sound.sounds.clear();
    ship.enterCode = 0;
    // The stored offer still carries code 12 from the refusal, so it is worked out again after
    // enterCode became 0.
    Offered();
    portrait.OnIssueOrder();
    EXPECT_EQ((std::vector<uint32_t>{troops.GetID()}), ship.taken);
    EXPECT_EQ((std::vector<int32_t>{0}), sound.sounds);

    // The hovered brigade carries: it takes the selected one in and becomes the selection.
    SlotBrigade& boat = Make(Subclass::None, true);
    SlotBrigade& walkers = Make(Subclass::None);
    Select({&walkers});
    Hover(boat);
    boat.enterCode = 0;
    ASSERT_EQ("boardship", Offered());
    portrait.OnIssueOrder();
    // The direction is reversed here: the hovered boat is the one that takes in, and the selected
    // walkers end up inside it. The selection therefore has to pass to the boat, which is compared
    // by address.
    EXPECT_EQ((std::vector<uint32_t>{walkers.GetID()}), boat.taken);
    ASSERT_EQ(1u, game->GetSelection().GetEntries().size());
    EXPECT_EQ(&boat, game->GetSelection().GetEntries().front().Get());

    // A general attaching to a brigade: the brigade takes him in and becomes the selection.
    SlotBrigade& general = Make(Subclass::General);
    SlotBrigade& host = Make(Subclass::None);
    Select({&general});
    Hover(host);
    ASSERT_EQ("attachleader", Offered());
    portrait.OnIssueOrder();
    EXPECT_EQ((std::vector<uint32_t>{general.GetID()}), host.taken);
    ASSERT_EQ(1u, game->GetSelection().GetEntries().size());
    EXPECT_EQ(&host, game->GetSelection().GetEntries().front().Get());

    // Nothing applies any more (the offer is stale): only the sound.
    sound.sounds.clear();
    host.SetUnitCount(0);
    Select({&host});
    Hover(general);
    // The offer is set by hand instead of through Offered, which would work it out afresh. The
    // host now has no units and the roles are swapped, so a merge must not happen. Only
    // general.taken is checked, because host.taken still holds the general from the step before.
    KVPortraitSlot::GetSpecialCommand().type = CommandType("attachleader");
    portrait.IssueSpecialCommand();
    EXPECT_EQ((std::vector<int32_t>{0}), sound.sounds);
    EXPECT_TRUE(general.taken.empty());
}

}  // namespace
