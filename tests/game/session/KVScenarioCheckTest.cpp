// The look over a scenario document before the session is cleared: the
// version, the includes, and every id the document names.

#include "game/session/KVScenarioCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../world/CmdObjectTestKinds.h"
#include "SessionFixture.h"
#include "SessionTestKinds.h"
#include "game/map/KVMapRegion.h"
#include "game/nav/KVPathRegion.h"
#include "game/session/KVScenarioIncludes.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/win32/RV3Win32FileSystem.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// Map regions 3 and 7; a city of the map (0x20) and one the session made
// (0x10020); a siege's stand-in brigade (0x10050), which the map keeps, and a
// marching one (0x10051), which clearing the session takes away.
class sessionScenarioCheckTest : public sessiontest::SessionFixture {
protected:
    sessionScenarioCheckTest() {
        for (int32_t id : {3, 7}) {
            auto region = std::make_unique<KVMapRegion>();
            region->m_id = id;
            game->GetRegionIndex().AddMapRegion(std::move(region));
        }
        game->GetCities().Insert(sessiontest::Made<sessiontest::TestCity>(0x20, &app));
        game->GetCities().Insert(sessiontest::Made<sessiontest::TestCity>(0x10020, &app));
        for (const bool leadsSiege : {true, false}) {
            auto* brigade = sessiontest::Made<kvworldtest::TestBrigade>(leadsSiege ? 0x10050 : 0x10051, &app, nullptr);
            if (leadsSiege) brigade->MakeSiegeLeader();
            game->AddBrigade(brigade);
        }
        // The faction types a document's factions may be made of.
        app.FactionType("Athens");
        app.FactionType("Sparta");
        std::filesystem::create_directories(DataFolder());
        app.GetFileManager()->Mount(std::make_unique<RV3Win32FileSystem>(ToWide(DataFolder())), RV3MakeId("DFLT"));
    }
    std::string DataFolder() { return SavesFolder() + "/data"; }

    // The check's message for the document, empty when it is accepted.
    std::string Refusal(const std::string& body) {
        RV3XMLTree document;
        document.LoadTextFromMemory("<scenario>" + body + "</scenario>");
        KVScenarioIncludes includes(app.GetFileManager());
        try {
            KVScenarioCheck(*game, includes).Check(document);
        } catch (const RV3Exception& error) {
            return error.what();
        }
        return std::string();
    }
};

TEST_F(sessionScenarioCheckTest, DocumentsNamingOnlyWhatTheMapKeepsAreAccepted) {
    const char* const accepted[] = {
        "",
        "<verminor>5</verminor>",
        "<vermajor>0</vermajor><verminor>9</verminor>",
        "<region><id>3</id><discovered>true</discovered></region><region><id>7</id></region>",
        "<quickselect slot=\"0\"><obj>32</obj></quickselect>",
        "<quickselect slot=\"9\"><obj>65616</obj></quickselect>",
        "<quickselect><obj>32</obj></quickselect>",
        "<city id=\"32\"><supplylevel>3</supplylevel></city>",
        "<brigade-command brigadeid=\"65616\"/>",
        "<xref-brigade-container brigade-id=\"65616\" container-id=\"32\"/>",
        // A route's saved lengths as its path's ends make them, through the rounding of the
        // saved numbers; a truncated segment shorter than its ends.
        "<traderoute id=\"70021\"><pathlength>17.854</pathlength><upgrade>3</upgrade><path segmenttype='l'>"
        "<pt1>190 86</pt1><pt2>200 86</pt2><len>10</len><dir>1 0</dir><nextsegment segmenttype='a'><pt1>200 86</pt1>"
        "<pt2>205 91</pt2><len>7.85398</len><cntr>200 91</cntr><rad>5</rad><ang1>-1.5708</ang1><ang2>0</ang2>"
        "</nextsegment></path></traderoute>",
        "<traderoute id=\"70022\"><pathlength>4</pathlength><path segmenttype='l'><pt1>190 86</pt1>"
        "<pt2>200 86</pt2><len>4</len><dir>1 0</dir></path></traderoute>",
        // The player's faction and the relations name factions the document makes, ASCII case
        // ignored, wherever the rows stand in it; a faction is friendly with itself.
        "<playerfaction>ATHENS</playerfaction><faction enttype=\"Athens\"><baseincome>-5</baseincome></faction>",
        // A quest state that names its files inside the data folders, or no script file.
        "<quest><CriticalCompleteScriptFile/><ObjectiveFile>quests/a.xml<awardgold>5</awardgold></ObjectiveFile>"
        "<CriticalCompleteScriptFile>scripts/won.txt</CriticalCompleteScriptFile></quest>",
        // A hand-indented one: the line breaks and tabs around a path are no part of it.
        "<quest>\n\t<ObjectiveFile>\n\t\tquests/a.xml\n\t\t<awardgold>5</awardgold>\n\t</ObjectiveFile>\n</quest>",
        "<faction enttype=\"Athens\"/><faction enttype=\"Sparta\"/>"
        "<factionrelation faction1=\"Athens\" faction2=\"sparta\"><primaryfaction>1</primaryfaction>"
        "<status>alliance</status></factionrelation>"
        "<factionrelation faction1=\"athens\" faction2=\"Athens\"><status>friendly</status></factionrelation>",
    };
    for (const char* body : accepted) EXPECT_EQ("", Refusal(body)) << body;
}

