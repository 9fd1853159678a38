// "brigadewalk", "brigadeenter", "movebrigade" and "attachleader": a line
// gives a brigade its order, places it or attaches its general; a refused
// line leaves the brigade as it stood.

#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <string>

#include "BrigadeCommandFixture.h"
#include "game/brigades/KVBrigade.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/nav/KVPathRegion.h"
#include "game/scripts/KVObjectOrderScriptCommands.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

using brigadecommandstest::BrigadeCommandTest;
using brigadecommandstest::kLand;
using brigadecommandstest::kWater;
using scriptstest::Raised;
using OrderVar = KVEntityCommand::VariableType;
constexpr int kOrderDone = RV3ScriptCommand::kDone;

// Where a brigade stands and what holds it: what a refused line must leave alone.
struct OrderStanding {
    RV3Vector position;
    RV3Vector goal;
    // Zero stands for a brigade that is in no container.
    uint32_t  container = 0;

    // Takes copies of the values, so a snapshot made before a line runs doesn't follow the
    // brigade's later changes.
    static OrderStanding Of(const KVBrigade& brigade) {
        const KVCmdObject* holder = brigade.GetContainer().Get();
        return {brigade.GetPosition(), brigade.GetDestination(), holder ? holder->GetID() : 0u};
    }
    // Compares the coordinates exactly, with no tolerance, because a refused line must not touch
    // them at all.
    bool operator==(const OrderStanding& other) const {
        return position.x == other.position.x && position.y == other.position.y && goal.x == other.goal.x &&
               goal.y == other.goal.y && container == other.container;
    }
};

class scriptBrigadeOrders : public BrigadeCommandTest {
protected:
    scriptBrigadeOrders() {
        // The path finder answers the brigades' blocked tests when they take a walk.
        game().MakePathRegionGraph();
        // The walk and enter lines give orders of these two types, so the definitions are loaded
        // before any line runs.
        brigadecommandstest::LoadDefinitions(
            host,
            "<entities>"
            "<entity><class>command</class><type>move</type><command>Move</command><article>Abdera</article></entity>"
            "<entity><class>command</class><type>enter</type><command>Enter</command><article>Abdera</article></entity>"
            "</entities>");
        // A constructor can't use the ASSERT macros, which return from the function, so a failed
        // setup line is reported with EXPECT and the test goes on.
        EXPECT_EQ(Run(L"addbrigade -pos 190 86 -tag scouts cmdfoot"), kOrderDone);
        EXPECT_EQ(Run(L"addbrigade -pos 190 86 -tag general1 cmdgeneral"), kOrderDone);
        EXPECT_EQ(Run(L"addbrigade -pos 190 86 -tag workers cmdworker"), kOrderDone);
    }

    // Asks the region index rather than a brigade, so a test that sends a brigade to the point
    // still checks IsPointBlockedFor itself.
    bool Blocked(const RV3Vector& point) {
        return game().GetRegionIndex().LookupPathRegion(point, nullptr, 2u).blocked;
    }
    // A land point some way from where the brigades stand, so that an order there is a walk.
    RV3Vector FarLand() {
        // Scans a square of 60 by 60 around kLand in steps of 2 and takes the first open point
        // more than 10 away. The offset (6, 8) gives 36 + 64 = 100 and is still too near; (8, 8)
        // gives 128 and will do.
        for (float dx = -30.0f; dx <= 30.0f; dx += 2.0f)
            for (float dy = -30.0f; dy <= 30.0f; dy += 2.0f) {
                const RV3Vector point(kLand.x + dx, kLand.y + dy);
                if ((dx * dx + dy * dy) > 100.0f && !Blocked(point)) return point;
            }
        // The failure is recorded and the search still returns a usable point, so the test runs on
        // but can't pass.
        ADD_FAILURE() << "no land near the brigades";
        return kLand;
    }
    // The %P marker belongs to this helper and is no printf conversion. The point is printed with
    // %g, which keeps six significant digits, so a coordinate that needs more would read back
    // slightly different from the point the test compares with.
    std::wstring Line(const wchar_t* format, const RV3Vector& point) {
        std::wstring line = format;
        ReplaceAll(line, L"%P", ToWide(FormatString("%g %g", point.x, point.y)));
        return line;
    }
};

