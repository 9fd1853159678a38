#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DefenseManagerSession.h"
#include "game/ai/KVAIPointOfInterest.h"

namespace kvdefensetest {
namespace {

using DMC = KVAIGoalDefenseManager;

// The manager's walk over its points while the list changes under it: points the walk itself
// drops, points dropped ahead of it, the one it would visit next dropped, points added at the end,
// and the wrap from evaluation to tasks and on to the next cycle.
class DefenseManagerCursorTest : public DefenseManagerSession {
protected:
    // A point's record marked so that its next visit shows: evaluation sets the threat again, the
    // tasks step of a target without a task (the mark takes it away) sets the assignment to 2.
    static constexpr float kUnvisitedThreat = -1.0f;
    static constexpr int32_t kUnvisitedAssignment = 7;

    struct WalkPoint {
        std::string      name;
        KVAIGoal::POIRef poi;
    };

    WalkPoint& Troop(DMC& manager, const std::string& name) {
        const RV3Vector at(12.0f + 4.0f * static_cast<float>(points.size()), 20.0f);
        kvticktest::TickBrigade& troop = session.AddBrigade(session.troops, at, 0);
        troop.SetUnitCount(20);
        WalkPoint& point = points.emplace_back(WalkPoint{name, Target(manager, troop)});
        Mark(point);
        return point;
    }
    WalkPoint& Find(const std::string& name) {
        for (WalkPoint& point : points)
            if (point.name == name) return point;
        ADD_FAILURE() << "no point " << name;
        return points.front();
    }
    // The point leaves the list as other hands would take it out.
    void EraseFromList(DMC& manager, const std::string& name) {
        KVAIGoal::POIRef poi = Find(name).poi;
        ASSERT_TRUE(poi.IsValid()) << name;
        poi->RemoveFromIndex(manager);
        manager.GetPOIs().Erase(poi);
        Find(name).name.clear();
    }
    static void Mark(WalkPoint& point) {
        if (!point.poi.IsValid()) return;
        KVAITargetRecord& record = *point.poi->GetTargetData(false);
        record.threat = kUnvisitedThreat;
        record.assignment = kUnvisitedAssignment;
        record.task = DMC::kTaskNone;
    }
    void MarkAll() {
        for (WalkPoint& point : points) Mark(point);
    }
    // One update; the names of the points it visited in the phase it ran (in the list's order),
    // and a point the walk dropped as "-name". The marks are set again after.
    std::string Step(DMC& manager) {
        const bool tasks = manager.GetPhase() == DMC::kPhaseTasks;
        manager.Update(0.1f);
        std::string visited;
        for (WalkPoint& point : points) {
            if (point.name.empty()) continue;
            std::string seen;
            if (!point.poi.IsValid()) {
                seen = "-" + point.name;
                point.name.clear();
            } else {
                const KVAITargetRecord& record = *point.poi->GetTargetData(false);
                if (tasks ? record.assignment != kUnvisitedAssignment : record.threat != kUnvisitedThreat) seen = point.name;
            }
            if (!seen.empty()) visited += (visited.empty() ? "" : " ") + seen;
        }
        MarkAll();
        return visited;
    }
    // Updates until the next evaluation pass has started (the call that starts it visits nothing).
    void StartEvaluation(DMC& manager, float day) {
        session.game.SetGameDay(day);
        for (int call = 0; call < 200 && manager.GetPhase() != DMC::kPhaseEvaluate; ++call) manager.Update(0.1f);
        ASSERT_EQ(manager.GetPhase(), DMC::kPhaseEvaluate);
        MarkAll();
    }

    std::vector<WalkPoint> points;
};

TEST_F(DefenseManagerCursorTest, TheWalkVisitsWhatIsLeftInOrderAsTheListChangesUnderIt) {
    DMC& manager = Manager(1);
    kvsynth::City* own = nullptr;
    for (kvsynth::City* city : session.cities)
        if (city->GetOwnFactionIndex() == 1) own = city;
    ASSERT_NE(own, nullptr);
    // A place first, so that its threat count files the points and the walk can read the file.
    points.push_back({"C", Target(manager, *own)});
    for (int t = 1; t <= 11; ++t) Troop(manager, "t" + std::to_string(t));
    // t3's brigade is killed: its point is kept by nothing and the walk drops it where it stands.
    auto& doomed = dynamic_cast<KVBrigade&>(*Find("t3").poi->object);
    session.game.GetBrigades().Erase(doomed.GetSelfRef());

    StartEvaluation(manager, 5.0f);
    // The dropped point counts as one of the call's five.
    EXPECT_EQ(Step(manager), "C t1 t2 -t3 t4");
    // Added behind the walk's place, and the last one taken out: the walk goes on to the new end.
    Troop(manager, "t12");
    EraseFromList(manager, "t11");
    EXPECT_EQ(Step(manager), "t5 t6 t7 t8 t9");
    // The point the walk would visit next is taken out: the pass ends there, t12 unvisited.
    EraseFromList(manager, "t10");
    EXPECT_EQ(Step(manager), "");
    EXPECT_EQ(manager.GetPhase(), DMC::kPhaseToTasks);

    // The tasks walk starts again from the front.
    EXPECT_EQ(Step(manager), "");
    ASSERT_EQ(manager.GetPhase(), DMC::kPhaseTasks);
    EXPECT_EQ(Step(manager), "C t1 t2 t4 t5");
    Troop(manager, "t13");
    EXPECT_EQ(Step(manager), "t6 t7 t8 t9 t12");
    EXPECT_EQ(manager.GetPhase(), DMC::kPhaseTasks);
    EXPECT_EQ(Step(manager), "t13");
    EXPECT_EQ(manager.GetPhase(), DMC::kPhaseIdle);

    // The next cycle, the list unchanged since the last place was counted and then changed ahead of
    // the walk: a point taken out two ahead is not visited, and the pass ends on the fifth.
    StartEvaluation(manager, 6.0f);
    EXPECT_EQ(Step(manager), "C t1 t2 t4 t5");
    EraseFromList(manager, "t7");
    EXPECT_EQ(Step(manager), "t6 t8 t9 t12 t13");
    EXPECT_EQ(manager.GetPhase(), DMC::kPhaseToTasks);
}

}  // namespace
}  // namespace kvdefensetest