TEST_F(sessionScenarioCheckTest, EachRefusalNamesTheElementAndTheId) {
    const struct {
        const char* body;
        const char* message;
    } cases[] = {
        {"<verminor>6</verminor>", "This savegame requires Kestrion ver. 1.6 or greater to play."},
        {"<vermajor>2</vermajor>", "requires Kestrion ver. 2.0 or greater"},
        {"<region><id>8</id><discovered>true</discovered></region>", "\"region\" names region 8,"},
        {"<region><id>5</id></region>", "\"region\" names region 5,"},
        {"<region><discovered>true</discovered></region>", "\"region\" has no id"},
        {"<city id=\"99\"/>", "\"city\" names city 99,"},
        {"<city id=\"65568\"/>", "\"city\" names city 65568,"},
        {"<city/>", "\"city\" has no id"},
        {"<quickselect slot=\"12\"><obj>32</obj></quickselect>", "\"quickselect\" names slot 12;"},
        {"<quickselect slot=\"1\"><obj>7</obj></quickselect>", "\"quickselect\" (slot 1) names object 7,"},
        {"<quickselect slot=\"2\"><obj>32</obj><obj>65617</obj></quickselect>", "(slot 2) names object 65617,"},
        {"<playerfaction>Achaeans</playerfaction>", "\"playerfaction\" names faction 'Achaeans'"},
        // A brigade's numbers that its reader or the next tick would fail on.
        {"<brigade id=\"70000\" enttype=\"levy\"><homecitynumber>15</homecitynumber></brigade>",
         "\"brigade\" 70000 has homecitynumber 15; a city numbers its brigades 0 to 14."},
        {"<brigade id=\"70001\" enttype=\"levy\"><numunits>2000000000</numunits></brigade>",
         "\"brigade\" 70001 has numunits 2000000000; its type 'levy' fields at most"},
        {"<brigade id=\"70002\" enttype=\"nosuch\"><numunits>1</numunits></brigade>",
         "its type 'nosuch' fields at most 0."},
        {"<brigade id=\"70003\"><level>99</level></brigade>", "\"brigade\" 70003 has level 99;"},
        {"<brigade id=\"70004\"><heroics>5</heroics></brigade>", "\"brigade\" 70004 has heroics 5; a skill goes to level 4."},
        {"<brigade id=\"70005\"><homecitynumber>14</homecitynumber><heroics>4</heroics></brigade>",
         "\"brigade\" 70005 names type '', which is no brigade type."},
        {"<city id=\"32\"><supplylevel>4</supplylevel></city>", "\"city\" 32 has supplylevel 4; a stockpile goes to level 3."},
        // The ties of brigades name brigades of the map or of the document, and containers that stay.
        {"<xref-brigade-brigade brigade1-id=\"65616\" brigade2-id=\"65617\" linkdir=\"front\"/>",
         "\"xref-brigade-brigade\" names object 65617, which is not a brigade of the map or of the document."},
        {"<brigade-command brigadeid=\"32\"/>", "\"brigade-command\" names object 32, which is not a brigade"},
        {"<xref-brigade-container brigade-id=\"7\" container-id=\"32\"/>",
         "\"xref-brigade-container\" names object 7, which is not a brigade"},
        {"<xref-brigade-container brigade-id=\"65616\" container-id=\"99\"/>",
         "\"xref-brigade-container\" names object 99, which is not a command object of the map or of the document."},
        // A brigade inside itself, or linked to itself, makes a walk without end.
        {"<xref-brigade-container brigade-id=\"65616\" container-id=\"65616\"/>",
         "\"xref-brigade-container\" puts brigade 65616 inside itself."},
        {"<xref-brigade-brigade brigade1-id=\"65616\" brigade2-id=\"65616\" linkdir=\"front\"/>",
         "\"xref-brigade-brigade\" links brigade 65616 to itself."},
        // One quest state per game: a second element would be read over the first. The files
        // it names come from another player and are read or run: each lies in the data folders.
        {"<quest/><quest/>", "more than one \"quest\" element"},
        {"<quest><ObjectiveFile>../x</ObjectiveFile></quest>", "\"ObjectiveFile\" names '../x', which is no relative path"},
        {"<quest><ObjectiveFile>/etc/passwd</ObjectiveFile></quest>", "\"ObjectiveFile\" names '/etc/passwd'"},
        {"<quest><ObjectiveFile>C:x</ObjectiveFile></quest>", "\"ObjectiveFile\" names 'C:x'"},
        {"<quest><ObjectiveFile>~/a.xml</ObjectiveFile></quest>", "names '~/a.xml'"},
        {"<quest><ObjectiveFile><awardgold>5</awardgold></ObjectiveFile></quest>", "\"ObjectiveFile\" names '',"},
        {"<quest><ObjectiveFile>\n\t <awardgold>5</awardgold></ObjectiveFile></quest>", "\"ObjectiveFile\" names '',"},
        {"<quest><ObjectiveFile>\n\t../x\n</ObjectiveFile></quest>", "\"ObjectiveFile\" names '../x', which"},
        {"<quest><CriticalCompleteScriptFile>..\\win.txt</CriticalCompleteScriptFile></quest>",
         "\"CriticalCompleteScriptFile\" names '..\\win.txt'"},
        // A faction is made of a faction type of the game, a relation joins two factions the
        // documents make, and neither holds what its reader, the think or the diplomacy window
        // would fail on.
        {"<faction/>", "\"faction\" names faction type '', which is not a faction type of the game."},
        {"<faction enttype=\"Achaeans\"/>", "\"faction\" names faction type 'Achaeans', which is not a faction"},
        {"<faction enttype=\"Athens\"/><factionrelation faction1=\"Athens\" faction2=\"Sparta\"/>",
         "\"factionrelation\" names faction 'Sparta', which is not a faction of the document."},
        {"<faction enttype=\"Athens\"/><faction enttype=\"Sparta\"/><factionrelation faction1=\"Athens\" "
         "faction2=\"Sparta\"><primaryfaction>2</primaryfaction></factionrelation>",
         "\"factionrelation\" of 'Athens' and 'Sparta' has primary faction 2; it is 0 or 1."},
        {"<faction enttype=\"Athens\"/><faction enttype=\"Sparta\"/><factionrelation faction1=\"Athens\" "
         "faction2=\"Sparta\"><status>friendly</status></factionrelation>",
         "\"factionrelation\" of 'Athens' and 'Sparta' is friendly; only a faction is friendly with itself."},
        {"<faction enttype=\"Athens\"/><factionrelation faction1=\"Athens\" faction2=\"Athens\">"
         "<status>peace</status></factionrelation>",
         "peace"},
        {"<raidnode id=\"99\"/>", "\"raidnode\" names raid node 99, which is not a raid node of the map."},
        // A task force holds brigades of the map or of the document, each in one task force only,
        // under an id its faction gives no other.
        {"<aitaskforce id=\"3\" faction=\"athens\"><brigadeid>32</brigadeid></aitaskforce>",
         "\"aitaskforce\" names object 32, which is not a brigade of the map or of the document."},
        {"<aitaskforce id=\"3\" faction=\"athens\"><brigadeid>65616</brigadeid></aitaskforce>"
         "<aitaskforce id=\"4\" faction=\"sparta\"><brigadeid>65616</brigadeid></aitaskforce>",
         "\"aitaskforce\" 4 names brigade 65616, which another task force holds."},
        {"<aitaskforce id=\"5\" faction=\"athens\"/><aitaskforce id=\"5\" faction=\"sparta\"/>"
         "<aitaskforce id=\"5\" faction=\"athens\"/>",
         "\"aitaskforce\" 5 of faction 'athens' is not the only task force with that id."},
        // A trade route's row names what the map or the document holds, each node once, and
        // keeps its caravans on its path.
        {"<traderoute id=\"70010\"><startnodeid>99</startnodeid></traderoute>",
         "\"traderoute\" names object 99, which is not a command object of the map or of the document."},
        {"<traderoute id=\"70011\"><caravan><brigadeid>65617</brigadeid></caravan></traderoute>",
         "\"traderoute\" names object 65617, which is not a brigade of the map or of the document."},
        {"<traderoute id=\"70012\"><startnodeid>7</startnodeid></traderoute>"
         "<traderoute id=\"70013\"><endnodeid>7</endnodeid></traderoute>",
         "\"traderoute\" 70013 names node 7, which is the node of another route."},
        {"<traderoute id=\"70014\"><state>sideways</state></traderoute>",
         "\"traderoute\" 70014 has state 'sideways', which is no state of its kind."},
        {"<traderoute id=\"70015\"><caravan><state>lost</state></caravan></traderoute>",
         "\"traderoute\" 70015 has state 'lost', which is no state of its kind."},
        {"<traderoute id=\"70016\"><pathlength>5</pathlength><caravan><pathpos>5.2</pathpos></caravan></traderoute>",
         "\"traderoute\" 70016 has a caravan at pathpos 5.2, off its path of length 5."},
        // Its stretches are walked to the saved lengths: each must be what its path's ends make.
        {"<traderoute id=\"70017\"><pathlength>1e30</pathlength><path segmenttype='l'><pt1>190 86</pt1>"
         "<pt2>200 86</pt2><len>10</len><dir>1 0</dir></path></traderoute>",
         "\"traderoute\" 70017 has pathlength 1e+30; a route's path is from 0 to 1e+06 long."},
        {"<traderoute id=\"70018\"><pathlength>12</pathlength><path segmenttype='l'><pt1>190 86</pt1>"
         "<pt2>200 86</pt2><len>10</len><dir>1 0</dir></path></traderoute>",
         "\"traderoute\" 70018 has pathlength 12; its path's segments are 10 long."},
        {"<traderoute id=\"70019\"><pathlength>1e30</pathlength><path segmenttype='l'><pt1>190 86</pt1>"
         "<pt2>200 86</pt2><len>1e30</len><dir>1 0</dir></path></traderoute>",
         "\"traderoute\" 70019 has a path segment of len 1e+30 whose ends are 10 apart."},
        {"<traderoute id=\"70020\"><pathlength>0</pathlength><upgrade>2147483647</upgrade></traderoute>",
         "\"traderoute\" 70020 has upgrade 2147483647; a route is upgraded 0 to 3 times."},
    };
    for (const auto& c : cases) {
        const std::string message = Refusal(c.body);
        EXPECT_NE(std::string::npos, message.find(c.message)) << c.body << "\n" << message;
    }
}

