// The quick-select bar over a test game scene: storing and selecting groups,
// their frames, numbers, portraits and alert lights, the cyclic check and the
// members' tooltip.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <list>
#include <map>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "../gamescene/GameSceneTestSupport.h"
#include "../world/GameTextTables.h"
#include "EntityMarkup.h"
#include "game/commands/KVTooltipText.h"
#include "game/hud/KVSelectBar.h"
#include "game/session/KVGameCamera.h"
#include "game/present/KVWindowParams.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/gui/RV3EntityGUIButton.h"
#include "rv3/gui/RV3EntityGUIButtonType.h"
#include "rv3/gui/RV3EntityGUISpriteGroup.h"
#include "rv3/gui/RV3EntityGUISpriteGroupType.h"
#include "platform/gfx9/null/NullBackend.h"
#include "rv3/app/RV3Display.h"
#include "rv3/gui/RV3EntityGUIElement.h"
#include "rv3/input/RV3CursorManager.h"
#include "rv3/resources/RV3ScreenResource.h"
#include "rv3/xml/RV3Color.h"
#include "rv3/xml/RV3XMLTree.h"

namespace selectbartest {

using gamescenetest::GameSceneFixture;

// Stands in for the game's camera and notes where it is sent. The expectations inside MoveTo fail
// the running test if the bar asks for anything but a jump at a time scale of 1.
struct RecordingCamera : KVGameCamera {
    bool MoveTo(RV3EntityGUIScene*, const RV3Vector& point, bool jump, float, float, float timeScale) override {
        moves.push_back(point);
        EXPECT_TRUE(jump);
        EXPECT_EQ(1.0f, timeScale);
        return true;
    }
    float GetZoom() const override { return 50.0f; }
    float GetAngle() const override { return 0.0f; }
    void WriteRow(const wchar_t*, RV3XMLTree&) override {}
    void ReadRow(const wchar_t*, const RV3XMLChildIndex&) override {}
    std::vector<RV3Vector> moves;
};

// A brigade of the player's with the portrait, name, supplies and combat timers a test gives it.
struct Member : kvworldtest::TestBrigade {
    // KVWorldObject is a virtual base, so the most derived class has to initialise it itself.
    explicit Member(KVBrigadeType* type) : KVWorldObject(nullptr), TestBrigade(nullptr, type) {
        // Faction 1 is the player's. The bar drops members of another faction when it checks a
        // group.
        SetOwnFaction(1);
        SetFogFlags(false, true);
        // Well fed, and with the timers at 10 also out of combat, so a member raises no alert
        // unless the test changes it.
        SetSupplies(10.0f);
    }
    uint32_t GetPortraitIndex() const override { return portrait; }
    std::wstring GetDisplayName() const override { return name; }
    // Strictly less than the window counts: a timer of 0.05 is not in combat within 0.05, one of
    // 0.04 is.
    bool IsInCombat(float within) const override { return within > timers[0]; }
    // The index goes unchecked into an array of three, so it must be 0 to 2.
    float GetCombatTimer(int32_t index) const override { return timers[static_cast<size_t>(index)]; }

