// The field lists of the 22 subtask kinds: every own field set reads and
// writes back the same; an element with only a name writes back the base
// fields and the fields without a default; the container's checks.

#include "QuestTestSupport.h"
#include "game/quests/KVQuestSubTaskCombat.h"
#include "game/quests/KVQuestSubTaskEconomy.h"
#include "game/quests/KVQuestSubTaskPlaces.h"

namespace questtest {
namespace {

using QuestKindFields = QuestTest;

// The base fields an element with only a name writes back.
constexpr const char* kBase =
    "<name>n</name><scriptcompleted></scriptcompleted><scripthelp></scripthelp><daystohold>0</daystohold>";

// One row for each subtask class. The function pointer hides the class behind a common signature,
// so a single loop can run them all.
struct Kind {
    const char* key;
    std::string full;     // every own field set away from its default
    // Fields missing here are left out of the written text while they hold their default. For
    // build, stage is written even at 0 but destroy is not.
    std::string bare;     // what an element with only "name" writes back after the base fields
    std::string (*roundTrip)(const std::string& markup, bool twice);
};

// Reads the markup as a K, writes it, and (twice) reads that into a fresh K and writes again.
template <class K>
std::string RoundTrip(const std::string& markup, bool twice) {
    // Both objects are fresh locals, so the second text can only come from what the first one
    // wrote.
    K first;
    Read(first, markup);
    const std::string written = Write(first);
    if (!twice) return written;
    K second;
    Read(second, written);
    return Write(second);
}

// The name always goes in, as a subtask without one raises on reading.
std::string Element(const std::string& fields) { return "<s><name>n</name>" + fields + "</s>"; }

// The texts are compared character by character, so full and bare must list the fields in the
// order the class writes them, and a change to that order has to be made here too. The container
// row needs a numtotal of 5 because reading works the total out from minbrigades and the brigade
// tags, and another number would not come back. The status of complete stands in both columns
// because it is written even at its default.
const Kind kKinds[] = {
    {"capture", "<scripttag>a</scripttag><scripttag>b</scripttag><hitpoints>50</hitpoints>"
                "<targetfaction>athens</targetfaction><targetnativefaction>sparta</targetnativefaction><numtotal>2</numtotal>",
     "", &RoundTrip<KVQuestSubTaskCapture>},
    {"blockade", "<targettag>a</targettag><secondarytargettag>b</secondarytargettag>",
     "<targettag></targettag><secondarytargettag></secondarytargettag>", &RoundTrip<KVQuestSubTaskBlockade>},
    {"captureallcities", "<faction>sparta</faction>", "<faction></faction>", &RoundTrip<KVQuestSubTaskCaptureAllCities>},
    {"build", "<scripttag>a</scripttag><stage>3</stage><destroy>true</destroy>",
     "<scripttag></scripttag><stage>0</stage>", &RoundTrip<KVQuestSubTaskBuild>},
    {"merge", "<brigadetag1>a</brigadetag1><brigadetag2>b</brigadetag2>",
     "<brigadetag1></brigadetag1><brigadetag2></brigadetag2>", &RoundTrip<KVQuestSubTaskMerge>},
    {"discover", "<scripttag>a</scripttag><scripttag>b</scripttag>", "", &RoundTrip<KVQuestSubTaskDiscover>},
    {"extinguish", "<completeifdestroyed>false</completeifdestroyed><farmtag>f</farmtag>", "<farmtag></farmtag>",
     &RoundTrip<KVQuestSubTaskExtinguish>},
    {"changehome", "<hometag>h</hometag><brigadetag>b</brigadetag>", "<hometag></hometag><brigadetag></brigadetag>",
     &RoundTrip<KVQuestSubTaskChangeHome>},
    {"createrelation", "<faction1>a</faction1><faction2>b</faction2><relation>alliance</relation>",
     "<faction1></faction1><relation>friendly</relation>", &RoundTrip<KVQuestSubTaskCreateRelation>},
    {"complete", "<status>Strings::QuestCompleteStatus</status><objective>o.t</objective>",
     "<status>Strings::QuestCompleteStatus</status><objective></objective>", &RoundTrip<KVQuestSubTaskComplete>},
    {"kill", "<numtotal>4</numtotal><targettag>k</targettag><completeifnotfound>true</completeifnotfound>", "",
     &RoundTrip<KVQuestSubTaskKill>},
    {"captureslaves", "<numtotal>4</numtotal><faction>sparta</faction>", "<faction></faction>",
     &RoundTrip<KVQuestSubTaskCaptureSlaves>},
    {"createunit", "<numtotal>4</numtotal><scripttag>c</scripttag><type>Hoplites</type>",
     "<scripttag></scripttag><type></type>", &RoundTrip<KVQuestSubTaskCreateUnit>},
    {"settle", "<numtotal>4</numtotal>", "", &RoundTrip<KVQuestSubTaskSettle>},
    {"cavalrycharge", "<numtotal>4</numtotal>", "", &RoundTrip<KVQuestSubTaskCavalryCharge>},
    {"flankingpenalty", "<numtotal>4</numtotal>", "", &RoundTrip<KVQuestSubTaskFlankingPenalty>},
    {"engage", "<numtotal>4</numtotal><allowincontainer>true</allowincontainer><targettag>k</targettag>", "",
     &RoundTrip<KVQuestSubTaskEngage>},
    {"pressureplate",
     "<numtotal>4</numtotal><platename>p</platename><brigadeop>lessthan</brigadeop><brigadetag>t</brigadetag>"
     "<combatonly>true</combatonly><brigadetype>A</brigadetype><notbrigadetype>B</notbrigadetype>"
     "<numbrigades>2</numbrigades><faction>f</faction><notfaction>g</notfaction>",
     "<platename></platename>", &RoundTrip<KVQuestSubTaskPressurePlate>},
    {"createtraderoute",
     "<starttag>s</starttag><endtag>e</endtag><endobjtype>fort</endobjtype><allowblocked>true</allowblocked>"
     "<upgradelevel>2</upgradelevel>",
     "<starttag></starttag>", &RoundTrip<KVQuestSubTaskCreateTradeRoute>},
    {"container",
     "<numtotal>5</numtotal><containertag>c</containertag><minbrigades>5</minbrigades><nativefaction>f</nativefaction>"
     "<atonce>false</atonce><checkcontents>false</checkcontents><brigadetag>t</brigadetag>",
     "", &RoundTrip<KVQuestSubTaskContainer>},
    {"garrison", "<numtotal>4</numtotal><scripttag>g</scripttag>", "<scripttag></scripttag>",
     &RoundTrip<KVQuestSubTaskGarrison>},
    {"getcargo", "<numtotal>4</numtotal><scripttag>g</scripttag><cargoamount>12.5</cargoamount>",
     "<scripttag></scripttag><cargoamount>0</cargoamount>", &RoundTrip<KVQuestSubTaskGetCargo>},
};

// The first check compares the written text with the table, the second feeds that text through a
// new object. Together they show that a field survives both directions and that writing again
// changes nothing.
TEST_F(QuestKindFields, EveryOwnFieldSetReadsAndWritesBackTheSame) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.key);
        const std::string element = Element(kind.full);
        std::string once;
        // An assertion and not an expectation: after a failed read there is no text to compare, so
        // the test stops here with the error message.
        ASSERT_EQ(MessageOf([&] { once = kind.roundTrip(element, false); }), "nothing raised");
        // The base fields come first and the class's own fields after them, whatever their order
        // in the element read.
        EXPECT_EQ(once, "<s>" + std::string(kBase) + kind.full + "</s>");
        EXPECT_EQ(kind.roundTrip(element, true), once);
    }
}