// An offense goal's row: its faction's defense manager read before it, its points in regions of
// the map on objects there are, a force base on an object, a command and task state the reader
// knows, and a combat goal fighting brigades among its own points.
TEST_F(sessionScenarioCheckTest, AnOffenseGoalIsRefusedForWhatItsReaderWouldRaise) {
    // Points of interest stand in path regions.
    for (int32_t id : {3, 7}) game->GetRegionIndex().AddPathRegion(std::make_unique<KVPathRegion>(nullptr, id));
    const std::string athens = "<faction enttype=\"Athens\"/><aigoal goaltype=\"defensemanager\" faction=\"Athens\"/>";
    const auto offense = [](const std::string& inside) {
        return "<aigoal goaltype=\"offense\" faction=\"Athens\">"
               "<poi id=\"1\"><pos>1 1</pos><region>3</region><objid>32</objid></poi>"
               "<poi id=\"2\"><pos>2 2</pos><region>7</region></poi>" + inside + "</aigoal>";
    };
    const std::string combat = "<combatgoal goaltype=\"combat\" faction=\"Athens\">"
                               "<poi id=\"3\"><pos>1 1</pos><region>3</region><objid>65616</objid></poi>"
                               "<enemy>65616</enemy></combatgoal>";
    EXPECT_EQ("", Refusal(athens + offense("<targetid>32</targetid><forcebase>32</forcebase><command>siege</command>"
                                           "<taskstatus>canceled</taskstatus>" + combat)));
    const struct {
        std::string body;
        const char* message;
    } cases[] = {
        {"<faction enttype=\"Athens\"/>" + offense("") + "<aigoal goaltype=\"defensemanager\" faction=\"Athens\"/>",
         "\"aigoal\" (offense) of faction 'Athens' comes before any defense manager of that faction."},
        {athens + offense("<forcebase>2</forcebase>"),
         "\"aigoal\" (offense) has force base 2, a point of interest without an object."},
        {athens + offense("<taskstatus>done</taskstatus>"), "names a command or a task state the game does not know."},
        {athens + offense("<poi id=\"4\"><pos>1 1</pos><region>5</region></poi>"),
         "\"aigoal\" has a point of interest in region 5, which is not a region of the map."},
        {athens + offense("<poi id=\"4\"><pos>1 1</pos><region>3</region><objid>99</objid></poi>"),
         "\"aigoal\" names object 99, which is not a command object of the map or of the document."},
        {athens + offense("<combatgoal><enemy>65616</enemy></combatgoal>"),
         "has a combat goal whose enemy 65616 is none of its points."},
        {athens + offense("<combatgoal><poi id=\"3\"><pos>1 1</pos><region>3</region><objid>32</objid></poi>"
                          "<enemy>32</enemy></combatgoal>"),
         "\"aigoal\" names object 32, which is not a brigade of the map or of the document."},
    };
    for (const auto& c : cases) {
        const std::string message = Refusal(c.body);
        EXPECT_NE(std::string::npos, message.find(c.message)) << c.body << "\n" << message;
    }
}