TEST_F(scriptBrigadeOrders, WalkAndEnterGiveTheBrigadeItsOrder) {
    const RV3Vector to = FarLand();
    KVBrigade& scouts = *Tagged("scouts");
    // Open land on the map is not enough: the point must also be open to this brigade, or the walk
    // below would prove nothing.
    ASSERT_FALSE(scouts.IsPointBlockedFor(to, nullptr));

    ASSERT_EQ(Run(Line(L"brigadewalk -run scouts %P", to)), kOrderDone);
    const KVEntityCommand* walk = scouts.GetPendingCommand();
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->GetCommandType()->GetTypeName(), "move");
    EXPECT_EQ(walk->GetTarget().GetKind(), KVTarget::kKindPoint);
    EXPECT_FLOAT_EQ(walk->GetTarget().GetPoint().x, to.x);
    EXPECT_FLOAT_EQ(walk->GetTarget().GetPoint().y, to.y);
    // Running is carried as a variable on the order, not as an order type of its own; the type
    // stays "move".
    EXPECT_TRUE(walk->HasVariable(OrderVar::kSprint));

    // The brigades take "sprint" by its presence: a walk carries none.
    ASSERT_EQ(Run(Line(L"brigadewalk scouts %P", to)), kOrderDone);
    // The second walk replaced the first order, so the order is fetched again instead of being
    // read through the earlier pointer.
    ASSERT_NE(scouts.GetPendingCommand(), nullptr);
    EXPECT_FALSE(scouts.GetPendingCommand()->HasVariable(OrderVar::kSprint));

    ASSERT_EQ(Run(L"brigadeenter -run scouts Abdera"), kOrderDone);
    const KVEntityCommand* enter = scouts.GetPendingCommand();
    ASSERT_NE(enter, nullptr);
    EXPECT_EQ(enter->GetCommandType()->GetTypeName(), "enter");
    ASSERT_TRUE(enter->GetTarget().GetObject().IsValid());
    EXPECT_EQ(enter->GetTarget().GetObject()->GetID(), 700u);
    // An enter order holds both the object and a point. The point is where the brigade approaches
    // the city, so the kind is an object with an offset rather than a plain point.
    EXPECT_EQ(enter->GetTarget().GetKind(), KVTarget::kKindObjectOffset);
    // No update runs between the order and this line, so the brigade still stands where the
    // command measured from and the two approach points must agree.
    const RV3Vector approach = game().FindCmdObject(700)->GetApproachPoint(scouts.GetPosition(), nullptr, false);
    EXPECT_FLOAT_EQ(enter->GetTarget().GetPoint().x, approach.x);
    EXPECT_FLOAT_EQ(enter->GetTarget().GetPoint().y, approach.y);
    EXPECT_TRUE(enter->HasVariable(OrderVar::kSprint));
}

