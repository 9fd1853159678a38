// The selection panel as a commandable object fills it: buff icons around a
// portrait, the grid of small portraits and its scroll buttons, the entry
// rows, and the title line's text as a macro string of the game's table.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CmdObjectTestKinds.h"
#include "GameTextTables.h"
#include "ScopedLanguageTables.h"
#include "game/world/KVSelectionPanel.h"
#include "game/world/KVSelectionRefresh.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/gui/RV3EntityGUISpriteGroup.h"
#include "rv3/gui/RV3EntityGUIWindow.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"

using namespace kvworldtest;

namespace {

using Subclass = KVBrigadeType::Subclass;
using Status = KVEntityFaction::FactionRelation::Status;

// The macro string's arguments by name, each as its value's text; a nested text by its index.
std::map<std::wstring, std::wstring> Arguments(const RV3MacroString& text) {
    // A map sorts by name, so titles compare equal whatever order their arguments were set in. If
    // a name came twice, the last value would stay.
    std::map<std::wstring, std::wstring> found;
    for (const auto& argument : text.Arguments()) {
        // The nested case has to be tried first. It is written as its table index, such as "#8",
        // so a test sees which name was chosen and not how that name expands.
        if (const auto* nested = dynamic_cast<const RV3MacroString*>(argument.get()))
            found[argument->Name()] = L"#" + std::to_wstring(nested->StringIndex());
        else
            found[argument->Name()] = argument->ValueText();
    }
    return found;
}

// A buff type shown at a square around the portrait, with its icon rectangle.
struct PlacedBuffType : TestBuffType {
    // Every type is put on one of the squares by number, with the texture rectangles derived from
    // the type number, so that a drawn quad can be traced back to its buff.
    PlacedBuffType(int32_t buffType, int32_t position, bool shown = true) : TestBuffType(buffType, 0.0f) {
        m_portraitPos = position;
        m_showPortrait = shown;
        // Type 3 gets left 0.3, right 0.35, top 0.5 and bottom 0.75.
        m_textureRect = {0.1f * static_cast<float>(buffType), 0.5f, 0.1f * static_cast<float>(buffType) + 0.05f, 0.75f};
        m_textureRect2 = {0.0f, 0.0f, 0.25f, 0.25f};
    }
    // The constructor's number is set back to null here, so a later test that uses the same number
    // does not meet a destroyed type.
    ~PlacedBuffType() override { Register(m_buffType, nullptr); }
    void UseSecondRect() { m_uv2Default = true; }
};

// A listed object with its own portrait cell and name.
struct Portrayed : TestBrigade {
    // KVWorldObject is a virtual base, so the most derived class has to construct it itself; the
    // initialiser that TestBrigade has for it is ignored here.
    Portrayed(RV3App* app, KVBrigadeType* type, uint32_t cell) : KVWorldObject(app), TestBrigade(app, type), cell(cell) {}
    uint32_t GetPortraitIndex() const override { return cell; }
    uint32_t cell;
};

// A place with six panel entries, which records the rows it was asked for.
struct RowPlace : TestObject {
    explicit RowPlace(RV3App* app) : KVWorldObject(app), TestObject(app) {}
    // The entry number differs from the row number on purpose: row 5 asks for entry 105, so a
    // mix-up of the two shows in the text.
    int32_t GetPanelEntry(int32_t i) const override { return 100 + i; }
    int32_t GetPanelEntryCount() const override { return 6; }
    // The base class makes the text; this override only points it at a string and stores the entry
    // number as %UNITS%, which the test reads back.
    RV3MacroString* GetStatText(int32_t entry, int32_t row) override {
        RV3MacroString* text = TestObject::GetStatText(entry, row);
        text->SetStringRef(3700, static_cast<int32_t>(kLanguageKV));
        text->SetArgument(L"%UNITS%", std::to_wstring(entry));
        return text;
    }
};

// A row text that keeps its markup and is laid out by nobody (no fonts here).
struct UnlaidPage : RV3EntityGUIPageLayout {
    UnlaidPage() : RV3EntityGUIPageLayout(nullptr) {}
    // Counts the calls instead of laying out, so a test can tell whether and how often a layout
    // was asked for.
    void Think(float) override { ++layouts; }
    int layouts = 0;
};

// A panel whose windows are plain windows under a scene window 1.6 wide.
struct TestPanel : KVSelectionPanel {
    bool FormatContextCommandHint(RV3MacroString&) const override { return false; }
    void HideInfoPanels() override { ++infoPanelsHidden; }
    int infoPanelsHidden = 0;
};

// The scene owns the whole window tree, while the panel and the fixture keep plain pointers into
// it. Those pointers hold only as long as the scene keeps its children.
class PanelTest : public ::testing::Test {
protected:
    PanelTest() {
        scene = std::make_unique<RV3EntityGUIWindow>(nullptr);
        scene->SetRect(0.0f, 0.0f, 1.6f, 1.0f);
        auto itemsWindow = std::make_unique<RV3EntityGUIWindow>(nullptr);
        // The plain pointer is taken before the move, because the unique_ptr is empty afterwards.
        // The same order is kept for the icons, slots and buttons below.
        items = itemsWindow.get();
        scene->AddChild(std::move(itemsWindow), "Items", 0.5f);
        auto icons = std::make_unique<RV3EntityGUISpriteGroup>(nullptr);
        portraitIcons = icons.get();
        items->AddChild(std::move(icons), "GUIPortraitIcons", 0.5f);
        panel.sceneWindow = scene.get();
        panel.panelFlags = KVSelectionPanel::kDetailsPanel;
        // Eight slots are more than any grid in these tests shows, so there are spare ones on
        // which to check that unused slots stay hidden.
        for (int i = 0; i < 8; ++i) {
            auto slot = std::make_unique<RV3EntityGUIWindow>(nullptr);
            panel.portraitSlots.push_back({slot.get(), {}});
            items->AddChild(std::move(slot), "Portrait", 0.5f);
        }
        // The loop goes over the addresses of the two members, so that it can store the new window
        // in the panel itself.
        for (RV3EntityGUIWindow** button : {&panel.scrollUpButton, &panel.scrollDownButton}) {
            auto made = std::make_unique<RV3EntityGUIWindow>(nullptr);
            *button = made.get();
            items->AddChild(std::move(made), "Scroll", 0.5f);
        }
        // With every bit set a fill does its work at once. A test that wants to see a fill held
        // back clears the mask.
        host.game.GetSelectionRefresh().SetMask(KVSelectionRefresh::kRefreshAll);
    }