// A raid's row: its faction's defense manager before it, a node of the map, raided by no other raid.
TEST_F(sessionScenarioCheckTest, ARaidGoalIsRefusedForANodeTheMapLacksOrAnotherRaidHolds) {
    auto* node = sessiontest::Made<sessiontest::TestRaidNode>(0x40, &app);
    game->GetRaidNodes().PushBack(node);
    const std::string athens = "<faction enttype=\"Athens\"/><aigoal goaltype=\"defensemanager\" faction=\"Athens\"/>";
    const auto raid = [](const std::string& inside) {
        return "<aigoal goaltype=\"raid\" faction=\"Athens\">" + inside + "</aigoal>";
    };
    EXPECT_EQ("", Refusal(athens + raid("<mode>retreat</mode><nodeid>64</nodeid>")));
    const struct {
        std::string body;
        const char* message;
    } cases[] = {
        {athens + raid("<nodeid>65</nodeid>"), "\"aigoal\" (raid) names raid node 65, which is not a raid node of the map."},
        {athens + raid("<nodeid>64</nodeid>") + raid("<nodeid>64</nodeid>"),
         "\"aigoal\" (raid) names raid node 64, which another raid goal already raids."},
        {athens + raid("<nodeid>64</nodeid><mode>plunder</mode>"), "\"aigoal\" (raid) names a mode the game does not know."},
        {"<faction enttype=\"Athens\"/>" + raid("<nodeid>64</nodeid>"),
         "\"aigoal\" (raid) of faction 'Athens' comes before any defense manager of that faction."},
    };
    for (const auto& c : cases) {
        const std::string message = Refusal(c.body);
        EXPECT_NE(std::string::npos, message.find(c.message)) << c.body << "\n" << message;
    }
}

