// The subtask kinds of places, diplomacy and quest links: map regions,
// pressure plates (attached before or after their plate exists), relations
// and other tasks' completion with the status line's link.

#include "QuestWorldFixture.h"
#include "game/nav/KVPressurePlateHandle.h"
#include "game/quests/KVQuestSubTaskPlaces.h"

namespace questtest {
namespace {

using QuestDiscover = QuestWorld;

// Three subtasks cover the two ways of finishing: being told of a discovery, and looking up
// regions already discovered. One match among the listed names is enough, so a bad name goes
// unnoticed whenever an earlier one matches.
TEST_F(QuestDiscover, EitherRegionCompletesAndAMisspeltNameFailsOnlyBeforeADiscoveredOne) {
    KVMapRegion& hills = Region("hills");
    Region("marsh");
    KVQuestSubTaskDiscover discover;
    discover.scripttag = {"marsh", "hills"};
    Started(discover);
    discover.Evaluate();
    EXPECT_FALSE(Flag(discover));
    // A discovery whose name is not in scripttag must leave the flag alone, although the event
    // itself arrives normally.
    discover.OnRegionDiscovered("coast");
    EXPECT_FALSE(Flag(discover));
    discover.OnRegionDiscovered("marsh");
    EXPECT_TRUE(Flag(discover));

    KVQuestSubTaskDiscover evaluated;
    evaluated.scripttag = {"hills", "zzz-misspelt"};
    Started(evaluated, L"e");
    // The flag is set directly on the region, with no OnRegionDiscovered call, so only the lookup
    // in Evaluate can complete this subtask.
    hills.m_discovered = true;
    EXPECT_EQ(MessageOf([&] { evaluated.Evaluate(); }), "nothing raised") << "found before the name in sorted order";
    EXPECT_TRUE(Flag(evaluated));
    KVQuestSubTaskDiscover failing;
    // Here hills is still discovered and would complete the task, but aaa-misspelt sorts first, so
    // its failed lookup raises before hills is reached.
    failing.scripttag = {"aaa-misspelt", "hills"};
    Started(failing, L"f");
    EXPECT_EQ(MessageOf([&] { failing.Evaluate(); }), "Error considering discover task. Region not found: aaa-misspelt");
}

class QuestPlate : public QuestWorld {
protected:
    KVPressurePlateManager& Plates() { return game.GetPressurePlateManager(); }
    // A brigade standing on the plate, in a captive state.
    kvworldtest::TestBrigade& OnPlate(KVPressurePlate& plate, const std::string& tag, int32_t faction,
                                      KVBrigade::BrigadeCaptiveState state = KVBrigade::BrigadeCaptiveState::Normal,
                                      KVBrigadeType* type = nullptr) {
        // The default empty tag and null type let a test name only what its filter looks at. The
        // captive state is set before the brigade joins the plate, so it is never there in the
        // wrong state.
        auto& brigade = Brigade(tag, faction, 10, type);
        brigade.SetCaptive(state);
        plate.AddBrigade(brigade);
        return brigade;
    }
};

// A subtask may start before its plate is there. It then holds a placeholder while the handle
// stays unbound, and adding a plate of the same name must move both the subtask's pointer and its
// callback to the new plate.
TEST_F(QuestPlate, AttachedBeforeThePlateExistsThenAScriptsPlateOfTheNameReceivesIt) {
    KVQuestSubTaskPressurePlate plate;
    plate.platename = "gate";
    plate.numbrigades = 1;
    Started(plate);
    KVPressurePlate* placeholder = plate.GetPlate();
    ASSERT_NE(placeholder, nullptr);
    EXPECT_FALSE(Plates().GetHandle("gate").IsBound());
    Plates().AddPlate(std::make_unique<KVPressurePlate>("gate"), game);
    // Take the reference from the manager after AddPlate, since the unique_ptr passed in has been
    // given away by then.
    KVPressurePlate& real = Plates().Plates().Front();
    EXPECT_EQ(plate.GetPlate(), &real) << "the clone told the subtask";
    EXPECT_EQ(real.Callbacks().Size(), 1u);
    auto& brigade = OnPlate(real, "", kPlayer);
    real.NotifyCallbacks(brigade);
    EXPECT_EQ(Count(plate), 1u);
    // One counted brigade meets numbrigades of 1, so the step event alone completes the subtask,
    // with no Evaluate call.
    EXPECT_TRUE(plate.data->complete);
}

TEST_F(QuestPlate, WithdrawingLeavesThePlateWithoutTheCallback) {
    Plates().AddPlate(std::make_unique<KVPressurePlate>("gate"), game);
    KVPressurePlate& real = Plates().Plates().Front();
    {
        KVQuestSubTaskPressurePlate plate;
        plate.platename = "gate";
        Started(plate);
        EXPECT_EQ(real.Callbacks().Size(), 1u);
    }
    EXPECT_EQ(real.Callbacks().Size(), 0u);
    // Stepping on the plate now must reach nobody; a callback left behind would refer to the
    // destroyed subtask.
    real.NotifyCallbacks(Brigade(""));
}

// Seven brigades stay on one plate while each row starts a fresh subtask with a different filter.
// With no filter, the two tagged a, the archers and the porters count, giving 4; combat only drops
// the porters, leaving 3.
TEST_F(QuestPlate, TheCountAndItsFilters) {
    using State = KVBrigade::BrigadeCaptiveState;
    Plates().AddPlate(std::make_unique<KVPressurePlate>("gate"), game);
    KVPressurePlate& real = Plates().Plates().Front();
    OnPlate(real, "a", kPlayer);
    OnPlate(real, "a", kPlayer, State::Rebel);
    OnPlate(real, "", kPlayer, State::Routing);
    OnPlate(real, "", kPlayer, State::Surrendered);
    OnPlate(real, "", kPlayer, State::Slave);
    OnPlate(real, "", kSparta, State::Normal, archers.get());
    OnPlate(real, "", kPlayer, State::Normal, porters.get());
    struct Case {
        const char* rule;
        std::vector<std::string> tags, types, notTypes;
        bool combatOnly;
        std::string faction, notFaction;
        // With tags this counts the listed tags that are present, not brigades: two brigades carry
        // a and none carries b or c, so the result is 1.
        uint32_t count;
    };
    const Case cases[] = {
        {"normal and rebel count; routing, surrendered and slaves do not", {}, {}, {}, false, "", "", 4},
        {"combat only", {}, {}, {}, true, "", "", 3},
        {"a faction", {}, {}, {}, false, "sparta", "", 1},
        {"not a faction", {}, {}, {}, false, "", "sparta", 3},
        {"types", {}, {"Archers", "Porters"}, {}, false, "", "", 2},
        {"not types", {}, {}, {"Hoplites"}, false, "", "", 2},
        {"three tags, two brigades carry the first", {"a", "b", "c"}, {}, {}, false, "", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        KVQuestSubTaskPressurePlate plate;
        plate.platename = "gate";
        plate.brigadetag = c.tags;
        plate.brigadetype = c.types;
        plate.notbrigadetype = c.notTypes;
        plate.combatonly = c.combatOnly;
        plate.faction = c.faction;
        plate.notfaction = c.notFaction;
        // A goal of 9 is out of reach for seven brigades, so the count is read without the goal
        // being met. Rows with tags must keep 0, because starting with both a number and tags
        // raises an error.
        plate.numbrigades = c.tags.empty() ? 9 : 0;
        Started(plate);
        plate.Evaluate();
        EXPECT_EQ(Count(plate), c.count);
    }
}

TEST_F(QuestPlate, LessThanZeroIsAccomplishedOnAnEmptyPlateAndTagsRefuseANumber) {
    Plates().AddPlate(std::make_unique<KVPressurePlate>("gate"), game);
    KVPressurePlate& real = Plates().Plates().Front();
    KVQuestSubTaskPressurePlate empty;
    empty.platename = "gate";
    // With a total of 0, LessThan cannot be plain arithmetic, as 0 is not below 0. It means an
    // empty plate: accomplished with no brigade, and no longer so once one stands there.
    empty.brigadeop = KVQuestSubTaskPressurePlate::BrigadeOp::LessThan;
    Started(empty);
    EXPECT_EQ(empty.numtotal, 0u);
    // The hold time is set although no time passes here, showing that IsAccomplished reports the
    // plate's condition without waiting for the two days.
    empty.daystohold = 2.0f;
    empty.Evaluate();
    EXPECT_TRUE(empty.IsAccomplished());
    OnPlate(real, "", kPlayer);
    empty.Evaluate();
    EXPECT_FALSE(empty.IsAccomplished());

    KVQuestSubTaskPressurePlate both;
    both.platename = "gate";
    both.numbrigades = 2;
    both.brigadetag = {"a"};
    // The conflict is raised on starting, before any evaluation, and the message ends with the
    // subtask's name so that the faulty entry can be found.
    EXPECT_EQ(MessageOf([&] { Started(both, L"both"); }),
              "Error in pressure plate task. NumBrigades and BrigadeTags can't both be valid. (both)");
}

TEST_F(QuestPlate, TheCallbackIsActiveWhileTheSubtaskIsLiveAndRefusesAnotherPlatesEvent) {
    Plates().AddPlate(std::make_unique<KVPressurePlate>("gate"), game);
    KVPressurePlate& real = Plates().Plates().Front();
    KVQuestSubTaskPressurePlate plate;
    plate.platename = "gate";
    plate.numbrigades = 5;
    Started(plate);
    KVPressurePlateCallback& callback = real.Callbacks().Front();
    EXPECT_TRUE(callback.IsActive());
    // The same callback object changes its answer without being attached again, so IsActive reads
    // the task's state when asked.
    task.discovered = false;
    EXPECT_FALSE(callback.IsActive());
    KVPressurePlate other("other");
    // The plate is compared before the brigade is needed, which is why a null brigade can be
    // passed here.
    EXPECT_EQ(MessageOf([&] { callback.OnStep({&other, nullptr}); }),
              "Pressure plate callback data doesn't match subtask plate.");
}

using QuestRelation = QuestWorld;

// With faction2 left empty, the player's faction is the other side. The name Sparta is accepted
// here and sparta below, so letter case does not matter in the lookup.
TEST_F(QuestRelation, OnlyFactionOneAndAnAllianceReportedEitherWayRound) {
    KVQuestSubTaskCreateRelation relation;
    relation.faction1 = "Sparta";
    relation.relation = KVEntityFactionRelation::Status::Alliance;
    Started(relation);
    KVEntityFactionRelation& record = game.GetFactionRelation(kPlayer, kSparta);
    // A relation of the right pair but the wrong status must satisfy neither the event nor
    // Evaluate.
    record.status = KVEntityFactionRelation::Status::Truce;
    relation.OnRelationChanged(record);
    relation.Evaluate();
    EXPECT_FALSE(Flag(relation));
    record.status = KVEntityFactionRelation::Status::Alliance;
    KVEntityFactionRelation& other = game.GetFactionRelation(0, kSparta);
    other.status = KVEntityFactionRelation::Status::Alliance;
    relation.OnRelationChanged(other);
    EXPECT_FALSE(Flag(relation)) << "another pair";
    // Swapping the two sides reports the same alliance the other way round, which has to match as
    // well.
    std::swap(record.factionA, record.factionB);
    relation.OnRelationChanged(record);
    EXPECT_TRUE(Flag(relation));
    // The record belongs to the game and is shared, so its order is restored before the next
    // subtask evaluates.
    std::swap(record.factionA, record.factionB);

    // This subtask starts when the alliance already stands and gets no event, so Evaluate must
    // find it from the game's records.
    KVQuestSubTaskCreateRelation evaluated;
    evaluated.faction1 = "athens";
    evaluated.faction2 = "sparta";
    evaluated.relation = KVEntityFactionRelation::Status::Alliance;
    Started(evaluated, L"e");
    evaluated.Evaluate();
    EXPECT_TRUE(Flag(evaluated));

    // The first pass puts the unknown name in faction1 and the second in faction2; either one must
    // make starting fail.
    for (const char* names : {"1", "2"}) {
        KVQuestSubTaskCreateRelation unknown;
        unknown.faction1 = names[0] == '1' ? "atlantis" : "sparta";
        unknown.faction2 = names[0] == '2' ? "atlantis" : "";
        EXPECT_EQ(MessageOf([&] { Started(unknown, L"u"); }), "No faction is called 'atlantis'.");
    }
}

class QuestComplete : public QuestWorld {
protected:
    // Another objective "far" with its task "deed".
    QuestComplete() {
        far.name = L"far";
        far.title = GameIndex("QuestTestNoDone");
        deed.name = L"deed";
        deed.title = GameIndex("Strings::QuestHelp");
        // The task needs this pointer to its objective, since the qualified name far.deed depends
        // on both names.
        deed.objective = &far;
    }
    Objective far;
    Task      deed;
};

TEST_F(QuestComplete, AQualifiedOrABareTaskName) {
    Task elsewhere;
    Objective otherObjective;
    otherObjective.name = L"near";
    elsewhere.name = L"deed";
    elsewhere.objective = &otherObjective;
    struct Case {
        const wchar_t* objective;
        bool byOther;  // the task of the same name in another objective completes it too
    };
    for (const Case c : {Case{L"far.deed", false}, Case{L"deed", true}}) {
        SCOPED_TRACE(ToUTF8(c.objective));
        KVQuestSubTaskComplete complete;
        complete.objective = c.objective;
        Started(complete);
        // The task from the other objective is reported first, because once deed has completed the
        // subtask the flag could no longer tell the two cases apart.
        complete.OnTaskCompleted(elsewhere);
        EXPECT_EQ(Flag(complete), c.byOther);
        complete.OnTaskCompleted(deed);
        EXPECT_TRUE(Flag(complete));
    }
}

// The manager of this test resolves "far.deed" and "far".
struct LinkingManager : Manager {
    using Manager::Manager;
    void FindTask(const std::wstring& path, KVQuestObjective*& o, KVQuestTask*& t) override {
        // A path naming just the objective returns a null task, which tells the caller to link the
        // objective itself. The pointers are not owned and must be set before the first lookup.
        o = objective;
        t = path == L"far.deed" ? task : nullptr;
        if (path != L"far.deed" && path != L"far")
            RV3_THROW(RV3Exception, L"Couldn't find objective '" + path + L"'", "test");
    }
    KVQuestObjective* objective = nullptr;
    KVQuestTask*      task = nullptr;
};

TEST_F(QuestComplete, ItsStatusLineLinksTheFollowedEntryAndIsTextFiveThousandFourHundredThree) {
    auto owned = std::make_unique<LinkingManager>(&session, &game);
    owned->objective = &far;
    owned->task = &deed;
    // The raw pointer is taken before the move, because owned is empty once the game has received
    // the manager.
    objective.manager = owned.get();
    game.SetQuestManager(std::move(owned));
    KVQuestSubTaskComplete complete;
    Read(complete, "<s><name>c</name><objective>far.deed</objective></s>");
    // The XML gives no status, so 5403 is the value this kind of subtask supplies by itself.
    EXPECT_EQ(complete.status, 5403);
    Link(complete);
    const std::string line = Text(*complete.BuildStatusMarkup());
    EXPECT_NE(line.find("<a questlog='far.deed'><i>help</i></a>"), std::string::npos) << line;
    // Changing the path after Link still changes the line, so each build resolves the path anew.
    // Without a task the link shows the objective's title instead of the task's.
    complete.objective = L"far";
    EXPECT_NE(Text(*complete.BuildStatusMarkup()).find("questlog='far'><p>Scout the hills"), std::string::npos);
    complete.objective = L"gone";
    // A path that cannot be resolved raises the manager's error through the build instead of
    // producing a line without a link.
    EXPECT_EQ(MessageOf([&] { complete.BuildStatusMarkup(); }), "Couldn't find objective 'gone'");
}

}  // namespace
}  // namespace questtest