    uint32_t portrait = 5;
    std::wstring name = L"Hoplites";
    // In order: time since melee, since a hit by a brigade, since a hit by something else. The
    // alert test fills them in this order.
    std::array<float, 3> timers{10.0f, 10.0f, 10.0f};
};

// A city, fort or other holding of the player's: its kind, and how many days ago it was attacked.
struct Holding : kvworldtest::PlainObject {
    Holding(int kind, float attackedAgo, float supplies)
        : KVWorldObject(nullptr), kvworldtest::PlainObject(nullptr), kind(kind), attackedAgo(attackedAgo) {
        SetOwnFaction(1);
        SetFogFlags(false, true);
        SetSupplies(supplies);
    }
    // Answers to its exact kind and to no broader one.
    bool IsKindOf(int code) const override { return code == kind; }
    int32_t GetObjectType() const override { return kind; }
    bool IsInCombat(float within) const override { return within > attackedAgo; }
    int kind;
    float attackedAgo;
};

// Leaves Init to the tests and subclasses, so that a test can alter the scene before the bar looks
// for its parts.
class SelectBarTest : public GameSceneFixture {
protected:
    explicit SelectBarTest(bool buttonType = true, bool display = false)
        : GameSceneFixture(SessionOf({"neutral", "athens"}, 1, display)) {
        auto& entities = dynamic_cast<RV3EntityManager&>(*session.GetEntityManager());
        // The class must be known before the markup below is loaded, since the markup names it.
        // Without the brigadeselportrait type the class alone yields no buttons.
        entities.RegisterClass(&RV3EntityTypePrototypeOf<RV3EntityGUIButtonType>::Instance(), "guibutton");
        if (buttonType) {
            // The loader returns its error as text, so an empty string means success.
            EXPECT_EQ("", testsupport::LoadEntityMarkup(
                              entities, "<entity><class>guibutton</class><type>brigadeselportrait</type></entity>"));
        }
        iconType.AddInstance();
        auto group = std::make_unique<RV3EntityGUISpriteGroup>(&iconType);
        // Kept before ownership moves to the scene, for reading the quads later.
        icons = group.get();
        // Init finds the group by this name and raises when it is absent.
        Items().AddChild(std::move(group), "SelectIcons", 0.0f);
        auto owned = std::make_unique<RecordingCamera>();
        // The game owns the camera from the next line on; this pointer is for reading the recorded
        // moves.
        camera = owned.get();
        game->SetCameraLogic(std::move(owned));
        bar = &scene->GetSelectBar();
    }
    // The order matters. The selection and the groups hold references to objects owned by this
    // fixture, whose members are destroyed before the base's game, so those references go first.
    // The scene follows, because its icon group was made from iconType, also a member here.
    ~SelectBarTest() override {
        game->GetSelection().Reset();
        for (uint32_t i = 0; i < KVGame::kSelectGroupCount; ++i) game->GetSelectGroup(i).members.clear();
        scene.reset();
        game->SetCameraLogic(nullptr);
    }

    // A new brigade of the player's, held by the test.
    Member& AddMember(KVBrigadeType* type = nullptr) {
        auto* member = new Member(type ? type : eats.get());
        // Ids count up from 100, so members of one test do not share one.
        member->SetID(nextId++);
        Hold(member);
        return *member;
    }
    KVCmdObject& Hold(KVCmdObject* object) {
        // The list takes the object, and the map keeps the reference by address so that tests can
        // work with plain C++ references.
        refs.emplace(object, KVCmdObject::Ref(objects.PushBack(object)));
        return *object;
    }
    // Throws std::out_of_range for an object that was not put in by Hold or has been killed.
    KVCmdObject::Ref Ref(KVCmdObject& object) { return refs.at(&object); }
    // The object goes; the references to it die.
    void Kill(KVCmdObject& object) {
        // The list entry is erased through the stored reference, so the map entry must go second.
        // From here on the address serves just as a key, and the caller's own reference must not
        // be used again.
        objects.Erase(refs.at(&object));
        refs.erase(&object);
    }
    void SelectOnly(const std::vector<KVCmdObject*>& selected) {
        std::list<KVCmdObject::Ref> candidates;
        for (KVCmdObject* object : selected) candidates.push_back(Ref(*object));
        // Replaces the former selection instead of adding to it, which the frame test depends on
        // when it selects a, b, then a, then c.
        game->GetSelection().SetSelection(candidates, false, false);
    }
    KVGame::SelectGroup& Group(uint32_t index) { return game->GetSelectGroup(index); }
    // The selection frames the icon group holds, by their colour, left to right.
    std::vector<uint32_t> Frames() const {
        std::vector<uint32_t> colours;
        // A frame is told from numbers, portraits and lights by its atlas corner at 13/16 and
        // 5/16. Both fractions are exact in binary, so comparing floats with == works.
        for (const RV3SpriteQuad& quad : icons->GetQuads())
            if (quad.uv[0][0] == 0.8125f && quad.uv[0][1] == 0.3125f) colours.push_back(quad.colour[0]);
        return colours;
    }
    std::vector<float> Vector(uint32_t group, const char* name) const {
        const float* value = FindWindowVector(bar->GetButton(group), name);
        // A missing vector gives an empty list, so the comparison fails cleanly instead of reading
        // through null.
        return value ? std::vector<float>(value, value + 4) : std::vector<float>{};
    }