// A defend goal's row: its faction's defense manager read before it, its base and targets the
// objects of its points, its task forces its faction's (wherever the document holds them), and
// both combat goals fighting brigades among their own points.
TEST_F(sessionScenarioCheckTest, ADefendGoalIsRefusedForWhatItsReaderWouldRaise) {
    for (int32_t id : {3, 7}) game->GetRegionIndex().AddPathRegion(std::make_unique<KVPathRegion>(nullptr, id));
    const std::string athens = "<faction enttype=\"Athens\"/><aigoal goaltype=\"defensemanager\" faction=\"Athens\"/>";
    const auto defend = [](const std::string& inside) {
        return "<aigoal goaltype=\"defend\" faction=\"Athens\">"
               "<poi id=\"1\"><pos>1 1</pos><region>3</region><objid>32</objid></poi>"
               "<poi id=\"2\"><pos>2 2</pos><region>7</region></poi>" + inside + "</aigoal>";
    };
    const std::string combat = "<poi id=\"3\"><pos>1 1</pos><region>3</region><objid>65616</objid></poi>"
                               "<enemy>65616</enemy>";
    // A manager keeping a target record of object 32: one goal of its faction links to it.
    const std::string recorded = "<faction enttype=\"Athens\"/><aigoal goaltype=\"defensemanager\" faction=\"Athens\">"
                                 "<poi id=\"1\"><pos>1 1</pos><region>3</region><objid>32</objid>"
                                 "<userdata datatype=\"target\"/></poi></aigoal>";
    EXPECT_EQ("", Refusal(recorded + defend("<forcebase>32</forcebase><defendtarget>32</defendtarget>") +
                          "<aigoal goaltype=\"offense\" faction=\"Athens\"><poi id=\"1\"><pos>1 1</pos><region>3</region>"
                          "<objid>32</objid></poi><targetid>32</targetid><command>siege</command>"
                          "<dontlink>true</dontlink></aigoal>"))
        << "an offense goal told not to link takes no record";
    EXPECT_EQ("", Refusal(athens + defend("<forcebase>32</forcebase><taskforceid>5</taskforceid><defendtarget>32"
                                          "</defendtarget><combatgoal>" + combat + "</combatgoal><watercombatgoal>" +
                                          combat + "</watercombatgoal>") +
                          "<aitaskforce id=\"5\" faction=\"athens\"/>"))
        << "a task force later in the document is read first";
    const struct {
        std::string body;
        const char* message;
    } cases[] = {
        {"<faction enttype=\"Athens\"/>" + defend("<forcebase>32</forcebase>") +
             "<aigoal goaltype=\"defensemanager\" faction=\"Athens\"/>",
         "\"aigoal\" (defend) of faction 'Athens' comes before any defense manager of that faction."},
        {athens + defend(""), "\"aigoal\" (defend) has force base 0, which is the object of none of its points."},
        {athens + defend("<forcebase>2</forcebase>"),
         "\"aigoal\" (defend) has force base 2, which is the object of none of its points."},
        {athens + defend("<forcebase>32</forcebase><defendtarget>1</defendtarget>"),
         "\"aigoal\" (defend) has target 1, which is the object of none of its points."},
        {athens + defend("<forcebase>32</forcebase><watertaskforceid>6</watertaskforceid>") +
             "<aitaskforce id=\"6\" faction=\"sparta\"/>",
         "\"aigoal\" (defend) names task force 6, which faction 'athens' does not have."},
        {athens + defend("<forcebase>32</forcebase><watercombatgoal><enemy>65616</enemy></watercombatgoal>"),
         "\"aigoal\" (defend) has a combat goal whose enemy 65616 is none of its points."},
        {recorded + defend("<forcebase>32</forcebase><defendtarget>32</defendtarget>") +
             defend("<forcebase>32</forcebase><defendtarget>32</defendtarget>"),
         "\"aigoal\" (defend) of faction 'Athens' links target 32, which another goal of the faction holds."},
        {recorded + "<aigoal goaltype=\"offense\" faction=\"Athens\"><poi id=\"1\"><pos>1 1</pos><region>3</region>"
                    "<objid>32</objid></poi><targetid>32</targetid><command>siege</command></aigoal>" +
             defend("<forcebase>32</forcebase><defendtarget>32</defendtarget>"),
         "\"aigoal\" (defend) of faction 'Athens' links target 32, which another goal of the faction holds."},
    };
    for (const auto& c : cases) {
        const std::string message = Refusal(c.body);
        EXPECT_NE(std::string::npos, message.find(c.message)) << c.body << "\n" << message;
    }
}

