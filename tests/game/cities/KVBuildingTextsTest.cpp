// What the interface shows of buildings: names, gauge rows, progress lines and notices, as macro
// strings of the game's table (index and arguments).

#include <gtest/gtest.h>

#include <map>

#include "../world/CmdObjectTestKinds.h"
#include "BuildingKinds.h"
#include "BuildingTestCommands.h"
#include "game/world/KVSessionConstants.h"
#include "rv3/core/RV3Language.h"
#include "rv3/gui/RV3EntityGUISprite.h"
#include "rv3/gui/RV3EntityGUISpriteGroup.h"
#include "rv3/gui/RV3EntityGUIWindow.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

using namespace kvbuildingtest;

namespace {

using Cmd = KVEntityCommandType;

// Compares the macro strings that buildings hand to the interface by table index and by argument,
// mostly without expanding them. Names are looked up in the language table at run time, and a
// macro string's arguments are flattened into a map so that a whole set can be compared at once.
// The fixture supplies a world for each test, and it outlives the locals of the test body. Tests
// that register local factions, or give a building a command of a local type, therefore undo that
// before they return.
uint32_t Index(const std::string& name) { return GetLanguage(kLanguageKV).GetIndex(name); }
// Two look-ups: the owner's name gives its index, and that index with a field number gives the
// text. In these tests field 2 is the title, 3 the description, and 881 and 882 the name and
// description of ruins. The result is signed to compare with StringIndex.
int32_t Pair(const std::string& owner, uint32_t field) {
    return static_cast<int32_t>(GetLanguage(kLanguageKV).GetPairIndex(Index(owner), field));
}

// The macro string's arguments by name, each as its value's text; a nested text by its index.
std::map<std::wstring, std::wstring> Arguments(const RV3MacroString& text) {
    std::map<std::wstring, std::wstring> found;
    for (const auto& argument : text.Arguments()) {
        // A nested macro string is itself an argument, so the cast tells it from a plain value.
        // The # keeps the two apart: nested text 5275 becomes "#5275", while a plain 5275 stays
        // "5275".
        if (const auto* nested = dynamic_cast<const RV3MacroString*>(argument.get()))
            found[argument->Name()] = L"#" + std::to_wstring(nested->StringIndex());
        else
            found[argument->Name()] = argument->ValueText();
    }
    return found;
}

// Must write a reference exactly as Arguments does, or no nested text would compare equal.
std::wstring TextRef(int32_t index) { return L"#" + std::to_wstring(index); }

// A definition whose "lost" notice has no text.
struct MuteType : KVEntityBuildingType {
    // The index is zeroed in the constructor body, after the base has been built from the node, so
    // the base cannot overwrite it. CreateInstance can return null because the test constructs its
    // building directly.
    explicit MuteType(RV3ConfigNode* node) : KVEntityBuildingType(nullptr, node) { m_messages[kMsgLost] = 0; }
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return nullptr; }
};

class BuildingTexts : public ::testing::Test {
protected:
    BuildingWorld world;
};

TEST_F(BuildingTexts, NamesComeFromTheMapNameOrTheArticleAndRuinsHaveTheirOwn) {
    TestPlain& houses = world.Make<TestPlain>("barracks", "building", 1, 1);
    const int32_t title = Pair("BuildingHouses", 2);
    EXPECT_EQ(houses.GetTitle().StringIndex(), title);
    EXPECT_EQ(houses.GetDisplayName().StringIndex(), title);
    // Without a map name the %NAME% argument is still there, but empty.
    EXPECT_EQ(Arguments(houses.GetDisplayName()), (std::map<std::wstring, std::wstring>{{L"%NAME%", L""}}));

    // Stage 0 makes the building a ruin. Once it has a map name, GetTitle gives that name, while
    // the display name keeps the ruin text and takes the map name as its %NAME% argument.
    houses.SetStage(0.0f);
    EXPECT_EQ(houses.GetDisplayName().StringIndex(), Pair("BuildingHouses", 881));
    houses.SetNameIndex(static_cast<int32_t>(Index("Delos")));
    EXPECT_EQ(houses.GetTitle().StringIndex(), Pair("Delos", 2));
    EXPECT_EQ(houses.GetDisplayName().StringIndex(), Pair("BuildingHouses", 881));
    EXPECT_EQ(Arguments(houses.GetDisplayName()).at(L"%NAME%"), TextRef(Pair("Delos", 2)));
    EXPECT_EQ(houses.GetDisplayName().Expand(), L"Ruined houses Delos");
}

