// Brigades and cities through the scenario document's rows, read straight
// into the saved-game session (no check, no clearing), so that the readers'
// own refusals show: the group links, the containers, the brigade's element
// and the city's.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../rv3/types/SznTestSupport.h"
#include "SavedSessionWorld.h"
#include "game/brigades/KVBrigadeSaved.h"
#include "game/cities/KVEntityVilla.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "game/session/KVGameScenario.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using savedsession::SessionBrigade;

// Holds one session that stays alive for a whole test, so what one ReadRaising call reads is still
// there for the next. Tests build on this: they link or load something first, then show what is
// refused because of it.
class sessionBrigadeRowsTest : public testing::Test {
protected:
    // The order fixes the indices the tests pass and expect: Athens is faction 0 and Sparta is 1.
    sessionBrigadeRowsTest() {
        world.AddFaction("Athens");
        world.AddFaction("Sparta");
    }
    // The body runs before the members are destroyed, so the world is emptied while the string
    // tables and the clock still exist.
    ~sessionBrigadeRowsTest() override { world.game->ClearWorld(true); }

    // The error reading the document's items raises; empty when it reads.
    std::string ReadRaising(const std::string& items) {
        // The items are wrapped in a scenario root and read into the live session. Raised gives a
        // marker text when nothing was thrown; it is turned into an empty string so that a test
        // can write success as "".
        const std::string error = szntest::Raised([&] {
            MakeScenarioSerializer(*world.game).ReadXML(szntest::Parse(("<scenario>" + items + "</scenario>").c_str()));
        });
        return error == "<nothing raised>" ? std::string() : error;
    }
    SessionBrigade& Brigade(float x, int32_t faction) {
        SessionBrigade& brigade = world.MakeBrigade("sessionfoot", RV3Vector(x, 86.4f), RV3Vector(0.0f, 1.0f));
        brigade.SetOwnFaction(faction);
        return brigade;
    }
    static std::string Id(const KVBrigade& brigade) { return std::to_string(brigade.GetID()); }
    static std::string Link(const KVBrigade& a, const KVBrigade& b, const char* dir) {
        return "<xref-brigade-brigade brigade1-id='" + Id(a) + "' brigade2-id='" + Id(b) + "' linkdir='" + dir + "'/>";
    }
    // The element the brigade writes.
    static RV3XMLTree Written(KVBrigade& brigade) {
        RV3XMLTree element(L"brigade");
        // Bind takes the address of a brigade pointer, not of the brigade, so a local pointer is
        // needed to have something to bind to.
        KVBrigade* bound = &brigade;
        RV3Serializer<KVBrigade*>().Bind(&bound).WriteXML(element);
        return element;
    }
    static std::vector<std::wstring> Names(const RV3XMLTree& element) {
        std::vector<std::wstring> names;
        for (const RV3XMLElement* child : element.GetChildren())
            if (const RV3XMLTree* tree = child->AsTree()) names.push_back(tree->GetName());
        return names;
    }
    // A brigade element of the session's foot type, its ID and the given fields.
    static std::string Element(uint32_t id, const std::string& fields) {
        // The direction is deliberately of length 2, so that a reader which kept it as written
        // would fail the facing check. No region is given, which makes the reader find one from
        // the position.
        return "<brigade enttype='sessionfoot'><id>" + std::to_string(id) + "</id><pos>190.08 86.4</pos><dir>0 2</dir>" +
               fields + "</brigade>";
    }
    KVBrigade* Loaded(uint32_t id) {
        const KVGame::CmdObjectRef found = world.game->FindCmdObject(id);
        // Null covers both an ID that finds nothing and one that finds an object of another type.
        return found.IsValid() ? dynamic_cast<KVBrigade*>(found.Get()) : nullptr;
    }

    // Members are destroyed in reverse order, so the world goes before the clock and the tables
    // declared ahead of it.
    savedsession::BuiltStringTables tables;
    savedsession::FixedClock        clock;
    savedsession::SessionWorld      world;
};