TEST_F(scriptBrigadeOrders, MoveBrigadePlacesTurnsAndHousesTheBrigade) {
    KVBrigade&      scouts = *Tagged("scouts");
    const RV3Vector to = FarLand();

    // The option follows the tag here and comes before it in the next line; both orders are read.
    ASSERT_EQ(Run(Line(L"movebrigade scouts -pos %P", to)), kOrderDone);
    EXPECT_FLOAT_EQ(scouts.GetPosition().x, to.x);
    // The destination has to move along with the position, or the brigade would be left with a
    // goal at its old place.
    EXPECT_FLOAT_EQ(scouts.GetDestination().y, to.y);
    // A brigade placed on the map must also be assigned to the path region of its new position.
    ASSERT_NE(scouts.GetPathRegion(), nullptr);

    // Without "-pos" the brigade stays where it stands and only turns.
    ASSERT_EQ(Run(L"movebrigade -dir 0 1 scouts"), kOrderDone);
    EXPECT_FLOAT_EQ(scouts.GetPosition().x, to.x);
    EXPECT_NEAR(scouts.GetFacing().x, 0.0f, 1e-5f);
    EXPECT_NEAR(scouts.GetFacing().y, 1.0f, 1e-5f);

    struct Case {
        const char*    what;
        std::wstring   line;
        uint32_t       container;
    };
    // The rows build on each other: from the map into the city, from the city straight into the
    // fort, then out again. Reordering them would change which container has to release the
    // brigade. The last row expects 0, meaning no container.
    const Case cases[] = {
        {"the city by its tag", L"movebrigade -container Abdera scouts", 700u},
        {"the fort by its ID, the brigade by its ID", L"movebrigade -container 520 " + std::to_wstring(scouts.GetID()), 520u},
        {"back onto the map from the fort", Line(L"movebrigade -pos %P scouts", to), 0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Run(c.line), kOrderDone);
        const KVCmdObject* holder = scouts.GetContainer().Get();
        EXPECT_EQ(holder ? holder->GetID() : 0u, c.container);
        // A housed brigade is placed at its container's exit, for both position and destination,
        // and goes back to its type's default formation.
        if (holder) {
            RV3Vector exit;
            holder->GetExit(exit);
            EXPECT_FLOAT_EQ(scouts.GetPosition().x, exit.x);
            EXPECT_FLOAT_EQ(scouts.GetDestination().y, exit.y);
            EXPECT_EQ(scouts.GetFormationKind(), static_cast<int32_t>(scouts.GetBrigadeType()->GetDefaultFormation()));
        }
        // The former container lets it go: no place holds a brigade that stands elsewhere.
        for (uint32_t place : {700u, 520u}) {
            // Both places are asked after each row. After the second row, for example, 700 must no
            // longer list the brigade while 520 must; after the last, c.container is 0, which
            // matches neither, so both must have let it go.
            std::list<KVCmdObject::Ref> held;
            game().FindCmdObject(place)->GetContainedBrigades(held);
            bool listed = false;
            for (const KVCmdObject::Ref& one : held) listed = listed || one.Get() == &scouts;
            EXPECT_EQ(listed, place == c.container) << place;
        }
    }
}

// Whatever refuses the line is found before the brigade is stopped or taken out of its container.
TEST_F(scriptBrigadeOrders, RefusedLinesLeaveTheBrigadeAsItStood) {
    KVBrigade& scouts = *Tagged("scouts");
    // The brigade starts inside the city, so a refusal that came after its release would show up
    // as a changed container or position.
    ASSERT_EQ(Run(L"movebrigade -container Abdera scouts"), kOrderDone);
    const OrderStanding before = OrderStanding::Of(scouts);
    ASSERT_EQ(before.container, 700u);

    std::wstring notFound = GetLanguageText("Strings::ScriptBrigadeNotFound");
    // The expected text is built from the language table, so it follows the wording there. Only
    // the name the first row uses is filled in.
    ReplaceAll(notFound, L"%NAME%", L"17");
    struct Case {
        const char*  what;
        std::wstring line;
        std::wstring message;
    };
    // Containers are found by tag or ID, while brigadewalk reads "17" as a tag. A brigade named as
    // its own container gets the same message as one that doesn't exist.
    const Case cases[] = {
        {"walk looks brigades up by tag only", L"brigadewalk 17 120 340", notFound},
        {"enter an unknown target", L"brigadeenter scouts Atlantis", L"Target 'Atlantis' not found."},
        {"a missing container", L"movebrigade -container Atlantis scouts", L"Brigade container Atlantis not found."},
        {"a missing container ID", L"movebrigade -container 999 scouts", L"Brigade container 999 not found."},
        {"the brigade as its own container", L"movebrigade -container scouts scouts",
         L"Brigade container scouts not found."},
        {"a land brigade onto water",
         ToWide(FormatString("movebrigade scouts -pos %g %g", kWater.x, kWater.y)), L"Location is blocked."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            Run(c.line);
            // Reached only if Run returns. It records the failure and lets the checks below run
            // for this row as well.
            ADD_FAILURE() << "nothing raised";
        } catch (const RV3ScriptException& error) {
            EXPECT_EQ(error.WideMessage(), c.message);
        }
        EXPECT_TRUE(OrderStanding::Of(scouts) == before);
        // The walk and enter rows must not leave a half-made order behind either.
        EXPECT_EQ(scouts.GetPendingCommand(), nullptr);
    }
    // A position with one number is refused while the line is read, so no brigade is looked up.
    EXPECT_EQ(Raised([&] { CreateCommand(L"movebrigade -pos 10"); }),
              std::string("Invalid syntax: ") + KVScriptCommandMoveBrigade::kSyntax);
}

