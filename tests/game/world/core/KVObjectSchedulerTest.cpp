#include "game/world/KVObjectScheduler.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "StandInWorld.h"
#include "WorldTestKinds.h"
#include "game/world/KVWorldObject.h"

namespace {

// A scheduled object that records its thinks; its think may run a hook.
class Ticker : public KVWorldObject {
public:
    Ticker(RV3App* app, std::vector<uint32_t>* log) : KVWorldObject(app), m_log(log) {}
    void Think() override {
        m_log->push_back(GetID());
        if (onThink) onThink();
    }

    bool                  finished = false;
    std::function<void()> onThink;

private:
    std::vector<uint32_t>* m_log;
};

}  // namespace

template <>
bool KVSchedulerTraits<Ticker>::IsFinished(const Ticker& object) {
    return object.finished;
}

namespace {

using kvtest::RaisedBy;
using Scheduler = KVObjectScheduler<Ticker>;

std::vector<Ticker*> g_deleted;

void RecordDelete(RV3App*, Ticker* object) { g_deleted.push_back(object); }

// Objects with IDs 1 to n, owned by a list as the game owns its brigades.
// Objects added before a pass began stand at the front, so a bin filled by
// AddMany holds them from n down to 1.
class schedulerTest : public testing::Test {
protected:
    schedulerTest() : m_scheduler(&m_world.app, &m_world, &RecordDelete) { g_deleted.clear(); }

    Ticker* Make(uint32_t id) {
        auto* link = m_objects.PushBack(new Ticker(&m_world.app, &m_thinks));
        m_refs.emplace(id, Scheduler::ObjectRef(link));
        link->Element()->SetID(id);
        return link->Element();
    }
    void AddMany(int32_t level, uint32_t count) {
        for (uint32_t id = 1; id <= count; ++id) m_scheduler.Add(level, Ref(id));
    }
    Scheduler::ObjectRef& Ref(uint32_t id) {
        if (!m_refs.contains(id)) Make(id);
        return m_refs.at(id);
    }
    void Destroy(uint32_t id) { m_objects.Erase(RV3PtrList<Ticker>::iterator(m_refs.at(id))); }
    // One tick of a bin: how many objects thought.
    size_t Tick(int32_t level) {
        m_thinks.clear();
        m_scheduler.GetBin(level)->Update();
        return m_thinks.size();
    }
    // Lets a frame of ms pass on the world's clocks.
    void Frame(float ms) { m_world.Step(ms); }