TEST_F(BuildingTexts, ATypeWithoutArticleCannotBeNamed) {
    // The definition has no article element and the building gets no map name, so neither getter
    // has a text to fall back on. Both throw, with the type's name in brackets.
    ASSERT_EQ(world.Load("<entity><class>building</class><type>nameless</type><buildingstage/></entity>"), "");
    TestPlain& nameless = world.Make<TestPlain>("nameless", "building", 1, 1);
    EXPECT_EQ(kvworldtest::ThrownMessage([&] { nameless.GetTitle(); }),
              "String index not defined for building. (nameless)");
    EXPECT_EQ(kvworldtest::ThrownMessage([&] { nameless.GetDisplayName(); }),
              "String index not defined for building. (nameless)");
}

TEST_F(BuildingTexts, TheConstructionRowShowsTheStageInHundredths) {
    TestPlain& houses = world.Make<TestPlain>("barracks", "building", 1, 1);
    // The hundredths are cut off, not rounded: 2.999 gives 299.9 and shows as 299.
    const std::pair<float, std::wstring> cases[] = {{2.999f, L"299"}, {0.5f, L"50"}, {1.0f, L"100"}};
    for (const auto& [stage, shown] : cases) {
        houses.SetStage(stage);
        RV3MacroString* status = houses.GetStatusText(16, 2);
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(status->StringIndex(), 3671);
        EXPECT_EQ(Arguments(*status).at(L"%STAGE%"), shown) << stage;
    }
    // A row this building has no text for gives null, so callers must test the result.
    EXPECT_EQ(houses.GetStatusText(17, 0), nullptr);
    RV3MacroString* details = houses.GetDetailsText(16);
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->StringIndex(), 3583);
    EXPECT_EQ(Arguments(*details), (std::map<std::wstring, std::wstring>{
                                       {L"%TITLE%", TextRef(5275)}, {L"%TOOLTIP%", TextRef(5276)},
                                       {L"%TIPCOMMAND%", TextRef(-1)}}));
}

TEST_F(BuildingTexts, TheProgressLineShowsWorkersBonusAndProgressOfTheStage) {
    TestPlain& houses = world.Make<TestPlain>("barracks", "building", 1, 1);
    CommandType construct(&world.app, Cmd::kConstruct, Index("CmdConstruct"));
    CommandType destruct(&world.app, Cmd::kDestruct, Index("CmdConstruct"));
    struct Case {
        CommandType* type;
        float        stage;
        float        fraction;
        int32_t      progress;
    };
    // Construction shows how much of the current stage is built, so 1.25 gives 0.25 and 25, and a
    // whole stage counts as full, not as empty. Demolition runs the other way: 1.0 has nothing
    // done yet, and 0.75 gives 1 - 0.75 = 0.25.
    const Case cases[] = {{&construct, 1.0f, 1.0f, 100}, {&construct, 1.25f, 0.25f, 25},
                          {&destruct, 1.0f, 0.0f, 0},    {&destruct, 0.75f, 0.25f, 25}};
    for (const Case& c : cases) {
        houses.SetStage(c.stage);
        auto* command = new KVEntityCommand(c.type);
        command->SetIntVariable(KVEntityCommandType::kWorkRate, 12);
        houses.SetRunningCommand(command);
        KVProgressInfo progress;
        // Set to a value other than 0 so that the check below proves the call writes the flags.
        progress.flags = 7;
        houses.GetProgressInfo(progress);
        EXPECT_FLOAT_EQ(progress.fraction, c.fraction) << c.stage;
        EXPECT_EQ(progress.flags, 0u);
        EXPECT_EQ(progress.text.StringIndex(), 3691);
        EXPECT_EQ(Arguments(progress.text),
                  (std::map<std::wstring, std::wstring>{{L"%COMMAND%", TextRef(Pair("CmdConstruct", 275))},
                                                        {L"%RATE%", L"12"},
                                                        {L"%BONUS%", L"0"},
                                                        {L"%PROGRESS%", std::to_wstring(c.progress)}}))
            << c.stage;
    }
    // Takes the command off the building before the local command types go. With no command
    // running, GetProgressInfo leaves the struct as it was, so the 7 set below survives.
    houses.SetRunningCommand(nullptr);
    KVProgressInfo untouched;
    untouched.flags = 7;
    houses.GetProgressInfo(untouched);
    EXPECT_EQ(untouched.flags, 7u);
}