// The accepted link from a to b fills a's back slot and b's front slot, and the first two cases
// each run into one of them. From a to c, a's own side is taken; from c to b, c is free but b's
// front already holds a.
TEST_F(sessionBrigadeRowsTest, LinksAreRefusedWhereEitherSideIsTakenOrTheFactionsDiffer) {
    SessionBrigade& a = Brigade(178.56f, 0);
    SessionBrigade& b = Brigade(190.08f, 0);
    SessionBrigade& c = Brigade(201.6f, 0);
    SessionBrigade& enemy = Brigade(167.04f, 1);
    ASSERT_EQ("", ReadRaising(Link(a, b, "behind")));
    EXPECT_EQ(&b, a.GetGroupLinks().GetLink(KVBrigade::GroupLinkBack, 0));
    EXPECT_EQ(&a, b.GetGroupLinks().GetLink(KVBrigade::GroupLinkFront, 0)) << "both sides from one record";

    // The IDs are taken as text up front because the expected messages quote them, and because the
    // loop below reuses the name c for the case.
    const std::string ids[] = {Id(a), Id(b), Id(c), Id(enemy)};
    const struct {
        std::string items;
        std::string error;
    } cases[] = {
        {Link(a, c, "behind"), "RV3Exception: Error loading brigade link. Brigade already linked. (" + ids[0] + "  - " +
                                   ids[2] + ")"},
        {Link(c, b, "behind"), "RV3Exception: Error loading brigade link. Adj brigade already linked. (" + ids[2] +
                                   "  - " + ids[1] + ")"},
        {Link(c, enemy, "left"), "RV3Exception: Error linking brigades. Brigades are not controlled by same faction. (" +
                                     ids[2] + ", sessionfoot, 0 -> " + ids[3] + ", sessionfoot, 1)"},
        {"<xref-brigade-brigade brigade1-id='" + ids[0] + "' brigade2-id='4242' linkdir='left'/>",
         "RV3Exception: Could not find object!"},
        {"<brigade-command brigadeid='500'><type>sessionmarch</type></brigade-command>",
         "RV3Exception: Could not find object!"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.error, ReadRaising(c.items)) << c.items;

    // A dummy takes the other side's faction as its captor instead.
    SessionBrigade& dummy = Brigade(190.08f, 0);
    // The mark has to be set before the link is read. Without it, this is the pairing of factions
    // 0 and 1 that was refused above.
    dummy.SetDummy(true);
    EXPECT_EQ("", ReadRaising(Link(dummy, enemy, "front")));
    EXPECT_EQ(1, dummy.GetCaptorFaction());
}

// The brigade is looked up before the container is reported, and the message carries both IDs. ID
// 500 is refused as a brigade although an object has that ID: the reader test below finds it as a
// home of the wrong type.
TEST_F(sessionBrigadeRowsTest, ABrigadeGoesIntoItsContainerOrTheMissingSideIsNamed) {
    SessionBrigade& inside = Brigade(201.6f, 0);
    const std::string id = Id(inside);
    const struct {
        std::string items;
        std::string error;
    } cases[] = {
        {"<xref-brigade-container brigade-id='4242' container-id='710'/>",
         "RV3Exception: Error putting brigade in container. Brigade not found. (4242, 710)"},
        {"<xref-brigade-container brigade-id='" + id + "' container-id='4243'/>",
         "RV3Exception: Error putting brigade in container. Container not found. (" + id + ", 4243)"},
        {"<xref-brigade-container brigade-id='500' container-id='710'/>",
         "RV3Exception: Error putting brigade in container. Brigade not found. (500, 710)"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.error, ReadRaising(c.items)) << c.items;
    // The same brigade was refused with container 4243 just before, so this also shows that the
    // failed row did not stop it from being placed.
    ASSERT_EQ("", ReadRaising("<xref-brigade-container brigade-id='" + id + "' container-id='710'/>"));
    EXPECT_EQ(710u, inside.GetContainer()->GetID());
}

// Four units are the foot type's default number, so a brigade of four writes no numunits. The list
// comparison also fixes the order of the elements that are written regardless.
TEST_F(sessionBrigadeRowsTest, ABrigadeAtItsDefaultsWritesOnlyWhatItMustAndReadsBackAtThem) {
    SessionBrigade& plain = Brigade(190.08f, 0);
    plain.SpawnUnits(4);
    const RV3XMLTree element = Written(plain);
    EXPECT_EQ(L"sessionfoot", element.FindAttribute(L"enttype")->GetString().Get());
    EXPECT_EQ((std::vector<std::wstring>{L"scripttag", L"id", L"faction", L"captorfaction", L"pos", L"dir", L"region"}),
              Names(element));

    // A general sitting in a brigade that carries no troops keeps its unit in the host's list.
    SessionBrigade& general = world.MakeBrigade("sessiongeneral", RV3Vector(190.08f, 86.4f), RV3Vector(0.0f, 1.0f));
    plain.AddContained(general.GetListRef());
    general.SpawnUnits(1);
    // Stops the test here if no unit was spawned, since front() on an empty list is undefined.
    ASSERT_EQ(1u, general.GetUnits().size());
    // The general's unit now stands in both lists. The host counts 4 + 1 = 5, and the writer takes
    // the general's one off again, which gives 4, the default.
    plain.AddUnitEntry(general.GetUnits().front().type, true);
    ASSERT_EQ(5u, plain.GetUnits().size());
    EXPECT_EQ(nullptr, Written(plain).FindChild(L"numunits", false)) << "five units less the general's is the default";
}

TEST_F(sessionBrigadeRowsTest, TheBrigadeReaderTakesTheDefaultsAndRefusesWhatItCannotWire) {
    // Logistics 0 below the type's 1.4, a facing of length 2, one reinforcement of two men.
    ASSERT_EQ("", ReadRaising(Element(70000, "<logistics>0</logistics><numreinforcements>1</numreinforcements>"
                                             "<homecity>Nowhere</homecity>")));
    KVBrigade* read = Loaded(70000);
    ASSERT_NE(nullptr, read);
    // Index 1 is logistics. The saved 0 lies below the type's constant 1.4, which rounds to 1, so
    // 1 is the result.
    EXPECT_EQ(1, read->GetSkillLevels()[1]) << "raised to the type's rounded constant";
    EXPECT_EQ(RV3Vector(0.0f, 1.0f), read->GetFacing());
    // The default four men plus one reinforcement of two: 4 + 1 * 2 = 6.
    EXPECT_EQ(6u, read->GetUnits().size());
    EXPECT_FALSE(read->GetHome().IsValid()) << "a city of no such name is no home";
    EXPECT_EQ(3, read->GetPathRegion()->GetId()) << "found under its position";

    // An unknown city name is passed over without an error, and the home ID given beside it still
    // decides. An unknown home ID, by contrast, raises, as the cases below show.
    ASSERT_EQ("", ReadRaising(Element(70001, "<homecity>Nowhere</homecity><home>700</home>")));
    EXPECT_EQ(700u, Loaded(70001)->GetHome()->GetID());

    // Each brigade element here has an ID of its own, so a case cannot collide with anything an
    // earlier one put into the session.
    const struct {
        std::string items;
        std::string error;
    } cases[] = {
        {"<brigade enttype='nosuch'/>", "RV3Exception: Cannot add entity. Type and/or class not found: brigade, nosuch."},
        {Element(70010, "<home>4242</home>"), "RV3Exception: Brigade home not found: 4242"},
        {Element(70011, "<home>500</home>"), "RV3Exception: Invalid object type found as brigade's home. 500"},
        {Element(70012, "<pressureplate>nowhere</pressureplate>"),
         "RV3Exception: Pressure plate 'nowhere' not found while loading brigade '70012'."},
    };
    for (const auto& c : cases) EXPECT_EQ(c.error, ReadRaising(c.items)) << c.items;
}

// The session has no villa type, so the test defines one from text, creates a villa from it and
// inserts it as building 530 before any brigade names it as home.
TEST_F(sessionBrigadeRowsTest, AVillaTakesTheBrigadeItHomesAsItsOneGeneral) {
    auto& entities = dynamic_cast<RV3EntityManager&>(*world.GetEntityManager());
    entities.RegisterClass(&RV3EntityTypePrototypeOf<KVEntityVillaType>::Instance(), "villa");
    const std::string text = "<entities><entity><class>villa</class><type>sessionvilla</type><article>Abdera</article>"
                             "<buildingstage></buildingstage></entity></entities>";
    RV3ConfigNode root(nullptr, std::string(), 0);
    root.ParseText(text.c_str(), text.size());
    // The outer loop steps over the entities element and the inner one over the definitions in it;
    // here there is a single one, sessionvilla.
    for (const auto& file : root.Children())
        for (const auto& definition : file->Children()) ASSERT_TRUE(entities.LoadEntityType(definition.get(), false));
    std::unique_ptr<RV3EntityBase> made =
        RV3EntityManager::CreateEntityFromType(entities.FindEntityType("villa", "sessionvilla", KVEntityVillaType::kClassId));
    auto* villa = dynamic_cast<KVEntityVilla*>(made.get());
    ASSERT_NE(nullptr, villa);
    // Ownership is given up only after the cast is checked. A failed ASSERT returns from the test,
    // and the unique_ptr would then still free the entity.
    made.release();
    // The ID is set before the insert and must match the home the brigade elements give, 530.
    villa->SetID(530);
    world.game->GetBuildings().Insert(villa);

    ASSERT_EQ("", ReadRaising(Element(70020, "<home>530</home>")));
    KVBrigade* general = Loaded(70020);
    ASSERT_NE(nullptr, general);
    ASSERT_TRUE(villa->HasGeneral()) << "the brigade read names its villa's general";
    EXPECT_EQ(general, villa->GetGeneral().Get());
    EXPECT_EQ(villa, general->GetHome().Get());
    // Starts at the default that is read when the element is absent, so 530 below proves that a
    // home element was written.
    uint32_t home = 0;
    MakeBoundSerializer(&home, 0u).ReadElementNotify(L"home", Written(*general));
    EXPECT_EQ(530u, home) << "and writes the villa back as its home";

    // A villa holds one general, and the number in the second brackets is the newcomer's, 70021,
    // not that of the general already there.
    EXPECT_EQ("RV3Exception: Error setting general's home villa. Villa (530) already has a general (70021).",
              ReadRaising(Element(70021, "<home>530</home>")));
    EXPECT_EQ(general, villa->GetGeneral().Get()) << "the first general stays";
}

// City 700 leaves out totnatpop, so its native population falls back to maxpop, 8, and its
// recruits are 8 * 10 = 80. City 710 gives 2 natives, hence 2 * 10 = 20 despite the same maxpop.
// Walls of 1.7 come back as 1.
TEST_F(sessionBrigadeRowsTest, ACityReadsItsDefaultsFromWhatItHoldsAndAnUnknownIdIsNamed) {
    ASSERT_EQ("", ReadRaising("<city id='700'><id>700</id><walls>1.7</walls><maxpop>8</maxpop><supplies>3</supplies></city>"
                              "<city id='710'><id>710</id><walls>0</walls><maxpop>8</maxpop><totnatpop>2</totnatpop>"
                              "<supplies>0</supplies></city>"));
    const KVCity& abdera = *world.game->GetCities().FindById(700);
    EXPECT_EQ(1.0f, abdera.GetWalls());
    EXPECT_EQ(8.0f, abdera.GetNativePopulation()) << "the population it can hold";
    EXPECT_EQ(80.0f, abdera.GetAvailableRecruits());
    EXPECT_EQ(20.0f, world.game->GetCities().FindById(710)->GetAvailableRecruits()) << "ten for each of two natives";
    // A city row fills in a city the session already has and does not create one, so an ID without
    // a city is an error.
    EXPECT_EQ("RV3Exception: Unable to load city: 720. City not found.", ReadRaising("<city id='720'/>"));
}

}  // namespace
