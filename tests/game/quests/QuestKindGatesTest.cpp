// What every kind shares over the world: its registrations are made at Start
// and gone with the subtask, and its events do nothing while its task or
// objective has not started, or once it is done.

#include <functional>

#include "QuestWorldFixture.h"
#include "game/quests/KVQuestSubTaskCombat.h"
#include "game/quests/KVQuestSubTaskEconomy.h"
#include "game/quests/KVQuestSubTaskPlaces.h"

namespace questtest {
namespace {

// Runs one table of subtask kinds through two tests in a shared world. The fixture creates the
// places and the brigade whose tags the table's setups name, and Cases pairs each kind with a
// factory, the event that should advance it and whether starting it registers anywhere. Both tests
// make a fresh subtask for each check and start it with Started; one then fires the event and
// reads Progress, the other compares Holders before, during and after the subtask's life. All rows
// share the same world objects and the same task and objective, so each pass has to leave them as
// it found them.
class QuestKindWorld : public QuestWorld {
protected:
    QuestKindWorld()
        : city(City("ford")), building(Building("mill")), band(Brigade("band")), far(City("far", kSparta)) {
        // The manager takes ownership of the plate, so the fixture reads its pointer back from the
        // front of the list and only borrows it.
        game.GetPressurePlateManager().AddPlate(std::make_unique<KVPressurePlate>("gate"), game);
        plate = &game.GetPressurePlateManager().Plates().Front();
        Region("hills", true);
        // These values make a condition already true when a single event asks for it: getcargo
        // wants 10, for example, and the band carries 50 of its 100.
        city.SetGarrisonCount(4);
        band.capacity = 100.0f;
        band.SetSupplies(50.0f);
        Route(city, far);
        plate->AddBrigade(band);
    }
    // What a subtask registers with: the holders' lists and slots, one number each.
    std::vector<size_t> Holders() {
        // The trade route is counted at both ends, so a registration left behind at either one
        // shows. Separate numbers are kept because a sum could hide one entry lost and another
        // gained.
        return {city.CaptureWatchers().size(),   building.BlockadeWatchers().size(), city.TradeRouteWatchers().size(),
                far.TradeRouteWatchers().size(), city.GarrisonWatchers().size(), band.ContainerWatchers().size(),
                band.CargoWatcher() ? 1u : 0u,   city.WallQuestTask() ? 1u : 0u, building.GetBuildQuestSubTask() ? 1u : 0u,
                plate->Callbacks().Size()};
    }