TEST_F(BuildingTexts, NoticesFillTheirTitleFactionsAndCameraLink) {
    // The types are declared before the factions that point to them, so they are destroyed after
    // them.
    kvworldtest::TestFactionType nobody("nobody"), athens("athens"), sparta("sparta");
    // The notices name the factions as the player reads them, not by their definitions' keys.
    athens.SetArticleIndex(Index("Abdera"));
    sparta.SetArticleIndex(Index("Teos"));
    kvworldtest::TestFaction none(&nobody), owner(&athens), raider(&sparta);
    // Joins the text of the CDATA children and skips other kinds of child. The id must exist in
    // the notice, as the result of the search is used without a test.
    const auto filled = [](const RV3XMLTree& notice, const wchar_t* id) {
        std::wstring text;
        for (const RV3XMLElement* child : notice.FindChildById(id, true)->GetChildren())
            if (const auto* data = dynamic_cast<const RV3XMLCData*>(child)) text += data->GetString().Get();
        return text;
    };
    // The position in this list is the faction number: houses belongs to 1, whose name is Abdera,
    // and enemy to 2, whose name is Teos.
    world.game->GetFactions() = {&none, &owner, &raider};
    TestPlain& houses = world.Make<TestPlain>("barracks", "building", 1, 1);
    TestPlain& enemy = world.Make<TestPlain>("barracks", "building", 2, 2);
    houses.Place(12.5f, -3.25f);

    // The caller owns the notice that MakeMessage returns, so each one goes straight into a
    // unique_ptr.
    std::unique_ptr<RV3XMLTree> destroyed(houses.MakeMessage(nullptr, KVEntityBuildingType::kMsgDestroyed, &enemy));
    EXPECT_EQ(destroyed->FindChildById(L"title", true)->GetChildren().size(), 1u);
    const RV3XMLDataAny* link = destroyed->FindChildById(L"gotoanchor", true)->FindAttribute(L"gotopos");
    ASSERT_NE(link, nullptr);
    // No agent is given here: the faction name in this notice is that of the building's owner.
    std::unique_ptr<RV3XMLTree> lost(houses.MakeMessage(nullptr, KVEntityBuildingType::kMsgLost, nullptr));
    EXPECT_EQ(lost->FindChildById(L"factionname", true)->GetChildren().size(), 1u);
    EXPECT_EQ(filled(*lost, L"factionname"), L"Abdera");
    EXPECT_EQ(filled(*destroyed, L"agentfaction"), L"Teos");
    std::unique_ptr<RV3XMLTree> plain(houses.MakeMessage(nullptr, KVEntityBuildingType::kMsgConstructionStarted, &enemy));
    // The construction notice has no element for the agent's faction, even though an agent was
    // passed.
    EXPECT_EQ(plain->FindChildById(L"agentfaction", true), nullptr);
    // The list points at factions on this function's stack, so it is emptied before they go.
    world.game->GetFactions().clear();

    RV3ConfigNode root(nullptr, std::string(), 0);
    const std::string markup = "<entity><class>building</class><type>mute</type><article>BuildingHouses</article>"
                               "<buildingstage/></entity>";
    root.ParseText(markup.c_str(), markup.size());
    MuteType type(root.Children().front().get());
    TestPlain mute(&world.app, &type);
    // The delete frees the notice should the call return instead of throwing.
    EXPECT_EQ(kvworldtest::ThrownMessage([&] { delete mute.MakeMessage(nullptr, KVEntityBuildingType::kMsgLost, nullptr); }),
              "Error getting building message type: 1. No string is defined.");
}

