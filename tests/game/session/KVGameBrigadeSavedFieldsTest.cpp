// The brigade's saved fields and the commandable object's under it: each away from its default,
// saved, read into a fresh session and saved again, they come back the same; and the marks its
// units read survive a save.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SavedSessionWorld.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeSaved.h"
#include "game/nav/KVPathRegion.h"
#include "game/nav/KVPressurePlate.h"
#include "game/session/KVGame.h"
#include "rv3/xml/RV3XMLTree.h"
#include "SavedText.h"

namespace savedfieldstest {

const std::string kSessionDocument = std::string(KESTRION_TEST_DATA_DIR) + "/scenario/session.xml";
constexpr uint32_t kKing = 65536;

// The fixture document with its king (the first brigade) carrying, besides what it has there,
// every field the document leaves at its default but three: a king that leads no group writes
// no offset of a group slot (the group's rear carries one in the document), a dummy has no men,
// and the fixture has no experience table for a level above 0. The factions, which a loaded
// session takes from its scenario and this one has none of, are the next test's.
std::string DocumentWithEveryField() {
    std::string text = mapgametest::FileText(kSessionDocument);
    const std::size_t king = text.find("<id>65536</id>");
    const std::size_t start = text.rfind("<brigade", king);
    const auto replace = [&](const std::string& from, const std::string& to) {
        const std::size_t at = text.find(from, start);
        EXPECT_NE(std::string::npos, at) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
    };
    replace("<scripttag/>", "<scripttag>guard</scripttag>");
    replace("<formationlocaltarget>",
            "<scripted>true</scripted><invulnerable>true</invulnerable><name>Strings</name>"
            "<tooltip>GROUPNAME</tooltip><pedia>TYPENAME</pedia><initiative>1</initiative>"
            "<engineering>4</engineering><captivestate>rebel</captivestate><numunits>5</numunits>"
            "<protected>true</protected><separation>false</separation><spreadkind>1</spreadkind>"
            "<meleetimer>0.25</meleetimer><brigadehittimer>0.5</brigadehittimer><otherhittimer>1.5</otherhittimer>"
            "<formationlocaltarget>");
    return text;
}

// The element names of the king's saved fields, each of which the first save must hold.
const std::vector<std::string> kKingFields = {
    "scripttag", "id", "scripted", "invulnerable", "name", "tooltip", "pedia",
    "morale", "skillpoints", "xp", "logistics", "initiative", "heroics", "engineering", "pos", "dir",
    "region", "pressureplate", "home", "captivestate", "king", "supplies", "homecitynumber", "numreinforcements",
    "recruitprogress", "numunits", "formationlocaltarget", "pathpos", "path", "protected", "separation",
    "spreadkind", "meleetimer", "brigadehittimer", "otherhittimer"};

class BrigadeSavedFieldsTest : public testing::Test {
protected:
    BrigadeSavedFieldsTest() {
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    std::string Path(const std::string& name) const { return (m_folder / name).string(); }

    savedsession::BuiltStringTables tables;
    savedsession::FixedClock        clock;

private:
    std::filesystem::path m_folder = std::filesystem::path(KESTRION_TEST_HOME) / "brigade-saved-fields";
};

TEST_F(BrigadeSavedFieldsTest, EveryFieldAwayFromItsDefaultComesBackFromAFreshSession) {
    std::ofstream(Path("every field.xml"), std::ios::binary) << DocumentWithEveryField();
    savedsession::SessionWorld first;
    first.Load(Path("every field.xml"));
    first.Save(Path("first"), true);
    const std::string saved = mapgametest::FileText(Path("first"));

    const std::size_t king = saved.find("<id>65536</id>");
    ASSERT_NE(std::string::npos, king);
    const std::string element =
        saved.substr(saved.rfind("<brigade", king), saved.find("</brigade>", king) - saved.rfind("<brigade", king));
    for (const std::string& name : kKingFields) {
        const std::size_t at = element.find("<" + name);
        EXPECT_TRUE(at != std::string::npos && element.compare(at + name.size() + 1, 3, "/>") != 0 &&
                    element.compare(at + name.size() + 1, name.size() + 3, "></" + name) != 0)
            << name << " was not saved";
    }

    savedsession::SessionWorld fresh;
    fresh.Load(Path("first"));
    fresh.Save(Path("again"), true);
    EXPECT_EQ("same", sessiontest::Difference(saved, mapgametest::FileText(Path("again"))));

    const auto& was = dynamic_cast<const KVBrigade&>(first.game->GetObjectById(kKing));
    const auto& is = dynamic_cast<const KVBrigade&>(fresh.game->GetObjectById(kKing));
    EXPECT_EQ("guard", is.GetScriptTag());
    EXPECT_EQ(was.GetScriptTag(), is.GetScriptTag());
    EXPECT_EQ(was.GetFlags(), is.GetFlags());
    EXPECT_TRUE(is.GetFlags() & KVBrigade::kFlagScripted);
    EXPECT_TRUE(is.GetFlags() & KVBrigade::kFlagInvulnerable);
    EXPECT_TRUE(is.GetFlags() & KVBrigade::kFlagKing);
    EXPECT_EQ(was.GetNameIndex(), is.GetNameIndex());
    EXPECT_EQ(0.75f, is.GetMorale());
    EXPECT_EQ(3, is.GetSkillPoints());
    EXPECT_EQ(120.5f, is.GetXP());
    EXPECT_EQ((std::array<int32_t, 4>{1, 3, 2, 4}), is.GetSkillLevels()) << "initiative, logistics, heroics, engineering";
    EXPECT_EQ(was.GetPosition().x, is.GetPosition().x);
    EXPECT_EQ(was.GetPosition().y, is.GetPosition().y);
    EXPECT_EQ(was.GetFacing().y, is.GetFacing().y);
    EXPECT_EQ(4, is.GetPathRegion()->GetId());
    ASSERT_EQ(1u, is.GetPressurePlates().size());
    EXPECT_EQ("gate", is.GetPressurePlates().front()->GetName());
    EXPECT_EQ(700u, is.GetHome()->GetID());
    EXPECT_EQ(KVBrigade::BrigadeCaptiveState::Rebel, is.GetCaptiveState());
    EXPECT_EQ(15.5f, is.GetSupplies());
    EXPECT_EQ(2, is.GetHomeCityNumber());
    EXPECT_EQ(0.25f, is.GetRecruitProgress());
    EXPECT_EQ(5u, is.GetUnits().size());
    EXPECT_NE(nullptr, is.GetGroupLinks().GetFormation(KVBrigade::FormationSlotLocalTarget));
    ASSERT_NE(nullptr, is.GetPath());
    EXPECT_EQ(1.5f, is.GetPathPosition());
    EXPECT_EQ(0.25f, is.GetCombatTimer(0));
    EXPECT_EQ(0.5f, is.GetCombatTimer(1));
    EXPECT_EQ(1.5f, is.GetCombatTimer(2));
}

using savedtext::Text;

RV3XMLTree Saved(KVBrigade& brigade) {
    RV3XMLTree element(L"brigade");
    KVBrigade* bound = &brigade;
    RV3Serializer<KVBrigade*>().Bind(&bound).WriteXML(element);
    return element;
}

// The brigade itself, as the game list holds it (which owns it), of the fixture's foot type.
KVBrigade& RealBrigade(savedsession::SessionWorld& world) {
    auto& entities = dynamic_cast<RV3EntityManager&>(*world.GetEntityManager());
    auto* type = dynamic_cast<KVBrigadeType*>(entities.FindEntityType("brigade", "sessionfoot", KVBrigadeType::kClassId));
    return *new KVBrigade(dynamic_cast<RV3App*>(type->GetApp()), type);
}

// The player's mark against attacking it, the separation switch and the loose spread steer its
// units, and the combat timers tell how long ago it fought; a loaded game that dropped them would
// fight, march and recruit otherwise. The commandable
// object's factions go by name into the fresh session's table.
TEST_F(BrigadeSavedFieldsTest, TheMarksItsUnitsReadAndItsFactionsSurviveASave) {
    RV3XMLTree saved;
    {
        savedsession::SessionWorld world;
        world.AddFaction("Athens");
        world.AddFaction("Sparta");
        KVBrigade& brigade = RealBrigade(world);
        // Read in where it stands, in region 3, with its men.
        RV3XMLTree standing;
        standing.LoadTextFromMemory("<brigade><pos>190.08 86.4</pos><dir>0 1</dir></brigade>");
        brigade.Load(standing);
        brigade.AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
        brigade.SetProtected(true);
        brigade.SetSeparation(false);
        brigade.SetSpreadKind(1);
        brigade.SetCombatTimer(0, 0.125f);
        brigade.SetOwnFaction(1);
        brigade.SetCaptorFaction(0);
        saved = Saved(brigade);
        world.game->ClearWorld(true);
    }
    savedsession::SessionWorld fresh;
    fresh.AddFaction("Sparta");
    fresh.AddFaction("Athens");
    KVBrigade& loaded = RealBrigade(fresh);
    loaded.Load(saved);
    EXPECT_TRUE(loaded.IsProtected());
    EXPECT_FALSE(loaded.UsesSeparation());
    EXPECT_EQ(1, loaded.GetSpreadKind());
    EXPECT_EQ(0.125f, loaded.GetCombatTimer(0)) << "a fight an eighth of a day before the save";
    EXPECT_EQ(10.0f, loaded.GetCombatTimer(1)) << "no hit: at its cap";
    EXPECT_EQ(0, loaded.GetOwnFactionIndex()) << "Sparta";
    EXPECT_EQ(1, loaded.GetCaptorFaction()) << "Athens";
    EXPECT_EQ(Text(saved), Text(Saved(loaded)));
    fresh.game->ClearWorld(true);
}

// A facing the game turned to lies a hair off unit length; read back it must be the same bits, or
// the loaded game faces, and then walks, a hair away from the saved one. One written by hand is
// made unit.
TEST_F(BrigadeSavedFieldsTest, AFacingComesBackAsSavedAndOneWrittenByHandIsMadeUnit) {
    const struct {
        const char* dir;
        float       x, y;
    } cases[] = {
        {"0.6507914 -0.75925654", 0.6507914f, -0.75925654f},
        {"0.919145 0.393919", 0.919145f, 0.393919f},
        {"0 2", 0.0f, 1.0f},
        {"3 -4", 0.6f, -0.8f},
        {"0 0", 0.0f, 0.0f},
    };
    savedsession::SessionWorld world;
    KVBrigade& brigade = RealBrigade(world);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dir);
        RV3XMLTree element;
        element.LoadTextFromMemory(std::string("<brigade><pos>190.08 86.4</pos><dir>") + c.dir + "</dir></brigade>");
        brigade.Load(element);
        RV3Vector facing;
        brigade.GetDirection(facing);
        EXPECT_FLOAT_EQ(c.x, facing.x);
        EXPECT_FLOAT_EQ(c.y, facing.y);
        if (std::string(c.dir).find('.') == std::string::npos) continue;
        EXPECT_EQ(c.x, facing.x) << "to the last bit";
        EXPECT_EQ(c.y, facing.y) << "to the last bit";
    }
    world.game->ClearWorld(true);
}

}  // namespace savedfieldstest