    // Listed brigades with portrait cells 10, 11, ..., in the place's contents.
    std::list<KVCmdObject::Ref> AddListed(KVCmdObject& place, uint32_t count) {
        // For a count of 6 this makes the ids 100 to 105 with the cells 10 to 15. The ids are
        // fixed, so call it once per world.
        for (uint32_t i = 0; i < count; ++i) {
            world.Add(new Portrayed(app, soldier.get(), 10 + i), 100 + i);
            // The reference is looked up by id, so the brigade must be in the world before it goes
            // into the place.
            place.AddContained(world.Ref(100 + i));
        }
        return place.GetContents();
    }
    // Goes through the slots in panel order and skips the hidden and the empty ones, so the result
    // gives both what the grid shows and in which order.
    std::vector<uint32_t> ShownCells() const {
        std::vector<uint32_t> cells;
        for (const auto& slot : panel.portraitSlots)
            if (slot.window->IsVisible() && slot.object.IsValid()) cells.push_back(slot.object->GetPortraitIndex());
        return cells;
    }

    // Members are destroyed from the bottom up, and the order below relies on it: the panel goes
    // before the windows it points to, the world before the brigade type and the host, and the
    // host before the buff types.
    GameTextTables                       texts;
    std::vector<std::unique_ptr<PlacedBuffType>> buffTypes;  // outlive the objects' buffs
    TestApp                              host;
    KVGame&                              game = host.game;
    RV3App*                              app = &host.app;
    // Declared before the world, since the listed brigades are built with a plain pointer to it.
    std::unique_ptr<KVBrigadeType> soldier = kvworldtest::BrigadeTypeOf(Subclass::None, 3.0f);
    TestWorld                            world{game};
    std::unique_ptr<RV3EntityGUIWindow>  scene;
    RV3EntityGUIWindow*                  items = nullptr;
    RV3EntityGUISpriteGroup*             portraitIcons = nullptr;
    TestPanel                            panel;
};

TEST_F(PanelTest, BuffIconsStandOnTheEightSquaresAroundThePortrait) {
    TestObject& place = world.Add(new TestObject(app), 1);
    // The squares are 0.021875 apart: -0.00625, 0.015625, 0.0375. The middle one of the three by
    // three, at 0.015625 both ways, is missing because the portrait is there. Squares 3 and 4 are
    // therefore the left and right neighbours of the middle row.
    const std::array<std::array<float, 2>, 8> offsets = {{{-0.00625f, -0.00625f},
                                                          {0.015625f, -0.00625f},
                                                          {0.0375f, -0.00625f},
                                                          {-0.00625f, 0.015625f},
                                                          {0.0375f, 0.015625f},
                                                          {-0.00625f, 0.0375f},
                                                          {0.015625f, 0.0375f},
                                                          {0.0375f, 0.0375f}}};
    // The types must outlive the buffs on the place, which lives in the fixture's world. A vector
    // local to the test would be gone before that world is.
    std::vector<std::unique_ptr<PlacedBuffType>>& types = buffTypes;
    // Type number and square are the same here, so quad i can be checked against offset i and
    // against the rectangle of type i.
    for (int32_t i = 0; i < 8; ++i) types.push_back(std::make_unique<PlacedBuffType>(i, i));
    types[7]->UseSecondRect();
    // Never shown: no square, a square past the last, the icon turned off, and a buff fading out.
    types.push_back(std::make_unique<PlacedBuffType>(8, -1));
    // The squares run from 0 to 7, so 8 is the first number outside them.
    types.push_back(std::make_unique<PlacedBuffType>(9, 8));
    // Square 2 is a valid one, so only the flag can keep this icon away.
    types.push_back(std::make_unique<PlacedBuffType>(10, 2, false));
    types.push_back(std::make_unique<PlacedBuffType>(11, 3));
    for (int32_t i = 0; i < 12; ++i) place.AddBuff(i, 1.0f, -1.0f);
    // Type 11 has a valid square and its icon is on; the removal alone must keep it from becoming
    // a second quad on square 3.
    place.RemoveBuff(11);

    RV3EntityGUISpriteGroup group(nullptr);
    place.FillBuffSprites(group, 0.5f, 0.25f);
    const auto& quads = group.GetQuads();
    // An assertion that stops the test, because the loop below indexes eight quads.
    ASSERT_EQ(quads.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(quads[i].position[0][0], 0.5f + offsets[i][0]) << i;
        EXPECT_FLOAT_EQ(quads[i].position[0][1], 0.25f + offsets[i][1]) << i;
        // Vertices 0 and 5 are opposite corners, so their difference is the icon's size.
        // Subtracting floats near 0.5 loses low digits, hence the tolerance.
        EXPECT_NEAR(quads[i].position[5][0] - quads[i].position[0][0], 0.01875f, 1e-6f) << i;
        EXPECT_NEAR(quads[i].position[5][1] - quads[i].position[0][1], 0.01875f, 1e-6f) << i;
    }
    EXPECT_FLOAT_EQ(quads[3].uv[0][0], 0.3f);
    EXPECT_FLOAT_EQ(quads[3].uv[5][1], 0.75f);
    // The first rectangle of type 7 would end at 0.1 * 7 + 0.05 = 0.75, so 0.25 can only come from
    // the second.
    EXPECT_FLOAT_EQ(quads[7].uv[5][0], 0.25f) << "the second rectangle";
}

// Width 0.3 leaves 0.2625 inside: four columns of icons.
TEST_F(PanelTest, FourColumnsScrollOneRowAtATime) {
    TestObject& place = world.Add(new TestObject(app), 1);
    const std::list<KVCmdObject::Ref> listed = AddListed(place, 6);
    const float position[2] = {0.5f, 0.84f};

    // One row of four columns for six objects: the grid needs two rows, so it has to scroll.
    place.FillPortraitIcons(panel, position, 0.3f, 1, listed, 1);
    EXPECT_EQ(ShownCells(), (std::vector<uint32_t>{10, 11, 12, 13}));
    // Four icons of 0.0625 take 0.25. Half of the 0.0375 left over goes before the first icon,
    // which puts it at 0.53125.
    EXPECT_FLOAT_EQ(panel.portraitSlots[0].window->GetPos().x, 0.5f + 0.0125f + (0.2875f - 0.25f) * 0.5f);
    EXPECT_FALSE(panel.portraitSlots[4].window->IsVisible());
    EXPECT_TRUE(panel.scrollUpButton->IsVisible());
    EXPECT_TRUE(panel.scrollDownButton->IsVisible());
    // The view starts at the first row, so there is nothing above it; both buttons are shown, but
    // only the downward one works.
    EXPECT_TRUE(panel.scrollUpButton->IsDisabled());
    EXPECT_FALSE(panel.scrollDownButton->IsDisabled());

    panel.portraitScroll = 1.0f;
    // Six objects in four columns make only rows 0 and 1, so a target of 3 has to be pulled back
    // by the fill.
    panel.portraitScrollTarget = 3.0f;
    place.FillPortraitIcons(panel, position, 0.3f, 1, listed, 1);
    EXPECT_FLOAT_EQ(panel.portraitScrollTarget, 1.0f) << "clamped to the last row";
    // Row 1 starts at the fifth object, cell 14, and is only half full.
    EXPECT_EQ(ShownCells(), (std::vector<uint32_t>{14, 15}));
    // The last two stand centred on their own.
    EXPECT_FLOAT_EQ(panel.portraitSlots[0].window->GetPos().x, 0.5f + 0.0125f + (0.2875f - 0.125f) * 0.5f);
    EXPECT_FALSE(panel.scrollUpButton->IsDisabled());
    EXPECT_TRUE(panel.scrollDownButton->IsDisabled());
}

// Below 0.1125 the floor of the width would leave no column, and the row
// count would divide by it.
TEST_F(PanelTest, ANarrowPanelKeepsOneColumn) {
    TestObject& place = world.Add(new TestObject(app), 1);
    const std::list<KVCmdObject::Ref> listed = AddListed(place, 3);
    const float position[2] = {0.5f, 0.84f};
    // Only the target is moved. The cells on view follow portraitScroll, so the first two objects
    // are still expected below.
    panel.portraitScrollTarget = 5.0f;
    place.FillPortraitIcons(panel, position, 0.1f, 2, listed, 1);
    EXPECT_EQ(ShownCells(), (std::vector<uint32_t>{10, 11}));
    // With a single column the second slot stands one icon height below the first, not beside it.
    EXPECT_FLOAT_EQ(panel.portraitSlots[1].window->GetPos().y, 0.84f + 0.0625f) << "one icon a row";
    EXPECT_FLOAT_EQ(panel.portraitScrollTarget, 3.0f);
    EXPECT_TRUE(panel.scrollDownButton->IsVisible());
}

TEST_F(PanelTest, DummiesAreLeftOutAndTheGridWaitsForItsRefreshBit) {
    TestObject& place = world.Add(new TestObject(app), 1);
    std::list<KVCmdObject::Ref> listed = AddListed(place, 2);
    // Cell 40 is used by no other object here, so it would stand out in the shown cells if the
    // dummy were drawn.
    world.Add(new Portrayed(app, soldier.get(), 40), 50).SetDummy(true);
    // The list is the test's own copy, so the dummy is put in front of it without entering the
    // contents of the place. In front it would take slot 0 if it were not skipped.
    listed.push_front(world.Ref(50));
    panel.panelObjectId = 1;
    const float position[2] = {0.5f, 0.84f};
    place.FillPortraitIcons(panel, position, 0.3f, 1, listed, 1);
    EXPECT_EQ(ShownCells(), (std::vector<uint32_t>{10, 11}));
    EXPECT_FALSE(panel.scrollUpButton->IsVisible()) << "fewer icons than columns";

    // No bit is left, so the next fill must not touch the grid.
    host.game.GetSelectionRefresh().SetMask(0);
    // Emptying the slot makes the check work: the first fill left cell 10 here, and a fill that
    // ran again would put it back.
    panel.portraitSlots[0].object = KVCmdObject::Ref();
    place.FillPortraitIcons(panel, position, 0.3f, 1, listed, 1);
    EXPECT_FALSE(panel.portraitSlots[0].object.IsValid()) << "the grid waits for its refresh bit";
}

TEST_F(PanelTest, SixEntryRowsWithFourPortraitsStandAsFourAndTwo) {
    RowPlace& place = world.Add(new RowPlace(app), 1);
    // The panel holds plain pointers to these pages, so the vector has to live until the last
    // check.
    std::vector<std::unique_ptr<UnlaidPage>> rows;
    // Every row gets a page, not just the six in use, so that the fill can hide the rest.
    for (size_t i = 0; i < KVSelectionPanel::kRowCount; ++i) {
        rows.push_back(std::make_unique<UnlaidPage>());
        panel.unitTexts[i] = rows.back().get();
    }
    RV3EntityGUISpriteGroup group(nullptr);
    place.FillPortraitBars(panel, group, 6, 0.8f);
    // The rectangles are reached through the class and not through this panel, so they have to be
    // read after the fill that sets them.
    const auto& rects = KVSelectionPanel::RowRects();
    // Each line is centred for its own number of entries, with a step of 0.15625. Four entries
    // leave 0.175 of the 0.8, and half of it gives a left edge of 0.50468745; two leave 0.4875,
    // which gives 0.66093745.
    const float firstLeft = (0.8f - 4 * 0.15625f) * 0.5f + 0.41718745f;
    const float secondLeft = (0.8f - 2 * 0.15625f) * 0.5f + 0.41718745f;
    const std::array<std::pair<float, float>, 6> corners = {{{firstLeft, 0.85f},
                                                             {firstLeft + 0.15625f, 0.85f},
                                                             {firstLeft + 2 * 0.15625f, 0.85f},
                                                             {firstLeft + 3 * 0.15625f, 0.85f},
                                                             {secondLeft, 0.88125f},
                                                             {secondLeft + 0.15625f, 0.88125f}}};
    for (size_t i = 0; i < corners.size(); ++i) {
        EXPECT_FLOAT_EQ(rects[i].left, corners[i].first) << i;
        EXPECT_FLOAT_EQ(rects[i].top, corners[i].second) << i;
        EXPECT_FLOAT_EQ(rects[i].right, corners[i].first + 0.15f) << i;
    }
    // The rectangle after the last entry must be empty, with nothing left in it from a longer
    // list.
    EXPECT_EQ(rects[6], RV3VRect{});
    // Row 5 asked the place for entry 100 + 5, and that number came back through the text's
    // argument.
    EXPECT_EQ(Arguments(panel.unitTextMacros[5]).at(L"%UNITS%"), L"105");
    EXPECT_TRUE(panel.unitTexts[5]->IsVisible());
    EXPECT_FALSE(panel.unitTexts[6]->IsVisible());
}

// Factions neutral (0), athens (1, the player's), sparta (2, allied with
// athens) and thebes (3), with names that the titles refer to.
class TitleTest : public ::testing::Test {
protected:
    // Strings, factions and relations are set up in this order because the faction types refer to
    // the strings by name, and the player index and the relation refer to factions by their place
    // in the table.
    TitleTest() {
        static const char* const names[] = {"neutral",     "neutral::NAME", "neutral::NAME2", "athens",
                                            "athens::NAME", "athens::NAME2", "sparta",         "sparta::NAME",
                                            "sparta::NAME2", "thebes",       "thebes::NAME",   "thebes::NAME2"};
        GetLanguage(kLanguageKV).RegisterNames(names);
        // The strings count from 1, so the factions' own names are 1, 4, 7 and 10. The two that
        // follow each are its NAME and NAME2: for sparta, 7, these are "#8" and "#9" in the titles
        // below.
        for (uint32_t owner : {1u, 4u, 7u, 10u}) {
            GetLanguage(kLanguageKV).RegisterPair(owner, 2, owner + 1);
            GetLanguage(kLanguageKV).RegisterPair(owner, 425, owner + 2);
        }
        // The order of this list gives the faction indexes 0 to 3 that the tests use as owner and
        // captor.
        for (const char* name : {"neutral", "athens", "sparta", "thebes"}) {
            types.push_back(std::make_unique<TestFactionType>(name));
            game.GetFactionTable().AddFaction(new TestFaction(types.back().get()));
        }
        game.GetFactionTable().SetPlayerFactionIndex(1);
        game.GetFactionRelation(1, 2).status = Status::Alliance;
    }

