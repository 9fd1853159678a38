// Brigades moving by their own think, tick after tick: a move to a point, and a group that loses
// its middle brigade. Each tick's positions and facings are logged and compared with the log kept
// in tests/data/brigades.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BrigadeScenarioWorld.h"

namespace {

using kvscenariotest::ScenarioWorld;
using kvscenariotest::RecordType;
using kvscenariotest::WalkingBrigade;
using Kind = KVEntityCommandType::CommandKind;
using Var = KVEntityCommandType::KVCommandVariableType;

std::vector<std::string> ReadLog(const std::string& name) {
    std::ifstream in(std::string(KESTRION_TEST_DATA_DIR "/brigades/") + name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    return lines;
}

void ExpectLog(const std::vector<std::string>& log, const std::string& name) {
    const std::vector<std::string> expected = ReadLog(name);
    if (expected != log) {
        std::ostringstream text;
        for (const std::string& line : log) text << line << "\n";
        ADD_FAILURE() << "the log differs from " << name << "; this run's:\n" << text.str();
    }
}

TEST(brigadescenario, AMovedBrigadeArrivesTurnsToItsSideAndTakesItsFullFormationAgain) {
    ScenarioWorld world;
    RecordType& type = world.Type();
    WalkingBrigade& brigade = world.Walker(type, RV3Vector(2.0f, 8.0f), RV3Vector(0.0f, 1.0f));
    world.GiveFormation(brigade, 4.0f, 2.0f);
    // Narrowed on the way, as a pass would have it.
    brigade.GetGroupLinks().SetFormation(KVBrigade::FormationSlotCurrent,
                                         std::make_unique<kvformationtest::SizedFormation>(world.formationType, 2.0f, 4.0f));

    const RV3Vector goal(8.0f, 9.5f);
    auto move = world.Command(Kind::kMove, KVTarget(goal));
    KVEntityCommand::VariableData side{};
    side.point[0] = 0.0f;
    side.point[1] = -1.0f;
    move->SetVariable(Var::kDir, side);
    brigade.StampTime();
    brigade.SetPendingCommand(move.release());

    std::vector<std::string> log;
    int arrivedAt = -1;
    for (int tick = 0; tick < 200 && arrivedAt < 0; ++tick) {
        world.TickBinsHeld({&brigade});
        log.push_back(ScenarioWorld::Line(tick, brigade));
        if (brigade.GetPendingCommand() == nullptr && brigade.Position().Distance(goal) < 0.001f) arrivedAt = tick;
    }
    ASSERT_GE(arrivedAt, 0) << "never arrived; last " << log.back();
    EXPECT_LT(brigade.Position().Distance(goal), 0.001f);
    EXPECT_FLOAT_EQ(brigade.GetFacing().x, 0.0f);
    EXPECT_FLOAT_EQ(brigade.GetFacing().y, -1.0f);
    EXPECT_EQ(brigade.GetGroupLinks().GetFormation(KVBrigade::FormationSlotCurrent), nullptr)
        << "the narrowed copy goes once it stands at its goal";
    for (const std::string& line : log) {
        std::istringstream fields(line);
        int   tick = 0;
        unsigned id = 0;
        float x = 0.0f, z = 0.0f;
        fields >> tick >> id >> x >> z;
        EXPECT_NEAR(z - 8.0f, (x - 2.0f) / 4.0f, 0.001f) << "straight at its goal: " << line;
    }
    ExpectLog(log, "scenario-move.txt");
}

// A goal more than square to the facing lies behind the brigade. Walking straight to it facing
// the old way, its men would hold where they stood, their places ahead of them along the facing
// lying behind the points they steer to: the brigade turns about along its line and walks facing
// its goal, and there takes the side it was given. A goal ahead of the square keeps the facing, as
// the move above shows.
TEST(brigadescenario, ABrigadeSentBackTheWayItFacesTurnsAboutToWalkAndTakesItsSideAtTheGoal) {
    ScenarioWorld world;
    RecordType& type = world.Type();
    WalkingBrigade& brigade = world.Walker(type, RV3Vector(6.0f, 10.5f), RV3Vector(0.0f, 1.0f));
    world.GiveFormation(brigade, 4.0f, 2.0f);
    const RV3Vector goal(5.0f, 7.5f);
    auto move = world.Command(Kind::kMove, KVTarget(goal));
    KVEntityCommand::VariableData side{};
    side.point[0] = 1.0f;
    side.point[1] = 0.0f;
    move->SetVariable(Var::kDir, side);
    brigade.StampTime();
    brigade.SetPendingCommand(move.release());

    const float length = std::sqrt(1.0f + 9.0f);
    const RV3Vector along(-1.0f / length, -3.0f / length);
    int arrivedAt = -1;
    for (int tick = 0; tick < 200 && arrivedAt < 0; ++tick) {
        world.TickBinsHeld({&brigade});
        if (brigade.GetPendingCommand() == nullptr) {
            arrivedAt = tick;
            break;
        }
        ASSERT_EQ(nullptr, brigade.GetPath()) << "the straight way needs no path, tick " << tick;
        if (brigade.Position().DistanceSquared(goal) >= 0.1f) {
            EXPECT_NEAR(along.x, brigade.GetFacing().x, 1e-3f) << "tick " << tick;
            EXPECT_NEAR(along.y, brigade.GetFacing().y, 1e-3f) << "tick " << tick;
        }
    }
    ASSERT_GE(arrivedAt, 0) << "never arrived; last " << ScenarioWorld::Line(0, brigade);
    EXPECT_LT(brigade.Position().Distance(goal), 0.05f);
    EXPECT_FLOAT_EQ(1.0f, brigade.GetFacing().x);
    EXPECT_FLOAT_EQ(0.0f, brigade.GetFacing().y);
}

TEST(brigadescenario, AGroupUnderAnIdleHeadStaysTogetherWhenItsMiddleBrigadeIsToldToDisband) {
    ScenarioWorld world;
    RecordType& type = world.Type();
    // The head stands in front of a row of three; each member's place in the row is its offset.
    WalkingBrigade& head = world.Walker(type, RV3Vector(5.0f, 9.5f), RV3Vector(0.0f, 1.0f));
    head.SetDummyFlag(true);
    std::vector<WalkingBrigade*> row;
    for (float x : {2.5f, 5.0f, 7.5f}) {
        WalkingBrigade& member = world.Walker(type, RV3Vector(x, 8.0f), RV3Vector(0.0f, 1.0f));
        member.GetGroupLinks().SetFormation(KVBrigade::FormationSlotGroupTarget, world.Band(2.0f));
        member.GetGroupLinks().SetSlotOffset(KVBrigade::FormationSlotGroupTarget, {x - 5.0f, -1.5f});
        row.push_back(&member);
    }
    kvworldtest::LinkBrigades(head, KVBrigade::GroupLinkBack, *row[0]);
    kvworldtest::LinkBrigades(*row[0], KVBrigade::GroupLinkNext, *row[1]);
    kvworldtest::LinkBrigades(*row[1], KVBrigade::GroupLinkNext, *row[2]);
    const std::vector<KVBrigade*> members{row[0], row[1], row[2]};
    std::vector<KVBrigade*> all{&head, row[0], row[1], row[2]};

    std::vector<std::string> log;
    for (int tick = 0; tick < 5; ++tick) {
        world.TickBinsHeld(all);
        for (KVBrigade* brigade : all) log.push_back(ScenarioWorld::Line(tick, *brigade));
    }
    std::vector<KVBrigade*> out;
    row[1]->DisbandGroup(0, out, false);
    EXPECT_EQ(out, members) << "the whole row leaves the group, not the middle brigade alone";
    EXPECT_TRUE(head.IsPendingRemoval());
    all.erase(all.begin());
    for (int tick = 5; tick < 25; ++tick) {
        world.TickBinsHeld(all);
        for (KVBrigade* brigade : all) log.push_back(ScenarioWorld::Line(tick, *brigade));
    }
    for (std::size_t i = 0; i < row.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(row[i]->IsGrouped(0));
        EXPECT_EQ(row[i]->GetGroupLeader(0), row[i]);
        // Each stands where the group had it, facing as it did: nobody runs off to the head's point.
        EXPECT_FLOAT_EQ(row[i]->Position().x, 2.5f + 2.5f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(row[i]->Position().y, 8.0f);
        EXPECT_FLOAT_EQ(row[i]->GetFacing().y, 1.0f);
    }
    ExpectLog(log, "scenario-idle-group.txt");
}

// A member's line: its tick line and its place in the group's layout (slot offset and width).
std::string SlotLine(int tick, const KVBrigade& member) {
    const KVBrigadeGroupLinks& links = member.GetGroupLinks();
    const RV3Vector fitted = links.GetSlotOffset(KVBrigade::FormationSlotLocalTarget);
    const KVEntityFormation* formation = links.GetFormation(KVBrigade::FormationSlotLocalTarget);
    char text[96];
    std::snprintf(text, sizeof text, " slot %.3f %.3f %.3f", fitted.x, fitted.y, formation ? formation->GetWidth() : 0.0f);
    return ScenarioWorld::Line(tick, member) + text;
}

// A group given Move marches abreast, wraps its row to the ford's width as the head's look-ahead
// finds it, and at its goal takes its row again; moved on to open ground, it stands abreast there.
TEST(brigadescenario, AGroupOfThreeMarchesInARowAndWrapsItAtTheNarrowFord) {
    ScenarioWorld world;
    RecordType& type = world.Type();
    WalkingBrigade& head = world.Walker(type, RV3Vector(5.0f, 16.0f), RV3Vector(0.0f, 1.0f));
    head.SetDummyFlag(true);
    head.searches = true;
    std::vector<WalkingBrigade*> row;
    for (float x : {2.5f, 5.0f, 7.5f}) {
        WalkingBrigade& member = world.Walker(type, RV3Vector(x, 14.5f), RV3Vector(0.0f, 1.0f));
        member.searches = true;
        member.GetGroupLinks().SetFormation(KVBrigade::FormationSlotLocalTarget, world.Band(2.0f));
        member.GetGroupLinks().SetFormation(KVBrigade::FormationSlotGroupTarget, world.Band(2.0f));
        member.GetGroupLinks().SetSlotOffset(KVBrigade::FormationSlotGroupTarget, {x - 5.0f, -1.5f});
        row.push_back(&member);
    }
    kvworldtest::LinkBrigades(head, KVBrigade::GroupLinkBack, *row[0]);
    kvworldtest::LinkBrigades(*row[0], KVBrigade::GroupLinkNext, *row[1]);
    kvworldtest::LinkBrigades(*row[1], KVBrigade::GroupLinkNext, *row[2]);
    const std::vector<KVBrigade*> all{&head, row[0], row[1], row[2]};

    head.GetGroupLinks().SetFormation(KVBrigade::FormationSlotLocalTarget, world.Band(7.0f));
    head.UpdateFormation(-1.0f);
    world.Pend(head, Kind::kMove, KVTarget(RV3Vector(5.0f, 33.0f)));
    std::vector<std::string> log;
    const float lineY[] = {-5.25f, 0.0f, -10.5f};  // the lines of the wrapped row, off the head
    int wrappedAt = -1;
    std::vector<bool> forded(row.size(), false);
    // The layout as the first line stands in the ford: the head's width, each member's slot.
    float fordLayout = 0.0f;
    std::vector<std::pair<RV3Vector, float>> fordSlots;
    for (int tick = 0; tick < 300; ++tick) {
        world.TickBinsHeld(all, 0.05f);
        if (wrappedAt < 0 && head.GetLayoutWidth() < 3.0f) wrappedAt = tick;
        if (wrappedAt < 0) {
            // Before the ford the row marches abreast, each brigade at its place off the head.
            for (WalkingBrigade* member : row)
                EXPECT_NEAR(member->Position().y, head.Position().y - 1.5f, 0.5f) << ScenarioWorld::Line(tick, *member);
        }
        log.push_back(ScenarioWorld::Line(tick, head));
        for (std::size_t i = 0; i < row.size(); ++i) {
            log.push_back(SlotLine(tick, *row[i]));
            if (row[i]->GetPathRegion() != world.ford) continue;
            if (i == 1 && !forded[1]) {
                fordLayout = head.GetLayoutWidth();
                for (const WalkingBrigade* member : row) {
                    const KVBrigadeGroupLinks& links = member->GetGroupLinks();
                    const KVEntityFormation* fitted = links.GetFormation(KVBrigade::FormationSlotLocalTarget);
                    fordSlots.emplace_back(links.GetSlotOffset(KVBrigade::FormationSlotLocalTarget),
                                           fitted ? fitted->GetWidth() : 0.0f);
                }
            }
            forded[i] = true;
            EXPECT_NEAR(row[i]->Position().x, 5.0f, 1e-3f) << "in the ford, the middle of it: " << log.back();
        }
    }
    EXPECT_GT(wrappedAt, 10) << "the row marched abreast a while first";
    ASSERT_TRUE(forded[1]) << "the first line went through the ford";
    // The head looked ahead, found the ford 2 wide and laid the row out to it: one brigade a line,
    // the middle one first, then the one on the left, each line 0.25 behind the last one's depth of 5.
    EXPECT_FLOAT_EQ(fordLayout, ScenarioWorld::kFordRight - ScenarioWorld::kFordLeft);
    ASSERT_EQ(fordSlots.size(), row.size());
    for (std::size_t i = 0; i < row.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_LE(std::fabs(fordSlots[i].first.x) + fordSlots[i].second / 2.0f,
                  (ScenarioWorld::kFordRight - ScenarioWorld::kFordLeft) / 2.0f + 1e-4f);
        EXPECT_FLOAT_EQ(fordSlots[i].first.y, lineY[i]);
    }
    // At its goal the head lays the row out at its own width again: every member goes back to its
    // place in the group (the middle one stands at it; the river holds the others' places).
    EXPECT_LT(head.Position().Distance(RV3Vector(5.0f, 33.0f)), 1e-3f);
    EXPECT_FLOAT_EQ(head.GetLayoutWidth(), 7.0f);
    for (const WalkingBrigade* member : row)
        EXPECT_EQ(member->GetGroupLinks().GetFormation(KVBrigade::FormationSlotLocalTarget), nullptr);
    EXPECT_NEAR(row[1]->Position().x, 5.0f, 1e-3f);
    EXPECT_NEAR(row[1]->Position().y, 33.0f - 1.5f, 1e-3f);
    ExpectLog(log, "scenario-ford.txt");

    // Moved back to the open south bank, the group stands abreast at its goal, facing south.
    world.Pend(head, Kind::kMove, KVTarget(RV3Vector(5.0f, 22.0f)));
    for (int tick = 300; tick < 600; ++tick) world.TickBinsHeld(all, 0.05f);
    EXPECT_LT(head.Position().Distance(RV3Vector(5.0f, 22.0f)), 1e-3f);
    EXPECT_FLOAT_EQ(head.GetLayoutWidth(), 7.0f);
    for (std::size_t i = 0; i < row.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(row[i]->Position().x, 7.5f - 2.5f * static_cast<float>(i), 1e-3f);
        EXPECT_NEAR(row[i]->Position().y, 22.0f + 1.5f, 1e-3f);
    }
}

}  // namespace