TEST_F(sessionScenarioCheckTest, IncludedDocumentsAreCheckedAndTheirRefusalNamesTheFileAtFault) {
    WriteBytes(DataFolder() + "/outer.xml", "<scenario><include file=\"inner.xml\"/></scenario>");
    WriteBytes(DataFolder() + "/inner.xml", "<scenario><region><id>8</id></region></scenario>");
    WriteBytes(DataFolder() + "/newer.xml", "<scenario><verminor>6</verminor></scenario>");
    WriteBytes(DataFolder() + "/self.xml", "<scenario><include file=\"SELF.xml\"/></scenario>");

    std::string message = Refusal("<include file=\"outer.xml\"/>");
    EXPECT_NE(std::string::npos, message.find("inner.xml could not be read: \"region\" names region 8")) << message;
    EXPECT_NE(std::string::npos, Refusal("<include file=\"newer.xml\"/>").find("ver. 1.6")) << "an include's own version";
    EXPECT_NE(std::string::npos, Refusal("<include file=\"self.xml\"/>").find("being read already"));
    EXPECT_NE(std::string::npos, Refusal("<include file=\"../x.xml\"/>").find("relative path"));

    // The quest element counts across the documents.
    WriteBytes(DataFolder() + "/quest.xml", "<scenario><quest/></scenario>");
    EXPECT_EQ("", Refusal("<include file=\"quest.xml\"/>"));
    message = Refusal("<quest/><include file=\"quest.xml\"/>");
    EXPECT_NE(std::string::npos, message.find("more than one \"quest\" element")) << message;
}

}  // namespace