TEST_F(scriptBrigadeOrders, AttachLeaderPutsOnlyAGeneralIntoAnotherBrigade) {
    KVBrigade& scouts = *Tagged("scouts");
    KVBrigade& general = *Tagged("general1");

    // Refusals are the program's errors, not the script's, and change nothing.
    struct Case {
        const wchar_t* line;
        const char*    message;
    };
    // Two separate rules: the first brigade must be a general, which workers are not, and it can't
    // be attached to itself, even though general1 passes the first rule.
    const Case refused[] = {
        {L"attachleader workers scouts", "Leader brigade is not a leader."},
        {L"attachleader general1 general1", "Leader brigade is the brigade itself."},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(ToUTF8(c.line));
        try {
            Run(c.line);
            ADD_FAILURE() << "nothing raised";
        } catch (const RV3ScriptException&) {
            ADD_FAILURE() << "the script's error";
        } catch (const RV3Exception& error) {
            EXPECT_EQ(error.NarrowMessage(), c.message);
        }
        // Both possible leaders are checked after each row, so neither refusal may leave one of
        // them in a container.
        EXPECT_FALSE(general.GetContainer().IsValid());
        EXPECT_FALSE(Tagged("workers")->GetContainer().IsValid());
    }

    ASSERT_EQ(Run(L"attachleader general1 scouts"), kOrderDone);
    // Attaching uses the container link: the general's container becomes the brigade it joins.
    ASSERT_TRUE(general.GetContainer().IsValid());
    EXPECT_EQ(general.GetContainer().Get(), &scouts);
    EXPECT_TRUE(general.IsAttachedGeneral());

    EXPECT_EQ(Raised([&] { CreateCommand(L"attachleader general1"); }),
              std::string("Invalid syntax: ") + KVScriptCommandAttachLeader::kSyntax);
}