// Hovering ruins, or a mine not yet dug, shows no owner and no bars: the strip is emptied and the
// portrait the last hovered object left is hidden.
TEST_F(BuildingTexts, RuinsAndAnUndugMineShowNoRolloverWindow) {
    kvworldtest::TestFactionType nobody("nobody"), athens("athens");
    kvworldtest::TestFaction none(&nobody), owner(&athens);
    world.game->GetFactions() = {&none, &owner};
    RV3EntityGUIWindow scene(nullptr);
    auto items = std::make_unique<RV3EntityGUIWindow>(nullptr);
    auto strip = std::make_unique<RV3EntityGUISpriteGroup>(nullptr);
    // The references are taken before the windows are moved into their parent, since the
    // unique_ptrs are empty afterwards.
    RV3EntityGUISpriteGroup& icons = *strip;
    auto picture = std::make_unique<RV3EntityGUISprite>(nullptr);
    RV3EntityGUIWindow& portrait = *picture;
    items->AddChild(std::move(picture), "RolloverPortrait", 0.0f);
    items->AddChild(std::move(strip), "RolloverIcons", 0.0f);
    // FillRolloverWindow is given only the scene, so the portrait and the strip have to hang
    // beneath it.
    scene.AddChild(std::move(items), "Items", 0.0f);

    struct Case {
        int   kind;
        float stage;
        // The threshold depends on the kind: a plain building counts as ruins at stage 0, whereas
        // a mine is still undug at 1.0 and shows its window at 1.5.
        bool  shown;
    } const cases[] = {
        {KVWorldObject::kTypeBuilding, 0.0f, false},
        {KVWorldObject::kTypeBuilding, 0.5f, true},
        {KVWorldObject::kTypeMine, 1.0f, false},
        {KVWorldObject::kTypeMine, 1.5f, true},
    };
    uint32_t id = 1;
    for (const Case& c : cases) {
        // Earlier buildings stay in the world, so each case takes a new id.
        KindedBuilding& building = world.Make<KindedBuilding>("barracks", "building", id++, 1, c.kind);
        building.SetStage(c.stage);
        // Starts from the opposite of what is expected, and with a leftover sprite in the strip,
        // so a call that did nothing would fail.
        portrait.SetVisible(!c.shown);
        icons.AddSprite(0.0f, 0.0f, 0.1f, 0.1f, 0.0f, 0.0f, 0.1f, 0.1f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f);
        building.FillRolloverWindow(&scene);
        EXPECT_EQ(portrait.IsVisible(), c.shown) << c.kind << " at " << c.stage;
        if (!c.shown) EXPECT_TRUE(icons.GetQuads().empty()) << c.kind << " at " << c.stage;
        // The shown cases leave sprites behind, which must not carry over into the next case.
        icons.ClearSprites();
    }
    world.game->GetFactions().clear();
}