    kvworldtest::GameTextTables texts;
    RV3EntityGUISpriteGroupType iconType{nullptr, nullptr};
    RV3EntityGUISpriteGroup* icons = nullptr;
    RecordingCamera* camera = nullptr;
    KVSelectBar* bar = nullptr;
    // The two types are declared before the object list. Members are destroyed in reverse order,
    // so the brigades go before their types.
    std::unique_ptr<KVBrigadeType> eats = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::None, 1.0f);
    // Brigades of this type eat nothing, so empty supplies raise no alert for them.
    std::unique_ptr<KVBrigadeType> fasts =
        kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::None, 1.0f, 0, "<consumesupplies>0</consumesupplies>");
    RV3PtrList<KVCmdObject> objects;
    // Declared after the list, so the references are gone before the objects they refer to.
    std::map<KVCmdObject*, KVCmdObject::Ref> refs;
    uint32_t nextId = 100;
};

class InitialisedSelectBarTest : public SelectBarTest {
protected:
    InitialisedSelectBarTest() { bar->Init(); }
};

TEST_F(SelectBarTest, InitWithoutTheIconGroupRaises) {
    // The group stays in the scene and loses just its name, which shows that Init searches by
    // name.
    Items().FindChild("SelectIcons", kRV3ClassUNKN, false)->SetName("Other");
    EXPECT_EQ("Select icons sprite group is missing.", kvworldtest::ThrownMessage([&] { bar->Init(); }));
}

TEST_F(InitialisedSelectBarTest, TheTenButtonsTouchAlongTheTopWithTheirNumbers) {
    // Ten buttons of 0.05 make a row 0.5 wide, whose right end lies 0.1125 left of the scene's
    // centre.
    const float left = 0.5f * scene->GetWidth() - 0.1125f - 0.5f;
    for (uint32_t i = 0; i < KVSelectBar::kGroupCount; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(nullptr, bar->GetButton(i));
        EXPECT_FLOAT_EQ(left + 0.05f * static_cast<float>(i), bar->GetButton(i)->GetPos().x);
        EXPECT_EQ(0.05f, bar->GetButton(i)->GetSize().x);
        // With no members there is no portrait, and the slot has zero size.
        EXPECT_EQ((std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f}), Vector(i, "PortraitSlot"));
    }
    // Only the numbers: no group is all selected. Group 10's is the digit 0, in cell (14, 22).
    ASSERT_EQ(KVSelectBar::kGroupCount, icons->GetQuads().size());
    const RV3SpriteQuad& ten = icons->GetQuads()[9];
    // Left + 0.5 is the right end of the row, so the digit starts 0.0125 inside the tenth button.
    EXPECT_FLOAT_EQ(left + 0.5f - 0.0125f, ten.position[0][0]);
    EXPECT_FLOAT_EQ(0.0375f, ten.position[0][1]);
    // The atlas is 32 cells wide and 64 high here: column 14 starts at 14/32 = 0.4375, row 22 at
    // 22/64 = 0.34375.
    EXPECT_FLOAT_EQ(14 * 0.03125f, ten.uv[0][0]);
    EXPECT_FLOAT_EQ(22 * 0.015625f, ten.uv[0][1]);
}