TEST_F(scriptBrigadeOrders, TagBrigadeTagsTheFirstBrigadeThatFitsEveryGivenTest) {
    // Sets up brigades that differ in one property at a time: k1 and k2 share a faction but not a
    // type, while k3 and k4 share a city but not a type. Each row below can then single one of
    // them out.
    ASSERT_EQ(Run(L"addbrigade -pos 190 86 -faction Kyme -tag k1 cmdfoot"), kOrderDone);
    ASSERT_EQ(Run(L"addbrigade -pos 190 86 -faction Kyme -tag k2 cmdworker"), kOrderDone);
    ASSERT_EQ(Run(L"addbrigade -tag k3 -container Abdera cmdworker"), kOrderDone);
    KVBrigade* const scouts = Tagged("scouts");
    KVBrigade* const k1 = Tagged("k1");
    KVBrigade* const k2 = Tagged("k2");
    KVBrigade* const k3 = Tagged("k3");
    ASSERT_EQ(Run(L"addbrigade -tag k4 -container Abdera cmdguard"), kOrderDone);
    KVBrigade* const k4 = Tagged("k4");
    struct Case {
        const wchar_t* line;
        KVBrigade*     tagged;
    };
    // Where several brigades fit, the earliest added is tagged: scouts for Abdera, and k3 ahead of
    // k4 in the city. The last row shows that the tests combine: "workers" has the right faction
    // and type but stands outside the city, so k3 is chosen.
    const Case cases[] = {
        {L"tagbrigade -faction kyme first", k1},
        {L"tagbrigade -faction Kyme -type cmdworker worker", k2},
        {L"tagbrigade -faction Abdera mine", scouts},
        {L"tagbrigade -city Abdera -faction Abdera k3again", k3},
        {L"tagbrigade -city Abdera -faction Abdera -type cmdguard guard", k4},
        {L"tagbrigade -faction Abdera -type cmdworker -city Abdera \u00e9claireur", k3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUTF8(c.line));
        // Each brigade starts from a tag of its own, so the test sees which one changed.
        k1->SetScriptTag("k1");
        k2->SetScriptTag("k2");
        k3->SetScriptTag("k3");
        k4->SetScriptTag("k4");
        scouts->SetScriptTag("scouts");
        ASSERT_EQ(Run(c.line), kOrderDone);
        const std::wstring line = c.line;
        // The new tag is the last word of the line, so it is cut out after the last space:
        // "tagbrigade -faction kyme first" gives "first".
        const std::string  tag = ToUTF8(line.substr(line.rfind(L' ') + 1));
        EXPECT_EQ(Tagged(tag), c.tagged);
    }
    // The literal is split because a hex escape takes as many hex digits as follow, and the "c" of
    // the next part would be read as one.
    EXPECT_EQ(Tagged("\xc3\xa9" "claireur"), k3) << "the tag is kept in UTF-8";

    k1->SetScriptTag("k1");
    // Leaving "-faction" out is not a wildcard: the empty name is looked up and not found. Teos is
    // a known faction with no brigade here, so it fails one step later. In the last row k1 has the
    // faction and type but is in no city.
    const struct {
        const wchar_t* line;
        const char*    message;
    } refused[] = {
        {L"tagbrigade -faction Atlantis t", "Faction not found: Atlantis"},
        {L"tagbrigade t", "Faction not found: "},
        {L"tagbrigade -faction Teos t", "Tag failed. Brigade not found."},
        {L"tagbrigade -faction Kyme -type cmdship t", "Tag failed. Brigade not found."},
        {L"tagbrigade -faction Kyme -type cmdfoot -city Abdera t", "Tag failed. Brigade not found."},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(ToUTF8(c.line));
        EXPECT_EQ(Raised([&] { Run(c.line); }), c.message);
        // A refused line may neither give the new tag to some brigade nor take the old one from
        // k1.
        EXPECT_EQ(Tagged("t"), nullptr);
        EXPECT_EQ(Tagged("k1"), k1);
    }
}

TEST_F(scriptBrigadeOrders, SetObjectFlagsSwitchesTheNamedBitsOfTheFlagsWord) {
    KVCmdObject& city = *game().FindCmdObject(700);
    constexpr uint32_t kGameBits = 0x3u;  // bits the flag words never name
    struct Case {
        const wchar_t* line;
        uint32_t       before;
        uint32_t       after;
    };
    // Traced from the first row: 0x3 with 0x88 switched on gives 0x8b. Off clears 0x40 from 0x63
    // and leaves 0x23. Toggle flips 0x20 off and 0x800 on, giving 0x803. "set" replaces the whole
    // word, so it drops the game's own bits too: with no names it leaves 0, and with notscared
    // exactly 0x40. Modes and names are read in any letter case.
    const Case cases[] = {
        {L"setobjectflags Abdera on citydontrebel stayhappy", kGameBits, kGameBits | 0x88u},
        {L"setobjectflags 700 OFF NotScared", kGameBits | 0x40u | 0x20u, kGameBits | 0x20u},
        {L"setobjectflags 700 toggle scripted nothungry", kGameBits | 0x20u, kGameBits | 0x800u},
        {L"setobjectflags 700 set", kGameBits | 0x80u, 0u},
        {L"setobjectflags 700 set notscared", kGameBits, 0x40u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUTF8(c.line));
        // Each row starts from its own word, so no result depends on the row before.
        city.SetFlags(c.before);
        ASSERT_EQ(Run(c.line), kOrderDone);
        EXPECT_EQ(city.GetFlags(), c.after);
    }

    // Only an unrecognized flag or mode is answered with the syntax; a missing word or object has
    // a message of its own.
    const std::string syntax = std::string("\nSyntax: ") + KVScriptCommandSetObjectFlags::kSyntax;
    const struct {
        const wchar_t* line;
        std::string    message;
    } refused[] = {
        {L"setobjectflags 700 on hungry", "Unknown Object flag: hungry" + syntax},
        {L"setobjectflags 700 dance scripted", "Unrecognized command: dance" + syntax},
        {L"setobjectflags 700", "Missing flag mode"},
        {L"setobjectflags", "Missing Object tag/id"},
        {L"setobjectflags Atlantis on scripted", "Object not found: Atlantis"},
        {L"setobjectflags 999 on scripted", "Object not found: 999"},
    };
    // The start value is set once, outside the loop, so a change made by one refused row would
    // also show in the rows after it.
    city.SetFlags(kGameBits);
    for (const auto& c : refused) {
        SCOPED_TRACE(ToUTF8(c.line));
        EXPECT_EQ(Raised([&] { Run(c.line); }), c.message);
        EXPECT_EQ(city.GetFlags(), kGameBits);
    }
}

