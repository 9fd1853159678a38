// The home-city popup over the data set's popup types: which cities it lists
// and in what order, the figures it shows, when the mouse closes it and what
// its two links do.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../brigades/BrigadeHelperTestSupport.h"
#include "../gamescene/GameSceneTestSupport.h"
#include "../session/SessionTestKinds.h"
#include "EntityMarkup.h"
#include "game/camera/CameraLogic.h"
#include "game/dialogs/KVAssetList.h"
#include "game/dialogs/KVDialogManager.h"
#include "game/dialogs/KVHomeCityPopup.h"
#include "game/factions/KVEntityFaction.h"
#include "platform/gfx9/null/NullBackend.h"
#include "rv3/app/RV3Display.h"
#include "rv3/app/RV3EngineEntityClasses.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/gui/RV3EntityGUISprite.h"
#include "rv3/input/RV3CursorManager.h"
#include "rv3/resources/RV3ScreenResource.h"
#include "rv3/xml/RV3XMLBasicType.h"
#include "rv3/xml/RV3XMLDataAny.h"
#include "rv3/xml/RV3XMLTree.h"

namespace homecitypopuptest {

// Counts the refreshes instead of doing them, so a test can tell whether a click asked for one.
struct RefreshCounting : KVDialogManager {
    void RefreshAssetList() override { ++refreshes; }
    int refreshes = 0;
};

struct RecordingCamera : CameraLogic {
    // The game takes ownership of the camera, so the points go into a vector of the fixture, where
    // the tests can read them.
    explicit RecordingCamera(std::vector<RV3Vector>& moves) : moves(moves) {}
    bool MoveTo(RV3EntityGUIScene*, const RV3Vector& point, bool, float, float, float) override {
        moves.push_back(point);
        return true;
    }
    void LoadSettings() override {}
    void Update(float) override {}
    void UpdateTransform(int32_t, RV3EntityGUIScene*) override {}
    int32_t GetActionCursor() const override { return kNoCursor; }
    bool IsLocked() const override { return false; }
    std::vector<RV3Vector>& moves;
};

// The two values decide how many recruits a brigade lacks: missing men times recruits per man. An
// empty brigade of 100 at 1.2 needs 120.
struct Type : kvhelpertest::HelperType {
    Type(uint32_t units, float recruitsPerMan) {
        SetBaseUnits(units);
        Set(KVBrigadeType::kRecruitsPerMan, recruitsPerMan);
    }
};

// Returns the file's bytes unchanged. A file that cannot be opened gives an empty text, not an
// error.
std::string DataFile(const char* name) {
    std::ifstream in(std::string(KESTRION_DATA_DIR) + "/resources/data/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class HomeCityPopupTest : public gamescenetest::GameSceneFixture {
protected:
    HomeCityPopupTest() : GameSceneFixture(SessionOf({"neutral", "athens"}, 1, true)) {
        session.GetDisplay()->AttachDevice(gfx9::null::CreateTestDevice());
        session.GetPrimaryScreen()->SetSize(1024, 768);
        auto& entities = dynamic_cast<RV3EntityManager&>(*session.GetEntityManager());
        // The engine's classes are registered before the markup is loaded, and both data files go
        // in as one text.
        RegisterEngineEntityClasses(entities);
        EXPECT_EQ(testsupport::LoadEntityMarkup(entities, DataFile("guiboxes.xnt") + DataFile("dialogs.xnt"), &session),
                  "");
        auto dialogs = std::make_unique<RefreshCounting>();
        // The address is taken before the pointer is moved away. It stays valid for as long as the
        // scene keeps this dialog manager.
        refreshes = &dialogs->refreshes;
        scene->SetDialogManager(std::move(dialogs));
        game->SetGameScene(scene.get());
        game->SetCameraLogic(std::make_unique<RecordingCamera>(moves));
        brigade.SetOwnFaction(1);
        brigade.Spread(RV3Vector(0.0f, 0.0f), 1.0f);
    }
    ~HomeCityPopupTest() override {
        // This body runs before the members and the base class are destroyed, so the game no
        // longer points to the scene and the brigades are gone by then.
        game->SetGameScene(nullptr);
        brigades.Clear();
    }

    // A city of the faction's list at the point with that many recruits.
    sessiontest::TestCity& City(uint32_t id, float x, float recruits, int32_t faction = 1) {
        auto* city = new sessiontest::TestCity(&session, RV3Vector(x, 0.0f));
        city->SetID(id);
        city->SetOwnFaction(faction);
        city->SetAvailableRecruits(recruits);
        const KVEntityFaction::CityRef ref = game->GetCities().Insert(city);
        // The city joins the list of faction 1 whatever faction it was given. A city of faction 2
        // thus sits in the list the popup reads, and must be filtered out by its own faction.
        game->GetFaction(1)->GetCities().push_back(ref);
        game->RegisterCmdObject(city->GetListRef());
        return *city;
    }
    // The popup is made and initialised on first use and then reused, so a second Open in a test
    // also checks that the old list is replaced.
    KVHomeCityPopup& Popup() {
        if (!popup) {
            popup = std::make_unique<KVHomeCityPopup>(&session, &list);
            popup->Init();
        }
        return *popup;
    }
    void Open(const RV3Vector& at = RV3Vector(0.2f, 0.3f)) { Popup().Open(at, brigade.Self()); }
    // The city IDs of the list's name links, top to bottom.
    std::vector<int32_t> Listed() {
        // Walks the direct children of the page. Text has no tree and the arrow links carry gotoid
        // instead of cityid, so each entry adds its number once.
        std::vector<int32_t> ids;
        for (const RV3XMLElement* child : Popup().GetListPage()->GetXML().GetChildren())
            if (const RV3XMLTree* link = child->AsTree())
                if (const RV3XMLDataAny* id = link->FindAttribute(L"cityid")) ids.push_back(id->GetInt());
        return ids;
    }
    // The link is built here, not looked up in the page, so a click also works on a closed popup.
    // The attribute decides the action: gotoid for the arrow, cityid for the name.
    void Click(const wchar_t* attribute, uint32_t id) {
        RV3XMLTree link(L"a");
        link.SetAttribute(attribute, new RV3XMLInt(static_cast<int32_t>(id)));
        Popup().GetListPage()->anchorCallback({Popup().GetListPage(), &link});
    }
    bool Shown() { return Popup().GetBackground()->IsVisible(); }

    // The order of these members matters. The brigade is created from the type and the world above
    // it, and the popup, which holds a pointer to the list, is destroyed before the list.
    Type                             foot{100, 1.0f};
    kvhelpertest::HelperWorld        brigades{*game};
    // Refers into the world's brigades and must not be used after brigades.Clear().
    kvhelpertest::HelperBrigade&     brigade = brigades.Add(1, foot, 100);
    KVAssetList                      list{nullptr};
    std::unique_ptr<KVHomeCityPopup> popup;
    int*                             refreshes = nullptr;
    std::vector<RV3Vector>           moves;
};

TEST_F(HomeCityPopupTest, CitiesThatCanFillTheBrigadeComeFirstNearestFirstThenByRecruits) {
    City(60, 50.0f, 200.0f);  // P: can fill, far
    City(61, 10.0f, 150.0f);  // Q: can fill, near
    City(62, 5.0f, 50.0f);    // R: cannot
    brigades.Clear();
    kvhelpertest::HelperBrigade& short120 = brigades.Add(2, foot, 0);
    short120.SetOwnFaction(1);
    // With 0 of 100 men the need is 100 x 1.2 = 120. The 200 and 150 recruits suffice and are
    // ordered by distance, 10 before 50; the city with 50 comes last although it is the nearest.
    foot.Set(KVBrigadeType::kRecruitsPerMan, 1.2f);
    Popup().Open(RV3Vector(), short120.Self());
    EXPECT_EQ(Listed(), (std::vector<int32_t>{61, 60, 62})) << "need 120: Q, P, R";

    // With 100 of 100 men nothing is needed, so every city can fill the brigade and the distances
    // 5, 10 and 50 alone give the order.
    kvhelpertest::HelperBrigade& full = brigades.Add(3, foot, 100);
    full.SetOwnFaction(1);
    Popup().Open(RV3Vector(), full.Self());
    EXPECT_EQ(Listed(), (std::vector<int32_t>{62, 61, 60})) << "at full strength: by distance alone";
}

TEST_F(HomeCityPopupTest, TheHomeAndCitiesOfAnotherFactionOrRebellionAreNeverListed) {
    sessiontest::TestCity& home = City(60, 5.0f, 10.0f);
    brigade.SetHomeLink(home.GetListRef());
    Open();
    // The home is the single city so far, so leaving it out empties the list, and the page must
    // say so in words.
    EXPECT_TRUE(Listed().empty());
    const std::wstring alone = ToWide(gamescenetest::Text(Popup().GetListPage()->GetXML()));
    EXPECT_NE(alone.find(L"No other valid cities."), std::wstring::npos) << ToUTF8(alone);

    City(61, 6.0f, 10.0f, 2);
    City(62, 7.0f, 10.0f).SetFlags(KVBrigade::kFlagCityDontRebel);
    // The one valid city, which shows that the others are filtered and the list is not just empty.
    City(63, 8.0f, 10.0f);
    Open();
    EXPECT_EQ(Listed(), std::vector<int32_t>{63});
}

TEST_F(HomeCityPopupTest, AnEntryNamesTheCityLinksItsArrowAndShowsRoundedRecruitsOfCapacity) {
    sessiontest::TestCity& city = City(60, 5.0f, 12.5f);
    // The capacity shown is ten times this value, 4 giving 40, and the 12.5 recruits round up to
    // 13.
    city.SetNativePopulation(4.0f);
    Open();
    EXPECT_EQ(gamescenetest::Text(Popup().GetListPage()->GetXML()),
              "<p><a cityid='60'>city</a><a gotoid='60'><img src='pedia_GotoArrow.png'/></a> (<img "
              "src='pedia_RecruitIcon'/>13/40)<br/></p>");
    const std::string title = gamescenetest::Text(Popup().GetTitlePage()->GetXML());
    EXPECT_NE(title.find("Select New Home City"), std::string::npos) << title;
}

TEST_F(HomeCityPopupTest, CountsNo32BitIntegerHoldsShowAsItsNearestEndInsteadOfRaising) {
    sessiontest::TestCity& city = City(60, 5.0f, 3.0e9f);
    // Both numbers leave the 32-bit range: 3.0e9 recruits lie above 2147483647, and ten times
    // -4.0e8 is -4.0e9, below -2147483648.
    city.SetNativePopulation(-4.0e8f);
    ASSERT_NO_THROW(Open());
    const std::string list = gamescenetest::Text(Popup().GetListPage()->GetXML());
    EXPECT_NE(list.find("2147483647/-2147483648)"), std::string::npos) << list;
}

TEST_F(HomeCityPopupTest, OpensAtThePositionAndClosesWhenTheMouseStraysTooFar) {
    City(60, 5.0f, 10.0f);
    EXPECT_FALSE(Shown());
    Open(RV3Vector(0.2f, 0.3f));
    ASSERT_TRUE(Shown());
    EXPECT_TRUE(Popup().GetListPage()->IsVisible());
    const RV3Vector& at = Popup().GetBackground()->GetPos();
    EXPECT_FLOAT_EQ(at.x, 0.2f);
    EXPECT_FLOAT_EQ(at.y, 0.3f);
    // The list starts 0.05 below the popup's top edge, at 0.35.
    EXPECT_FLOAT_EQ(Popup().GetListPage()->GetPos().y, 0.3f + 0.0125f + 0.0375f);
    EXPECT_FLOAT_EQ(Popup().GetListPage()->GetHeight(), 0.1875f);

    // The background is 0.275 wide, so its right edge is at 0.475 and the first cursor position,
    // 0.505, lies 0.03 beyond it.
    const float right = 0.2f + 0.275f;
    session.GetCursorManager().SetClipPosition(RV3Vector(right + 0.03f, 0.4f));
    Popup().Think();
    EXPECT_TRUE(Shown()) << "0.03 outside";
    // Here x is within the popup and y is 0.26, which is 0.04 above the top. The two positions
    // place the tolerated distance between 0.03 and 0.04.
    session.GetCursorManager().SetClipPosition(RV3Vector(0.3f, 0.3f - 0.04f));
    Popup().Think();
    EXPECT_FALSE(Shown()) << "0.04 above";
    EXPECT_FALSE(Popup().GetTitlePage()->IsVisible());
}

TEST_F(HomeCityPopupTest, TheArrowMovesTheCameraAndANameChangesTheHomeAndCloses) {
    City(60, 5.0f, 10.0f);
    sessiontest::TestCity& argos = City(61, 9.0f, 10.0f);
    Open();
    Click(L"gotoid", 61);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_FLOAT_EQ(moves[0].x, 9.0f);
    // The arrow leaves the popup open and asks for no refresh, so the player can look at several
    // cities before choosing.
    EXPECT_TRUE(Shown());
    EXPECT_EQ(*refreshes, 0);

    Click(L"cityid", 61);
    EXPECT_EQ(brigade.GetHome().Get(), &argos);
    EXPECT_EQ(*refreshes, 1);
    EXPECT_FALSE(Shown());
    // City 61 is the home by now and would be left out if the list were rebuilt, so its presence
    // shows that closing does not rebuild it.
    EXPECT_EQ(Listed(), (std::vector<int32_t>{60, 61})) << "the list stays until the next opening";

    // The popup still refers to a brigade that no longer exists. The click has to cope with that,
    // and the count goes from 1 to 2.
    brigades.Clear();
    Click(L"cityid", 60);
    EXPECT_EQ(*refreshes, 2) << "a brigade gone changes nothing but still refreshes";
}

TEST_F(HomeCityPopupTest, AnElementThatIsNotMadeIsReportedByClassAndType) {
    KVAssetList bare(nullptr);
    // Without an application no element can be made, so Init fails at the background. The shared
    // Popup helper is not used because it calls Init itself.
    KVHomeCityPopup lacking(nullptr, &bare);
    try {
        lacking.Init();
        // Reached when nothing was thrown; without it the test would pass silently in that case.
        ADD_FAILURE() << "made without an application";
    } catch (const RV3Exception& error) {
        EXPECT_STREQ(error.what(), "Error initializing Home City Popup. GUI Element (guisprite, HCPopupBackground) not found.");
    }
}

}  // namespace homecitypopuptest