TEST_F(InitialisedSelectBarTest, SelectingAnEmptyGroupStoresTheSelectionAndPlaysTwice) {
    Member& a = AddMember();
    Member& b = AddMember();
    SelectOnly({&a, &b});
    // Group 2 is empty, so Select stores the current selection in it.
    bar->Select(2, false, false);
    ASSERT_EQ(2u, Group(2).members.size());
    EXPECT_EQ(&a, Group(2).members.front().Get());
    EXPECT_EQ(2u, game->GetSelection().GetEntries().size()) << "the selection stays";
    // Two sounds here against one for the second Select below: storing adds its own.
    EXPECT_EQ((std::vector<int32_t>{0, 0}), sound.sounds);
    EXPECT_TRUE(Group(2).allSelected);
    EXPECT_EQ((std::vector<uint32_t>{ColourToARGB(1.0f, 1.0f, 1.0f, 1.0f)}), Frames());

    // Selecting the stored group again selects it and plays once; the jump goes to its first live member.
    game->GetSelection().ClearSelection();
    sound.sounds.clear();
    // Gives the first member a place of its own, so the recorded point shows which member the
    // camera went to.
    a.at = RV3Vector(3.0f, 4.0f);
    // The last argument asks for the jump. The earlier call passed false, so exactly one move is
    // recorded.
    bar->Select(2, false, true);
    EXPECT_EQ(2u, game->GetSelection().GetEntries().size());
    EXPECT_EQ((std::vector<int32_t>{0}), sound.sounds);
    EXPECT_EQ((std::vector<RV3Vector>{RV3Vector(3.0f, 4.0f)}), camera->moves);
}

TEST_F(InitialisedSelectBarTest, TheFrameIsWhiteForTheExactSelectionGreyForPartOfItAndAbsentOtherwise) {
    Member& a = AddMember();
    Member& b = AddMember();
    Member& c = AddMember();
    SelectOnly({&a, &b});
    bar->AssignGroup(0);  // a, b: the selection itself
    SelectOnly({&a});
    bar->AssignGroup(1);  // a: part of a larger selection once b joins
    SelectOnly({&c});
    bar->AssignGroup(2);  // c: unselected below
    SelectOnly({&a, &b});
    // All three are refreshed by hand, because Think would take one group per frame.
    for (int32_t i = 0; i < 3; ++i) bar->UpdateGroup(i);
    EXPECT_TRUE(Group(0).allSelected);
    // The flag means that the group's members are all selected, not that nothing else is. Group 1
    // holds a while a and b are selected, so the flag is set and the frame is grey.
    EXPECT_TRUE(Group(1).allSelected);
    EXPECT_FALSE(Group(2).allSelected);
    // Two frames for three groups: the one holding c adds none.
    EXPECT_EQ((std::vector<uint32_t>{ColourToARGB(1.0f, 1.0f, 1.0f, 1.0f), ColourToARGB(0.75f, 0.75f, 0.75f, 0.5f)}),
              Frames());
}

TEST_F(InitialisedSelectBarTest, ThePortraitIsTheSharedOneOrTheMixedOneAndDummiesDoNotCount) {
    struct Case {
        std::vector<uint32_t> portraits;
        bool lastIsDummy;
        uint32_t shown;
    };
    // Differing portraits give the mixed one, index 1. In the third case the 9 belongs to a dummy,
    // so 12 counts as shared.
    const Case cases[] = {{{5, 5}, false, 5}, {{5, 9}, false, 1}, {{12, 9}, true, 12}, {{21}, false, 21}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        std::vector<KVCmdObject*> members;
        for (uint32_t portrait : c.portraits) {
            Member& member = AddMember();
            member.portrait = portrait;
            members.push_back(&member);
        }
        if (c.lastIsDummy) static_cast<Member*>(members.back())->SetDummy(true);
        // The cases reuse one group, so the members of the case before are taken out first.
        Group(4).members.clear();
        for (KVCmdObject* member : members) Group(4).members.push_back(Ref(*member));
        bar->UpdateGroup(4);
        // Portraits lie eight to a row, a cell being 1/8 wide and 1/16 high. Portrait 21 is column
        // 5 of row 2, at (0.625, 0.125).
        EXPECT_EQ((std::vector<float>{static_cast<float>(c.shown % 8) * 0.125f,
                                      static_cast<float>(c.shown / 8) * 0.0625f, 0.125f, 0.0625f}),
                  Vector(4, "PortraitSlot"));
    }
}