TEST_F(QuestKindFields, OnlyANameWritesBackTheBaseAndTheFieldsWithoutADefault) {
    for (const Kind& kind : kKinds) {
        if (std::string(kind.key) == "container" || std::string(kind.key) == "kill" ||
            std::string(kind.key) == "engage")
            continue;  // they must name a target
        SCOPED_TRACE(kind.key);
        // Example: createrelation writes back an empty faction1 and the relation friendly, while
        // faction2 stays out because it is at its default.
        EXPECT_EQ(kind.roundTrip("<s><name>n</name></s>", false), "<s>" + std::string(kBase) + kind.bare + "</s>");
    }
}

TEST_F(QuestKindFields, CompleteDefaultsToItsStatusTextAndWritesItsName) {
    KVQuestSubTaskComplete complete;
    Read(complete, "<s><name>n</name></s>");
    // With no status element the field takes this text ID. It is written back as the text's
    // symbolic name and not as the number.
    EXPECT_EQ(complete.status, 5403);
    EXPECT_NE(Write(complete).find("<status>Strings::QuestCompleteStatus</status>"), std::string::npos);
}

// Exactly one of brigadetype, combatonly and brigadetag has to be in use, and the resulting total
// must be at least 1. The total is the larger of minbrigades and the number of brigade tags; a
// numtotal in the element is overridden.
TEST_F(QuestKindFields, ContainerClausesAndTotalAreCheckedAtReading) {
    struct Case {
        const char* fields;
        std::string message;  // empty: reads
        // Compared only for the cases that read; the 0 in the raising cases is never looked at.
        uint32_t numtotal;
    };
    // Using no clause and using two give this same message.
    const std::string clauses =
        "Container quest has incorrect number of clauses. Subtask can only use one of the following clauses: "
        "brigadetype, combatonly or brigadetag";
    // Traced totals: three tags with minbrigades 1 give 3, with minbrigades 5 they give 5, and one
    // tag beside a numtotal of 9 gives 1. A combatonly of false does not count as a clause, so it
    // may stand next to a brigadetype. A combatonly of true with no minbrigades passes the clause
    // check but leaves a total of 0 and raises.
    const Case cases[] = {
        {"<containertag>c</containertag>", clauses, 0},
        {"<combatonly>true</combatonly><brigadetype>A</brigadetype><minbrigades>1</minbrigades>", clauses, 0},
        {"<combatonly>false</combatonly><brigadetype>A</brigadetype><minbrigades>1</minbrigades>", "", 1},
        {"<combatonly>true</combatonly>", "Container sub task requires at least 1 brigade.", 0},
        {"<brigadetag>a</brigadetag><brigadetag>b</brigadetag><brigadetag>c</brigadetag><minbrigades>1</minbrigades>",
         "", 3},
        {"<brigadetag>a</brigadetag><brigadetag>b</brigadetag><brigadetag>c</brigadetag><minbrigades>5</minbrigades>",
         "", 5},
        {"<numtotal>9</numtotal><brigadetag>a</brigadetag>", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        KVQuestSubTaskContainer container;
        // Records the kind of exception apart from its text, so the right message raised as
        // another exception type still fails the test. Handlers are tried in order, which is why
        // the script exception is caught ahead of the general one.
        bool script = false;
        std::string message = "nothing raised";
        try {
            Read(container, Element(c.fields));
        } catch (const RV3ScriptException& error) {
            script = true;
            message = error.what();
        } catch (const std::exception& error) {
            message = error.what();
        }
        EXPECT_EQ(message, c.message.empty() ? "nothing raised" : c.message);
        EXPECT_EQ(script, !c.message.empty()) << "raised as a script error";
        if (c.message.empty()) {
            // After a failed read the total means nothing, so it is checked only when nothing was
            // raised.
            EXPECT_EQ(container.numtotal, c.numtotal);
        }
    }
}

// These fields are written even when untouched, so reading has to give them a definite value when
// the element is absent: zero for the numbers and Friendly for the relation, the same values the
// bare texts of the table show.
TEST_F(QuestKindFields, FieldsWithoutADefaultReadAbsentAsZero) {
    KVQuestSubTaskBuild build;
    KVQuestSubTaskGetCargo cargo;
    KVQuestSubTaskCreateRelation relation;
    Read(build, "<s><name>n</name></s>");
    Read(cargo, "<s><name>n</name></s>");
    Read(relation, "<s><name>n</name></s>");
    EXPECT_EQ(build.stage, 0.0f);
    EXPECT_EQ(cargo.cargoamount, 0.0f);
    EXPECT_EQ(relation.relation, KVEntityFactionRelation::Status::Friendly);
    KVQuestSubTaskPressurePlate plate;
    // An unknown operator word raises and does not fall back to a default; lessthan in the table
    // above is a word that reads.
    EXPECT_NE(MessageOf([&] { Read(plate, Element("<brigadeop>less</brigadeop>")); }), "nothing raised");
}

}  // namespace
}  // namespace questtest