TEST_F(BuildingTexts, FarmRowsShowOutputAndDamageInTheirColours) {
    KVTuning tuning;
    tuning.winterFarmRate = 0.5f;
    tuning.springFarmRate = 0.625f;
    tuning.summerFarmRate = 1.5f;
    tuning.fallFarmRate = 0.1f;
    world.game->SetTuning(tuning);
    // Day 10 takes the winter rate. The four rates differ enough to tell: with an eighth burnt,
    // spring would show 3, summer 7 and fall 0 where winter shows 2.
    world.game->SetGameDay(10.0f);
    TestFarm& farm = world.Make<TestFarm>("wheatfield", "farm", 1, 1);
    farm.SetBurnLevels(0.125f, 0.0f);

    RV3MacroString* output = farm.GetStatusText(23, 0);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->StringIndex(), 3674);
    // 0.5 a day less an eighth, times 5: 2.1875 shows as 2.
    EXPECT_EQ(Arguments(*output), (std::map<std::wstring, std::wstring>{{L"%FOODRATE%", L"2"}, {L"%CLR%", L"#fff"}}));
    // The damage row reports the first level, 0.125 * 100 = 12.5. The second, 0.5, is the fire now
    // burning and would have shown as 50.
    farm.SetBurnLevels(0.125f, 0.5f);
    RV3MacroString* damage = farm.GetStatusText(24, 1);
    EXPECT_EQ(damage->StringIndex(), 3673);
    // 12.5 rounds away from zero.
    EXPECT_EQ(Arguments(*damage), (std::map<std::wstring, std::wstring>{{L"%DAMAGE%", L"13"}, {L"%CLR%", L"#f00"}}));

    // The seasonal figures are each rate times 5 and ignore the damage still set on the farm:
    // summer gives 1.5 * 5 = 7.5 and shows 8, where an eighth less would be 6.56 and show 7.
    RV3MacroString* seasons = farm.GetDetailsText(23);
    EXPECT_EQ(seasons->StringIndex(), 3583);
    const auto shown = Arguments(*seasons);
    EXPECT_EQ(shown.at(L"%TITLE%"), TextRef(5282));
    EXPECT_EQ(shown.at(L"%WINTER%"), L"3");  // 2.5 goes up
    EXPECT_EQ(shown.at(L"%SPRING%"), L"3");  // 3.125
    EXPECT_EQ(shown.at(L"%SUMMER%"), L"8");  // 7.5
    EXPECT_EQ(shown.at(L"%AUTUMN%"), L"1");  // 0.5
    EXPECT_EQ(Arguments(*farm.GetDetailsText(24)).at(L"%TOOLTIP%"), TextRef(5281));
    // Row 16, the construction row, still works on a farm, with the same text as on a plain
    // building.
    EXPECT_EQ(farm.GetStatusText(16, 0)->StringIndex(), 3671);
    EXPECT_EQ(farm.GetKindName(), L"Farm");

    // The first two entries are the output and damage rows asked for above by the same numbers.
    const int32_t rows[] = {23, 24, 0, 0, 0, 0, 4, 6, 7, 0};
    for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(farm.GetPanelEntry(i), rows[i]) << i;
}

TEST_F(BuildingTexts, AFarmShowsTheFireItsOrdersSetOrPutOut) {
    TestFarm& farm = world.Make<TestFarm>("wheatfield", "farm", 1, 1);
    CommandType burn(&world.app, Cmd::kBurnCrops, Index("CmdConstruct"));
    CommandType douse(&world.app, Cmd::kExtinguishCrops, Index("CmdConstruct"));
    // Only the second level, the active fire, is set, so the 0.4 and 0.6 below can come from
    // nothing else.
    farm.SetBurnLevels(0.0f, 0.4f);
    farm.SetRunningCommand(new KVEntityCommand(&burn));
    // The command has made no progress yet, which selects the idle text 3690, though the fraction
    // already follows the fire.
    KVProgressInfo idle;
    farm.GetProgressInfo(idle);
    EXPECT_FLOAT_EQ(idle.fraction, 0.4f);
    EXPECT_EQ(idle.text.StringIndex(), 3690);

    // Marking progress on the current game day is what switches the line to text 3691.
    farm.GetRunningCommand()->SetLastProgressDay(world.game->GetGameDay());
    KVProgressInfo lit;
    farm.GetProgressInfo(lit);
    EXPECT_EQ(lit.text.StringIndex(), 3691);
    EXPECT_EQ(Arguments(lit.text).at(L"%PROGRESS%"), L"40");

    // Dousing counts what is already out, so the same fire of 0.4 reads as 1 - 0.4 = 0.6.
    farm.SetRunningCommand(new KVEntityCommand(&douse));
    KVProgressInfo doused;
    farm.GetProgressInfo(doused);
    EXPECT_FLOAT_EQ(doused.fraction, 0.6f);
    EXPECT_EQ(Arguments(doused.text).at(L"%PROGRESS%"), L"60");
    // The farm outlives burn and douse, so it must not keep a command that refers to them.
    farm.SetRunningCommand(nullptr);
}

}  // namespace