TEST_F(InitialisedSelectBarTest, MembersRaiseTheAlertByTheRulesOfTheirKind) {
    struct Case {
        const char* what;
        // A factory, so the object comes into being when its case runs and not while the table is
        // built.
        std::function<KVCmdObject&()> make;
        bool alert;
    };
    Member& city = AddMember();  // a container for the brigades inside one
    const auto brigade = [&](float melee, float hit, float other, float supplies, bool inside, bool eatsFood) {
        // The inner lambda runs after the outer one has returned, so it copies the parameters. The
        // container is captured by reference and lives until the test ends.
        return [=, this, &city]() -> KVCmdObject& {
            Member& member = AddMember(eatsFood ? eats.get() : fasts.get());
            member.timers = {melee, hit, other};
            member.SetSupplies(supplies);
            // Hunger is ignored inside a container while an attack is not; the two cases with a
            // container show the difference.
            if (inside) member.SetContainerRef(Ref(city));
            return member;
        };
    };
    const auto holding = [&](int kind, float attackedAgo, float supplies) {
        return [=, this]() -> KVCmdObject& { return Hold(new Holding(kind, attackedAgo, supplies)); };
    };
    // The pairs enclose each limit: for brigades an attack at 0.04 alerts and at 0.05 does not,
    // for cities 0.4 and 0.6, for forts 0.09 and 0.2. Supplies of 0.45 count as short. The last
    // case is attacked and starved at once, yet its kind raises nothing.
    const Case cases[] = {
        {"a quiet, fed brigade", brigade(10, 10, 10, 1.0f, false, true), false},
        {"a brigade in melee", brigade(0.04f, 10, 10, 1.0f, false, true), true},
        {"a brigade hit by a brigade", brigade(10, 0.04f, 10, 1.0f, false, true), true},
        {"a brigade hit by something else", brigade(10, 10, 0.04f, 1.0f, false, true), true},
        {"a brigade hit a while ago", brigade(0.05f, 0.05f, 0.05f, 1.0f, false, true), false},
        {"a hungry brigade", brigade(10, 10, 10, 0.45f, false, true), true},
        {"a hungry brigade inside a container", brigade(10, 10, 10, 0.1f, true, true), false},
        {"an attacked brigade inside a container", brigade(0.01f, 10, 10, 0.1f, true, true), true},
        {"a brigade that eats nothing", brigade(10, 10, 10, 0.0f, false, false), false},
        {"an attacked city", holding(KVWorldObject::kTypeCity, 0.4f, 5.0f), true},
        {"a city attacked long ago", holding(KVWorldObject::kTypeCity, 0.6f, 5.0f), false},
        {"a city short of food", holding(KVWorldObject::kTypeCity, 10.0f, 0.45f), true},
        {"an attacked fort", holding(KVWorldObject::kTypeFort, 0.09f, 5.0f), true},
        {"a fort attacked long ago", holding(KVWorldObject::kTypeFort, 0.2f, 5.0f), false},
        {"another kind short of food", holding(KVWorldObject::kTypeBuilding, 0.0f, 0.0f), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KVCmdObject& member = c.make();
        Group(6).members.clear();
        Group(6).members.push_back(Ref(member));
        bar->UpdateGroup(6);
        // Makes sure the check kept the member. An emptied group would also have no alert, and the
        // quiet cases would then pass for the wrong reason.
        ASSERT_EQ(1u, Group(6).members.size());
        EXPECT_EQ(c.alert, Group(6).alert);
    }
}

TEST_F(InitialisedSelectBarTest, TheAlertLightPulsesRedAndTheFadeFollowsTheGroup) {
    Member& hungry = AddMember();
    hungry.SetSupplies(0.0f);
    // Group 0 is the first one checked, so a single Think is enough to raise its alert.
    Group(0).members.push_back(Ref(hungry));
    Step(20250.0f);  // the light's wave stands at 0.25 + 0.5
    bar->Think();
    EXPECT_EQ((std::vector<float>{1.25f, 0.5625f, 0.5625f, 1.0f}), Vector(0, "AlertLight"));
    EXPECT_EQ((std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f}), Vector(1, "AlertLight"));
    // A group with members is shown at 0.8 and an empty one at 0.2.
    EXPECT_EQ(0.8f, bar->GetButton(0)->GetAlpha());
    EXPECT_EQ(0.2f, bar->GetButton(1)->GetAlpha());
}