    struct Named : TestObject {
        explicit Named(RV3App* app) : KVWorldObject(app), TestObject(app) {}
        std::wstring GetDisplayName() const override { return L"Delos"; }
    };
    struct Title {
        int32_t                              index;
        std::map<std::wstring, std::wstring> arguments;
        // Index and arguments must both agree, so a missing argument or one too many fails the
        // comparison as well.
        bool operator==(const Title&) const = default;
    };
    // Starts from a new macro string on every call, so no argument of an earlier title can remain
    // in the result.
    static Title TitleOf(const KVCmdObject& object) {
        RV3MacroString title;
        object.BuildTitleText(title);
        return {title.StringIndex(), Arguments(title)};
    }

    ScopedLanguageTables                         tables;
    std::vector<std::unique_ptr<TestFactionType>> types;
    TestApp                                      host;
    KVGame&                                      game = host.game;
    RV3App*                                      app = &host.app;
    TestWorld                                    world{game};
};

TEST_F(TitleTest, ACapturedPlaceNamesItsCaptorAndItsOwner) {
    Named& city = world.Add(new Named(app), 1);
    city.SetOwnFaction(2);
    struct Case {
        int32_t  captor;
        uint32_t flags;
        Title    title;
    };
    // The owner is sparta throughout. Without a captor, or with the neutral one, only sparta's
    // NAME, "#8", appears. A real captor gives its own NAME and the owner's NAME2, "#9"; the
    // player, being sparta's ally, gets a different string from thebes. The last case shows that
    // flag 8 changes nothing for a captor other than the player.
    const Case cases[] = {
        {-1, 0, {3607, {{L"%TITLE%", L"Delos"}, {L"%FACTION%", L"#8"}}}},
        {0, 0, {3595, {{L"%TITLE%", L"Delos"}, {L"%CAPTORFACTION%", L"#8"}}}},
        {1, 0, {3582, {{L"%TITLE%", L"Delos"}, {L"%CAPTORFACTION%", L"#5"}, {L"%FACTION%", L"#9"}}}},
        {3, 0, {3596, {{L"%TITLE%", L"Delos"}, {L"%CAPTORFACTION%", L"#11"}, {L"%FACTION%", L"#9"}}}},
        {3, 8, {3596, {{L"%TITLE%", L"Delos"}, {L"%CAPTORFACTION%", L"#11"}, {L"%FACTION%", L"#9"}}}},
    };
    for (const Case& c : cases) {
        // Both values are set for every case, since the same city is used again and would keep
        // those of the case before.
        city.SetCaptorFaction(c.captor);
        city.SetFlags(c.flags);
        EXPECT_EQ(TitleOf(city), c.title) << c.captor << "/" << c.flags;
    }
    // Held by the player against an owner it is not allied with, and kept from rebelling.
    city.SetOwnFaction(3);
    city.SetCaptorFaction(1);
    // Now "#5" is athens::NAME and "#12" thebes::NAME2. Clearing this flag brings back the usual
    // captured title, so the flag alone selects 3611.
    city.SetFlags(8);
    EXPECT_EQ(TitleOf(city),
              (Title{3611, {{L"%TITLE%", L"Delos"}, {L"%CAPTORFACTION%", L"#5"}, {L"%FACTION%", L"#12"}}}));
    city.SetFlags(0);
    EXPECT_EQ(TitleOf(city).index, 3596);
}

TEST_F(TitleTest, PilesUnbuiltBuildingsDebugAndMixedSelectionsHaveTheirOwnTitles) {
    Named& place = world.Add(new Named(app), 1);
    place.SetOwnFaction(2);
    place.SetCaptorFaction(3);
    app->SetDebug(1);
    // Outside debug, this owner and captor would give the captured title 3596. In debug the captor
    // is left out and the faction is plain text, not a nested name.
    EXPECT_EQ(TitleOf(place), (Title{3607, {{L"%TITLE%", L"Delos"}, {L"%FACTION%", L"1"}}}));
    app->SetDebug(0);

    // Whoever holds them: a cargo pile, and a building of stage 0.
    struct PileLike : Named {
        explicit PileLike(RV3App* app) : KVWorldObject(app), Named(app) {}
        // Adds the one kind and leaves all other questions to the base, so the object still counts
        // as whatever a Named is.
        bool IsKindOf(int code) const override { return code == kTypeCargoPile || Named::IsKindOf(code); }
    };
    PileLike& pile = world.Add(new PileLike(app), 3);
    pile.SetCaptorFaction(3);
    // The faction argument is set but empty, which the comparison tells apart from an argument
    // that is missing.
    EXPECT_EQ(TitleOf(pile), (Title{3607, {{L"%TITLE%", L"Delos"}, {L"%FACTION%", L""}}}));
    TestBuilding& ruin = world.Add(new TestBuilding(app, 0.0f, false), 4);
    ruin.SetOwnFaction(2);
    ruin.SetCaptorFaction(3);
    EXPECT_EQ(TitleOf(ruin).index, 3607);
    EXPECT_EQ(TitleOf(ruin).arguments.at(L"%FACTION%"), L"");
    // Same owner and captor as the ruin, and only the stage differs, so the change of title comes
    // from the stage.
    TestBuilding& standing = world.Add(new TestBuilding(app, 1.0f, false), 5);
    standing.SetOwnFaction(2);
    standing.SetCaptorFaction(3);
    EXPECT_EQ(TitleOf(standing).index, 3596);

    std::unique_ptr<KVBrigadeType> soldier = kvworldtest::BrigadeTypeOf(Subclass::None, 1.0f);
    TestBrigade& brigade = world.Add(new TestBrigade(app, soldier.get()), 2);
    brigade.displayName = L"Hoplites";
    brigade.SetOwnFaction(1);
    brigade.SetCaptorFaction(2);
    EXPECT_EQ(TitleOf(brigade), (Title{3607, {{L"%TITLE%", L"Hoplites"}, {L"%FACTION%", L"#8"}}}))
        << "a brigade names the side that commands it";
    // In this mode the title is a nested text from the table and no longer the brigade's own name,
    // while the faction stays the same.
    game.SetSidePanelMode(1);
    EXPECT_EQ(TitleOf(brigade), (Title{3607, {{L"%TITLE%", L"#5112"}, {L"%FACTION%", L"#8"}}}));
    app->SetDebug(1);
    EXPECT_EQ(TitleOf(brigade).arguments.at(L"%TITLE%"), L"#5112") << "even in debug";
    app->SetDebug(0);
    game.SetSidePanelMode(0);
}

}  // namespace