    // The references are bound before the constructor's body runs, which uses them for the
    // garrison, the route and the plate.
    sessiontest::TestCity&      city;
    kvworldtest::TestBuilding&  building;
    kvworldtest::TestBrigade&   band;
    sessiontest::TestCity&      far;
    KVPressurePlate*            plate = nullptr;
};

// A kind made ready to start, the event that advances it and how far it got.
struct KindCase {
    const char*                                     kind;
    // A factory rather than a subtask, because every state in the first test needs a new one whose
    // progress starts from nothing.
    std::function<std::unique_ptr<KVQuestSubTask>()> make;
    std::function<void(KVQuestSubTask&)>            event;
    bool                                            registers;
};

// The setup sees the concrete kind and can fill its own fields, while the result is the base
// pointer that lets all kinds share one table.
template <class K>
std::unique_ptr<KVQuestSubTask> Made(const std::function<void(K&)>& setUp) {
    auto subtask = std::make_unique<K>();
    setUp(*subtask);
    return subtask;
}

// Wraps an event for one kind so that it takes the base class. The cast is unchecked, so a row
// must name the same kind here as in its Made.
template <class K>
std::function<void(KVQuestSubTask&)> On(const std::function<void(K&)>& event) {
    return [event](KVQuestSubTask& subtask) { event(static_cast<K&>(subtask)); };
}

// Some events hold the plate, the band or the relation by reference, so the table must not outlive
// them. The pressure plate's event goes through the plate itself and reaches the subtask only if
// starting it registered a callback.
std::vector<KindCase> Cases(KVPressurePlate& plate, KVBrigade& band, KVEntityFactionRelation& alliance) {
    using CreateUnit = KVQuestSubTaskCreateUnit;
    return {
        {"capture", [] { return Made<KVQuestSubTaskCapture>([](auto& s) { s.scripttag = {"ford"}; }); },
         On<KVQuestSubTaskCapture>([](auto& s) { s.Evaluate(); }), true},
        {"blockade", [] { return Made<KVQuestSubTaskBlockade>([](auto& s) { s.targettag = "mill"; }); },
         On<KVQuestSubTaskBlockade>([](auto& s) { s.Evaluate(); }), true},
        {"captureallcities", [] { return Made<KVQuestSubTaskCaptureAllCities>([](auto& s) { s.faction = "neutral"; }); },
         On<KVQuestSubTaskCaptureAllCities>([](auto& s) { s.Evaluate(); }), false},
        {"build", [] { return Made<KVQuestSubTaskBuild>([](auto& s) { s.scripttag = "mill"; }); },
         On<KVQuestSubTaskBuild>([](auto& s) { s.Evaluate(); }), true},
        {"merge", [] { return Made<KVQuestSubTaskMerge>([](auto& s) { s.brigadetag1 = "a", s.brigadetag2 = "b"; }); },
         On<KVQuestSubTaskMerge>([](auto& s) { s.OnMerged("a", "b"); }), false},
        {"discover", [] { return Made<KVQuestSubTaskDiscover>([](auto& s) { s.scripttag = {"hills"}; }); },
         On<KVQuestSubTaskDiscover>([](auto& s) { s.Evaluate(); }), false},
        {"changehome", [] { return Made<KVQuestSubTaskChangeHome>([](auto& s) { s.hometag = "h", s.brigadetag = "b"; }); },
         On<KVQuestSubTaskChangeHome>([](auto& s) { s.OnHomeChanged("h", "b"); }), false},
        {"createrelation",
         [] {
             // The relation is passed by reference, so the status it has when the event fires is
             // what counts. The first test sets it to Alliance beforehand; the second fires no
             // events.
             return Made<KVQuestSubTaskCreateRelation>([](auto& s) {
                 s.faction1 = "sparta";
                 s.relation = KVEntityFactionRelation::Status::Alliance;
             });
         },
         On<KVQuestSubTaskCreateRelation>([&alliance](auto& s) { s.OnRelationChanged(alliance); }), false},
        {"captureslaves", [] { return Made<KVQuestSubTaskCaptureSlaves>([](auto&) {}); },
         On<KVQuestSubTaskCaptureSlaves>([&band](auto& s) { s.OnSlavesCaptured(band); }), false},
        {"createunit", [] { return Made<CreateUnit>([](auto&) {}); },
         On<CreateUnit>([](auto& s) { s.OnUnitCreated("", "Hoplites"); }), false},
        {"settle", [] { return Made<KVQuestSubTaskSettle>([](auto&) {}); },
         On<KVQuestSubTaskSettle>([](auto& s) { s.OnSettled(); }), false},
        {"createtraderoute", [] { return Made<KVQuestSubTaskCreateTradeRoute>([](auto& s) { s.starttag = "ford", s.endtag = "far"; }); },
         On<KVQuestSubTaskCreateTradeRoute>([](auto& s) { s.Evaluate(); }), true},
        {"container",
         [] {
             return Made<KVQuestSubTaskContainer>([](auto& s) {
                 s.containertag = "band";
                 s.combatonly = true;
             });
         },
         On<KVQuestSubTaskContainer>([](auto& s) { s.Evaluate(); }), true},
        {"garrison", [] { return Made<KVQuestSubTaskGarrison>([](auto& s) { s.scripttag = "ford"; }); },
         On<KVQuestSubTaskGarrison>([](auto& s) { s.Evaluate(); }), true},
        {"getcargo", [] { return Made<KVQuestSubTaskGetCargo>([](auto& s) { s.scripttag = "band", s.cargoamount = 10.0f; }); },
         On<KVQuestSubTaskGetCargo>([](auto& s) { s.Evaluate(); }), true},
        {"pressureplate", [] { return Made<KVQuestSubTaskPressurePlate>([](auto& s) { s.platename = "gate"; }); },
         On<KVQuestSubTaskPressurePlate>([&plate, &band](auto&) { plate.NotifyCallbacks(band); }), true},
    };
}

// The subtask's progress as one number: its flag, count or fraction.
float Progress(const KVQuestSubTask& subtask) {
    // The record's class decides what is read: a flag gives 0 or 1, a count of 2 gives 2.0 and a
    // fraction stays as it is. The tests only ask whether the result is above 0.
    const KVQuestSubTaskData* record = subtask.data;
    if (const auto* simple = dynamic_cast<const KVQuestSubTaskSimpleData*>(record)) return simple->accomplished;
    if (const auto* counted = dynamic_cast<const KVQuestSubTaskCountedData*>(record))
        return static_cast<float>(counted->numcompleted);
    // Unchecked: a record that is neither simple nor counted has to be an incremental one.
    return static_cast<const KVQuestSubTaskIncrementalData*>(record)->progress;
}

TEST_F(QuestKindWorld, EachKindsEventAdvancesItOnlyWhileItsTaskAndObjectiveHaveStartedAndItIsNotDone) {
    KVEntityFactionRelation& alliance = game.GetFactionRelation(kPlayer, kSparta);
    alliance.status = KVEntityFactionRelation::Status::Alliance;
    for (const KindCase& c : Cases(*plate, band, alliance)) {
        SCOPED_TRACE(c.kind);
        struct Row {
            const char* state;
            bool task, objective, done, advances;
        };
        // Each of the first three rows breaks exactly one condition, so a failure points at the
        // gate that let the event through. Only the last meets them all.
        for (const Row row : {Row{"task not started", false, true, false, false},
                              Row{"objective not started", true, false, false, false},
                              Row{"done", true, true, true, false}, Row{"live", true, true, false, true}}) {
            SCOPED_TRACE(row.state);
            std::unique_ptr<KVQuestSubTask> subtask = c.make();
            Started(*subtask);
            // The states are set after starting, and activations are cleared, so that only what
            // the event itself causes is measured.
            task.activations.clear();
            task.discovered = row.task;
            objective.discovered = row.objective;
            subtask->data->complete = row.done;
            c.event(*subtask);
            // The done row marks the record complete without touching its progress, so a value
            // above 0 there would mean the event got through.
            EXPECT_EQ(Progress(*subtask) > 0.0f, row.advances);
            EXPECT_EQ(!task.activations.empty(), row.advances);
            // The next pass starts its subtask on the same task and objective, so both are put
            // back to started.
            task.discovered = objective.discovered = true;
        }
    }
}

TEST_F(QuestKindWorld, EveryKindsStartRegistersWithItsHoldersAndTheyAreAsBeforeOnceItIsGone) {
    KVEntityFactionRelation& alliance = game.GetFactionRelation(kPlayer, kSparta);
    const std::vector<size_t> before = Holders();
    for (const KindCase& c : Cases(*plate, band, alliance)) {
        SCOPED_TRACE(c.kind);
        {
            // The inner block destroys the subtask before the counts are compared again. The
            // baseline is the one taken before the loop, so a registration left behind fails under
            // the name of its own kind.
            std::unique_ptr<KVQuestSubTask> subtask = c.make();
            Started(*subtask);
            EXPECT_EQ(Holders() != before, c.registers);
        }
        EXPECT_EQ(Holders(), before);
    }
}

}  // namespace
}  // namespace questtest