// A pending line comes back from a saved game as the line it was.
TEST_F(scriptBrigadeOrders, WrittenLinesReadBackTheSameFields) {
    // The name stands in a column of its own because Written takes it separately from the line.
    const wchar_t* lines[][2] = {
        {L"brigadewalk -run scouts 120 340", L"brigadewalk"},
        {L"brigadeenter scouts Abdera", L"brigadeenter"},
        {L"movebrigade -container 520 -dir 0 -1 scouts", L"movebrigade"},
        {L"movebrigade scouts -pos 190 86", L"movebrigade"},
        {L"attachleader general1 scouts", L"attachleader"},
        {L"tagbrigade -type cmdfoot -faction Kyme scouts", L"tagbrigade"},
        {L"setobjectflags Abdera TOGGLE StayHappy citydontrebel", L"setobjectflags"},
    };
    for (const auto& [line, name] : lines) {
        SCOPED_TRACE(ToUTF8(line));
        // The first writing may reorder options or change letter case, so it isn't compared with
        // the source line. What must hold is that a second round gives the same text.
        const std::wstring written = Written(line, name);
        EXPECT_EQ(Written(written, name), written);
        auto again = CreateCommand(written);
        // Each cast picks out one command class and is null for the others, so a row goes through
        // just the block that belongs to it.
        if (auto* move = dynamic_cast<KVScriptCommandMoveBrigade*>(again.get())) {
            EXPECT_EQ(move->brigade, "scouts");
            // An infinite x marks a position that was not given. The line with container 520 has
            // no "-pos" and must read back infinite; the line with "-pos 190 86" has no such
            // container and must read back finite. Either way both sides agree.
            EXPECT_EQ(std::isinf(move->pos.x), move->container == "520");
        }
        if (auto* attach = dynamic_cast<KVScriptCommandAttachLeader*>(again.get())) {
            EXPECT_EQ(attach->leader, "general1");
            EXPECT_EQ(attach->brigade, "scouts");
        }
        if (auto* walk = dynamic_cast<KVScriptCommandBrigadeWalk*>(again.get())) {
            EXPECT_TRUE(walk->run);
            // The second number, 340, is checked because it is the last word and would be the
            // first to go if the writer cut the line short.
            EXPECT_FLOAT_EQ(walk->target.y, 340.0f);
        }
        if (auto* flags = dynamic_cast<KVScriptCommandSetObjectFlags*>(again.get())) {
            // The writer puts the mode and flags in lower case and lists the flags in its own
            // order, not the order typed: "StayHappy citydontrebel" comes back the other way
            // round.
            EXPECT_EQ(written, L"setobjectflags Abdera toggle citydontrebel stayhappy");
            EXPECT_EQ(flags->flags, 0x88u);
            EXPECT_EQ(flags->mode, KVScriptCommandSetObjectFlags::kToggle);
        }
        EXPECT_TRUE(again->MayRunFromSavedGame());
    }
}

}  // namespace