TEST_F(InitialisedSelectBarTest, EachFrameChecksOneGroupInTurnAndDropsTheDeadAndTheOtherSides) {
    Member& kept = AddMember();
    Member& turned = AddMember();
    Member& dying = AddMember();
    for (Member* member : {&kept, &turned, &dying}) Group(3).members.push_back(Ref(*member));
    // Faction 0 is not the player's, so this member is alive but no longer belongs in the group.
    turned.SetOwnFaction(0);
    // The group still holds a reference, now dead, which stays in its list until the group is
    // checked.
    Kill(dying);
    for (int frame = 0; frame < 3; ++frame) bar->Think();
    EXPECT_EQ(3u, Group(3).members.size()) << "groups 0 to 2 were checked";
    // The index names the group the next frame will check.
    EXPECT_EQ(3, bar->GetUpdateIndex());
    bar->Think();
    ASSERT_EQ(1u, Group(3).members.size());
    EXPECT_EQ(&kept, Group(3).members.front().Get());
    // Four frames have run, and six more make ten, which wraps the index to 0.
    for (int frame = 0; frame < 6; ++frame) bar->Think();
    EXPECT_EQ(0, bar->GetUpdateIndex()) << "back to the first group after ten frames";
}

TEST_F(InitialisedSelectBarTest, TheTooltipListsEightMembersThenACountAndEscapesTheirNames) {
    std::vector<Member*> members;
    for (int i = 0; i < 12; ++i) {
        Member& member = AddMember();
        // The first name consists of markup characters, which would break the page if they went in
        // unescaped.
        member.name = i == 0 ? L"<b>&" : L"B" + std::to_wstring(i);
        members.push_back(&member);
        Group(9).members.push_back(Ref(member));
    }
    Member& dummy = AddMember();
    dummy.SetDummy(true);
    dummy.name = L"Dummy";
    // Placed second on purpose: if dummies counted, it would take one of the eight lines and raise
    // the remainder to 5.
    Group(9).members.insert(std::next(Group(9).members.begin()), Ref(dummy));

    KVTooltipText& tip = bar->GetTooltip(9);
    std::wstring lines = L"&lt;b&gt;&amp;<br/>";
    for (int i = 1; i < 8; ++i) lines += L"B" + std::to_wstring(i) + L"<br/>";
    // Twelve real members less the eight listed leave 4.
    lines += L"and 4 more brigades<br/>";
    const std::wstring text = tip.text.Expand();
    // The members' block, which starts its own line.
    EXPECT_NE(std::wstring::npos, text.find(L"<br/>" + lines + L"</p>")) << ToUTF8(text);
    EXPECT_EQ(std::wstring::npos, text.find(L"Dummy"));
    // Found at position 0, so the tooltip opens with the group's key.
    EXPECT_EQ(0, text.find(L"Group 0<br/>")) << "the tenth group's key is 0";
    EXPECT_EQ(0u, tip.subject);
    // The name shows as written: the page reads the whole tooltip as markup without an error.
    RV3XMLTree markup;
    // The tooltip has several nodes side by side, so it is wrapped in one root element to be
    // parsed.
    EXPECT_NO_THROW(markup.LoadTextFromMemory("<text>" + ToUTF8(text) + "</text>"));
    std::ostringstream written;
    markup.WriteText(*written.rdbuf());
    // Written out again, the characters are still escaped, so they were read as text and not as a
    // tag.
    EXPECT_NE(std::string::npos, written.str().find("&lt;b&gt;&amp;"));
}