namespace {

TEST_F(BuildingTexts, TheTooltipDescribesRuinsTheMapNameOrTheTypeAndHidesTheFactionInTheFog) {
    TestPlain& houses = world.Make<TestPlain>("barracks", "building", 1, 1);
    struct Case {
        float   stage;
        bool    named;
        bool    hidden;
        int32_t frame;
        int32_t description;
    };
    // Frame 3637 has a place for the faction and 3583 has none. Ruins and fogged buildings both
    // get 3583, but fog changes only the frame: the last case keeps the description of Delos.
    const Case cases[] = {{0.0f, false, false, 3583, Pair("BuildingHouses", 882)},
                          {1.0f, false, false, 3637, Pair("BuildingHouses", 3)},
                          {1.0f, true, false, 3637, Pair("Delos", 3)},
                          {1.0f, true, true, 3583, Pair("Delos", 3)}};
    for (const Case& c : cases) {
        houses.SetStage(c.stage);
        // Name index 0 means no map name, which brings back the description of the type's article.
        houses.SetNameIndex(c.named ? static_cast<int32_t>(Index("Delos")) : 0);
        houses.SetFogFlags(c.hidden, true);
        RV3MacroString& tooltip = houses.FillTooltip();
        EXPECT_EQ(tooltip.StringIndex(), c.frame) << c.stage << c.named << c.hidden;
        const auto shown = Arguments(tooltip);
        EXPECT_EQ(shown.at(L"%TOOLTIP%"), TextRef(c.description)) << c.stage << c.named;
        EXPECT_EQ(shown.count(L"%FACTION%"), c.frame == 3637 ? 1u : 0u);
    }
}

// The faction's name, the text its type's key names: the key itself is no
// name, and a type without a text shows none.
TEST_F(BuildingTexts, TheTooltipNamesTheFactionByItsTypesText) {
    // Held through pointers, so that a type keeps its address when the vector grows; the factions
    // refer to these objects.
    std::vector<std::unique_ptr<kvworldtest::TestFactionType>> types;
    // The order fixes the faction numbers: the building starts with 1, Abdera, and is later given
    // 2, Nameless, whose key has no text.
    for (const char* key : {"neutral", "Abdera", "Nameless"}) {
        types.push_back(std::make_unique<kvworldtest::TestFactionType>(key));
        world.game->GetFactionTable().AddFaction(new kvworldtest::TestFaction(types.back().get()));
    }
    TestPlain& houses = world.Make<TestPlain>("barracks", "building", 1, 1);
    houses.SetStage(1.0f);
    houses.SetFogFlags(false, true);
    EXPECT_EQ(Arguments(houses.FillTooltip()).at(L"%FACTION%"), TextRef(Pair("Abdera", 2)));
    // Expands the expected index as well, to show that it leads to the readable name and not
    // merely that two indices agree.
    EXPECT_EQ(RV3MacroString(L"", Pair("Abdera", 2), static_cast<int32_t>(kLanguageKV)).Expand(), L"Abdera");
    houses.SetOwnFaction(2);
    // A missing text gives an empty plain value, not a reference to some index.
    EXPECT_EQ(Arguments(houses.FillTooltip()).at(L"%FACTION%"), L"");
    // The buildings go first, then the factions, and the local types last, when the function ends.
    world.game->GetBuildings().Clear();
    world.game->GetFactionTable().Clear();  // before the types the factions are of
}

}  // namespace