    kvworldtest::StandInWorld                 m_world;
    RV3PtrList<Ticker>                        m_objects;
    std::map<uint32_t, Scheduler::ObjectRef> m_refs;
    std::vector<uint32_t>                     m_thinks;
    Scheduler                                 m_scheduler;
};

TEST_F(schedulerTest, AFrameBinOfThreeTicksUpdatesHalfItsObjectsOnEachOfTwoTicks) {
    m_scheduler.SetFrameBin(1, 3);
    AddMany(1, 10);
    EXPECT_EQ(0u, Tick(1));  // starts the first pass
    EXPECT_EQ(5u, Tick(1));
    EXPECT_EQ(5u, Tick(1));
    EXPECT_EQ(5u, Tick(1));
    EXPECT_EQ(5u, Tick(1));

    m_scheduler.SetFrameBin(0, 1);
    m_scheduler.Add(0, Ref(20));
    EXPECT_EQ(0u, Tick(0));
    EXPECT_EQ(1u, Tick(0));
    EXPECT_EQ(1u, Tick(0));
}

TEST_F(schedulerTest, ATimeBinSpreadsTheObjectsLeftOverTheTimeLeftInThePass) {
    m_scheduler.SetTimeBin(4, 1.0f);
    AddMany(4, 40);
    Frame(0.0f);
    EXPECT_EQ(0u, Tick(4));  // the pass starts at 0 s
    Frame(450.0f);
    Frame(50.0f);  // 0.5 s into the pass, a frame of 50 ms: ceil(0.05 * 40 / 0.5)
    EXPECT_EQ(4u, Tick(4));
    Frame(400.0f);
    Frame(50.0f);  // 1 s less one frame: everything left
    EXPECT_EQ(36u, Tick(4));
}

TEST_F(schedulerTest, TimeBinsRunWhilePausedAndDoNothingInAFrameOfNoTime) {
    m_scheduler.SetTimeBin(2, 0.1f);
    m_scheduler.SetFrameBin(0, 1);
    AddMany(2, 3);
    m_scheduler.Add(0, Ref(9));
    m_world.paused = true;
    Frame(0.0f);
    m_scheduler.Update();  // both start their passes
    Frame(0.0f);
    m_thinks.clear();
    m_scheduler.Update();
    EXPECT_EQ(std::vector<uint32_t>{9}, m_thinks) << "no time passed: only the frame bin";
    Frame(100.0f);
    m_thinks.clear();
    m_scheduler.Update();
    EXPECT_EQ(4u, m_thinks.size()) << "paused, the real clock still runs";
}

TEST_F(schedulerTest, AnObjectStampedInThisPassWaitsForTheNext) {
    m_scheduler.SetFrameBin(1, 3);
    AddMany(1, 4);
    Ref(7);
    Ref(8);
    Frame(10.0f);
    Tick(1);  // the pass starts at the current real clock
    Frame(10.0f);
    m_refs.at(8)->StampTime();  // updated after the pass began
    m_scheduler.Add(1, Ref(7));  // last stamped at construction, before the pass
    m_scheduler.Add(1, Ref(8));
    m_thinks.clear();
    m_scheduler.GetBin(1)->Update();
    m_scheduler.GetBin(1)->Update();
    EXPECT_EQ((std::vector<uint32_t>{4, 3, 2, 1, 7}), m_thinks);
    EXPECT_EQ(3u, Tick(1));
    EXPECT_EQ(3u, Tick(1));
}

TEST_F(schedulerTest, RemovingTheObjectUnderTheCursorMovesTheCursorOn) {
    m_scheduler.SetFrameBin(1, 3);
    AddMany(1, 4);
    Tick(1);
    ASSERT_EQ(2u, Tick(1));  // objects 4 and 3; the cursor stands on 2
    m_scheduler.Remove(1, 2);
    m_scheduler.Remove(1, 99);  // not in the bin: nothing happens
    m_thinks.clear();
    m_scheduler.GetBin(1)->Update();
    EXPECT_EQ(std::vector<uint32_t>{1}, m_thinks);
    EXPECT_EQ(3u, m_scheduler.GetBin(1)->GetSize());
}

TEST_F(schedulerTest, AnObjectCanLeaveItsBinDuringItsOwnThink) {
    m_scheduler.SetFrameBin(0, 1);
    m_scheduler.SetFrameBin(1, 1);
    AddMany(0, 3);
    Tick(0);
    Ref(2)->onThink = [this] {
        m_scheduler.Remove(0, 2);
        m_scheduler.Add(1, Ref(2));
    };
    EXPECT_EQ(3u, Tick(0));
    EXPECT_EQ(2u, m_scheduler.GetBin(0)->GetSize());
    EXPECT_EQ(1u, m_scheduler.GetBin(1)->GetSize());
}

TEST_F(schedulerTest, AFinishedObjectLeavesTheBinAndReachesTheDeleteCallbackOnce) {
    m_scheduler.SetFrameBin(1, 3);
    AddMany(1, 4);
    Tick(1);
    Ref(4)->finished = true;
    EXPECT_EQ(1u, Tick(1)) << "the finished object takes one of the two places of the tick";
    EXPECT_EQ(std::vector<Ticker*>{Ref(4).Get()}, g_deleted);
    Tick(1);
    Tick(1);
    Tick(1);
    EXPECT_EQ(1u, g_deleted.size());
    EXPECT_EQ(3u, m_scheduler.GetBin(1)->GetSize());
}

TEST_F(schedulerTest, DefiningAddingRemovingAndUpdatingRefuseWhatTheyCannotDo) {
    m_scheduler.SetFrameBin(1, 3);
    m_scheduler.SetTimeBin(2, 0.1f);
    struct Case {
        std::function<void()> action;
        const char*           raised;
    };
    const Case cases[] = {
        {[&] { m_scheduler.SetFrameBin(6, 1); }, "Error setting scheduler bin. Invalid priotity level (6)."},
        {[&] { m_scheduler.SetTimeBin(-1, 1.0f); }, "Error setting scheduler bin. Invalid priotity level (-1)."},
        {[&] { m_scheduler.SetTimeBin(2, 1.0f); }, "Bin already defined."},
        {[&] { m_scheduler.Add(5, Ref(1)); }, "Cannot add object to scheduler bin. Priotity bin not defined (5)."},
        {[&] { m_scheduler.Add(6, Ref(1)); }, "Cannot add object to scheduler bin. Invalid priotity level (6)."},
        {[&] { m_scheduler.Add(-1, Ref(1)); }, "Cannot add object to scheduler bin. Invalid priotity level (-1)."},
        {[&] { m_scheduler.Remove(0, 1); },
         "Cannot remove object from scheduler bin. Priotity bin not defined (0)."},
        {[&] { m_scheduler.Remove(-2, 1); },
         "Cannot remove object from scheduler bin. Invalid priotity level (-2)."},
    };
    for (const Case& c : cases) EXPECT_EQ(c.raised, RaisedBy(c.action));
}

TEST_F(schedulerTest, AnUpdateRefusesDeadObjectsOnceAndFinishedOnesWithoutACallback) {
    m_scheduler.SetFrameBin(0, 1);
    AddMany(0, 3);
    Tick(0);
    Destroy(3);
    EXPECT_EQ("Error updating scheduler objects. Object not valid.", RaisedBy([&] { Tick(0); }));
    EXPECT_EQ(2u, Tick(0)) << "the dead entry went before the error";
    Tick(0);
    EXPECT_EQ(2u, m_scheduler.GetBin(0)->GetSize());

    m_scheduler.SetDeleteCallback(nullptr);
    Ref(2)->finished = true;
    EXPECT_EQ("Error deleting scheduler object. Delete callback not defined.", RaisedBy([&] { Tick(0); }));
    EXPECT_EQ(2u, m_scheduler.GetBin(0)->GetSize()) << "the finished object stays";
}

// Refused after linking, the duplicate would stay in the list, and fail
// every pass once its object died.
TEST_F(schedulerTest, ADuplicateIdLeavesTheBinAsItWas) {
    m_scheduler.SetFrameBin(0, 1);
    AddMany(0, 2);
    Tick(0);
    EXPECT_EQ("Error adding object to scheduler bin. ID already taken (2).",
              RaisedBy([&] { m_scheduler.Add(0, Ref(2)); }));
    EXPECT_EQ(2u, m_scheduler.GetBin(0)->GetSize());
    m_scheduler.Remove(0, 2);
    Destroy(2);
    EXPECT_EQ("<nothing raised>", RaisedBy([&] { Tick(0); }));
    EXPECT_EQ(1u, Tick(0));
}

// The share once came from (list size - handled in pass), which wrapped
// round when handled objects had left the list: the frame bin then did the
// whole rest at once, and the time bin converted a float beyond range.
TEST_F(schedulerTest, ATickNeverTakesMoreThanItsShareOfTheObjectsLeftWhenHandledOnesHaveGone) {
    m_scheduler.SetFrameBin(1, 5);
    AddMany(1, 12);
    Tick(1);
    ASSERT_EQ(3u, Tick(1));  // 12 / 4: objects 12 to 10 handled
    for (uint32_t id = 3; id <= 12; ++id) m_scheduler.Remove(1, id);
    EXPECT_EQ(2u, m_scheduler.GetBin(1)->GetRemaining());
    EXPECT_EQ(0u, Tick(1));  // 2 / 3
    EXPECT_EQ(1u, Tick(1));  // 2 / 2
    EXPECT_EQ(1u, Tick(1));  // the last tick of the pass: the rest

    m_scheduler.SetTimeBin(3, 0.5f);
    AddMany(3, 12);
    Frame(0.0f);
    Tick(3);
    // Added at the front one by one, the bin holds 12 down to 1.
    for (uint32_t id = 4; id <= 12; ++id) Ref(id)->finished = true;
    Frame(100.0f);
    ASSERT_EQ(0u, Tick(3));  // ceil(0.1 * 12 / 0.4) = 3 finished objects
    for (uint32_t id = 3; id <= 9; ++id) m_scheduler.Remove(3, id);
    Frame(100.0f);
    EXPECT_EQ(1u, Tick(3));  // ceil(0.1 * 2 / 0.3)
}

TEST_F(schedulerTest, ClearEmptiesEveryBinAndTheDestructorDeletesTheBins) {
    m_scheduler.SetFrameBin(0, 1);
    m_scheduler.SetTimeBin(4, 1.0f);
    AddMany(0, 3);
    m_scheduler.Add(4, Ref(5));
    m_scheduler.Clear();
    EXPECT_EQ(0u, m_scheduler.GetBin(0)->GetSize());
    EXPECT_EQ(0u, m_scheduler.GetBin(4)->GetSize());
    EXPECT_EQ(0u, Tick(0));
    m_scheduler.Add(0, Ref(1));
    EXPECT_EQ(1u, Tick(0) + Tick(0));
}

}  // namespace