// With no members there is nothing to select or to show, so those two offers are left out.
TEST_F(InitialisedSelectBarTest, AnEmptyGroupsTooltipOffersOnlyToStoreTheSelection) {
    const std::wstring text = bar->GetTooltip(0).text.Expand();
    EXPECT_EQ(0, text.find(L"Group 1<br/>"));
    EXPECT_NE(std::wstring::npos, text.find(L"store the selection in the group"));
    EXPECT_EQ(std::wstring::npos, text.find(L"select the group"));
    EXPECT_EQ(std::wstring::npos, text.find(L"show the group"));
}

// Without the button type the keys still work and no button is made.
class SelectBarWithoutButtonsTest : public SelectBarTest {
protected:
    // The class is registered but the portrait type is not loaded, so Init has nothing to make
    // buttons from.
    SelectBarWithoutButtonsTest() : SelectBarTest(false) { bar->Init(); }
};

TEST_F(SelectBarWithoutButtonsTest, TheGroupsWorkWithoutButtons) {
    for (uint32_t i = 0; i < KVSelectBar::kGroupCount; ++i) EXPECT_EQ(nullptr, bar->GetButton(i));
    Member& a = AddMember();
    SelectOnly({&a});
    bar->Select(5, false, false);
    EXPECT_EQ(1u, Group(5).members.size());
    // Runs the check and the layout with null buttons, which both must pass over.
    bar->Think();
    bar->Layout();
    // -1 means that no group is under the cursor.
    EXPECT_EQ(-1, bar->FindGroupUnderCursor());
}

// The scene's tooltip over a button: a display gives the cursor its place.
class SelectBarInSceneTest : public SelectBarTest {
protected:
    // Init comes last, once the screen has its size and the tooltip's page and background are in
    // the scene.
    SelectBarInSceneTest() : SelectBarTest(true, true) {
        session.GetDisplay()->AttachDevice(gfx9::null::CreateTestDevice());
        session.GetPrimaryScreen()->SetSize(1024, 768);
        page = &AddPage("Tooltip");
        auto background = std::make_unique<RV3EntityGUIElement>(nullptr);
        Items().AddChild(std::move(background), "TooltipBackground", 0.0f);
        bar->Init();
    }
    // Owned by the scene and borrowed here to read the finished tooltip.
    gamescenetest::UnlaidPage* page = nullptr;
};

TEST_F(SelectBarInSceneTest, OverAButtonTheScenesTooltipIsTheGroups) {
    const RV3EntityGUIButton* button = bar->GetButton(2);
    ASSERT_NE(nullptr, button);
    // The scene has no parent: a clip position is a point of the scene and of "Items".
    session.GetCursorManager().SetClipPosition(RV3Vector(button->GetPos().x + 0.025f, 0.025f));
    // Checked first, so a failure further down concerns the tooltip and not the hit test.
    ASSERT_EQ(2, bar->FindGroupUnderCursor());
    scene->UpdateTooltip();
    EXPECT_TRUE(page->IsVisible());
    std::ostringstream text;
    page->GetXML().WriteText(*text.rdbuf());
    // Group numbers shown to the player start at 1, so index 2 reads as 3.
    EXPECT_NE(std::string::npos, text.str().find("Group 3")) << text.str();
}

}  // namespace selectbartest