namespace {

// A city of 400 supplies' room with 180 in store, garrison 24 of 40, rows of
// supplies, stockpile, consumption, trade and garrison, and a title buff.
struct GoldenCity : TestHabitation {
    explicit GoldenCity(RV3App* app) : KVWorldObject(app), TestHabitation(app) {
        capacity = 400.0f;
        m_garrison = 24;
        m_upkeepRate = 0.6f;
    }
    bool IsKindOf(int code) const override { return code == kTypeCity || TestHabitation::IsKindOf(code); }
    std::wstring GetDisplayName() const override { return L"Abdera"; }
    uint32_t GetPortraitIndex() const override { return 21; }
    uint32_t GetMaxGarrison() const override { return 40; }
    int32_t GetPanelEntry(int32_t i) const override {
        // Entries 6 to 10 hold the five kinds and the rest are 0. An index outside the twelve, a
        // negative one included, makes at() throw.
        static constexpr std::array<int32_t, 12> kinds = {0, 0, 0, 0, 0, 0, 4, 5, 6, 7, 29, 0};
        return kinds.at(static_cast<size_t>(i));
    }
};

// One line per quad: corner and size, then texture corner and size. Six significant digits keep
// rounding in the last float bits out of the golden text.
std::string Quads(const std::string& name, const RV3EntityGUISpriteGroup& group) {
    std::string out = "group " + name + "\n";
    char line[160];
    for (const RV3SpriteQuad& quad : group.GetQuads()) {
        const float* corner = quad.position[0];
        const float* far = quad.position[5];
        std::snprintf(line, sizeof line, "  %.6g %.6g %.6g %.6g | %.6g %.6g %.6g %.6g\n", corner[0], corner[1],
                      far[0] - corner[0], far[1] - corner[1], quad.uv[0][0], quad.uv[0][1],
                      quad.uv[5][0] - quad.uv[0][0], quad.uv[5][1] - quad.uv[0][1]);
        out += line;
    }
    return out;
}

// The golden file holds the panel as the null interface gets it; KESTRION_WRITE_GOLDEN rewrites it.
TEST_F(PanelTest, TheSelectionPanelOfACityMatchesItsGoldenDump) {
    auto titlePage = std::make_unique<UnlaidPage>();
    // The reference stays valid after the move, which only changes the owner of the page. The
    // panel gets no pointer to it, so the fill has to find it by its window name.
    UnlaidPage& title = *titlePage;
    items->AddChild(std::move(titlePage), "DetailsTitle", 0.5f);
    RV3EntityGUISpriteGroup* titleIcons = nullptr;
    RV3EntityGUISpriteGroup* statIcons = nullptr;
    for (auto [name, group] : {std::pair{"GUITitleIcons", &titleIcons}, std::pair{"GUIIcons", &statIcons}}) {
        auto made = std::make_unique<RV3EntityGUISpriteGroup>(nullptr);
        *group = made.get();
        items->AddChild(std::move(made), name, 0.5f);
    }
    std::vector<std::unique_ptr<UnlaidPage>> rows;
    for (size_t i = 0; i < KVSelectionPanel::kRowCount; ++i) {
        rows.push_back(std::make_unique<UnlaidPage>());
        panel.unitTexts[i] = rows.back().get();
    }

    GoldenCity& city = world.Add(new GoldenCity(app), 7);
    city.SetSupplyTarget(200.0f);
    city.AddCargo(KVCmdObject::kCargoSupplies, 180.0f);
    // Type 2 has no square and goes on the city, for the title line. Type 5 has square 0 and goes
    // on the first listed brigade, for the icons around its small portrait.
    buffTypes.push_back(std::make_unique<PlacedBuffType>(2, -1));
    buffTypes.push_back(std::make_unique<PlacedBuffType>(5, 0));
    city.AddBuff(2, 1.0f, -1.0f);
    const std::list<KVCmdObject::Ref> contents = AddListed(city, 3);
    static_cast<KVCmdObject&>(*world.Ref(100)).AddBuff(5, 1.0f, -1.0f);
    // One of the three is selected, so the dump covers selected and unselected portraits side by
    // side.
    world.Ref(101)->Select();
    panel.panelObjectId = 7;

    city.FillPortraitSlot(panel);
    // The title line's buff icons are recorded where they are drawn, for the tooltip to find.
    ASSERT_EQ(panel.titleIcons.size(), titleIcons->GetQuads().size());
    for (size_t i = 0; i < panel.titleIcons.size(); ++i) {
        const float* corner = titleIcons->GetQuads()[i].position[0];
        const float* far = titleIcons->GetQuads()[i].position[5];
        EXPECT_EQ(panel.titleIcons[i].rect, (RV3VRect{corner[0], corner[1], far[0], far[1]})) << i;
    }
    // The loop above also passes with no icons at all, so this makes sure that there was something
    // to compare.
    ASSERT_FALSE(panel.titleIcons.empty());
    EXPECT_EQ(panel.titleIcons[0].buffType, 2);
    const float position[2] = {0.5f, 0.84f};
    city.FillPortraitIcons(panel, position, 0.4f, 1, contents, 1);
    city.FillStatRows(panel, false);

    std::string dump = "title " + ToUTF8(panel.titleCache.Expand()) + "\n";
    // These are the same numbers as in the city's entry list: five filled rows and then row 11,
    // whose kind is 0.
    for (int32_t row = 6; row <= 11; ++row)
        dump += "row " + std::to_string(row) + " " + ToUTF8(panel.unitTextMacros[static_cast<size_t>(row)].Expand()) + "\n";
    dump += Quads("GUITitleIcons", *titleIcons) + Quads("GUIPortraitIcons", *portraitIcons) +
            Quads("GUIIcons", *statIcons);
    for (const auto& slot : panel.portraitSlots)
        if (slot.window->IsVisible())
            dump += "slot " + std::to_string(slot.object->GetID()) + " at " + std::to_string(slot.window->GetPos().x) +
                    " " + std::to_string(slot.window->GetPos().y) + "\n";

    const std::string golden = KESTRION_TEST_DATA_DIR "/panels/city-selection-panel.txt";
    // The temporary stream is closed at the end of this statement, so the file is complete when it
    // is read back below, and a run that rewrites it compares equal.
    if (std::getenv("KESTRION_WRITE_GOLDEN")) std::ofstream(golden) << dump;
    // If the file cannot be opened, the expected text is empty and the comparison fails, as the
    // dump at least has its title line.
    std::ifstream in(golden);
    const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(dump, expected);
    EXPECT_EQ(title.layouts, 1) << "the title is laid out at once";
}

}  // namespace
