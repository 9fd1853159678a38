// The command panel of a selection led by the player's brigade, page by page: which buttons stand
// where and what keeps each from being pressed.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "FormationTestSupport.h"
#include "WheelWorld.h"

namespace kvwheeltest {
namespace {

using Panel = std::array<Slot, 9>;

// A wheel world that can also be asked for its command panel. A test makes brigades, gives them
// their states, orders and homes, then selects them, and only then calls Ask, which turns the
// buttons of one page into nine slots that compare with ==. The order matters because the buttons
// depend on the selection as well as on the brigade that is asked.
struct PanelWorld : WheelWorld {
    KVEntityFormationType* campFormation = shelf.Define<KVEntityFormationType>("formation", "camp");

    // The camp formation is what sets this type apart from a plain one. A brigade without it reads
    // 7 on the camp button, while one of this type reads 0 on its way to camp and 64 when it is
    // routing.
    RecordType& Campers() {
        RecordType& type = Type(Subclass::None, 1.0f);
        type.SetFormation(FormationKind::Camp, campFormation);
        return type;
    }
    void Pend(RecordBrigade& brigade, int32_t kind) {
        // The command gets a bare pointer to its type, so the fixture has to keep the type alive.
        // Holding it by unique_ptr also keeps its address fixed when another Pend makes the vector
        // grow.
        commandTypes.push_back(std::make_unique<kvworldtest::TestCommandType>(kind, "order"));
        brigade.SetPendingCommand(new KVEntityCommand(commandTypes.back().get()));
    }
    // One brigade is asked, but the answer sums up whatever is selected at that moment, so the
    // selection has to be in place beforehand. Only the name and the error code take part in the
    // comparison.
    Panel Ask(const RecordBrigade& first, int32_t page) {
        KVCommandPanelButtons buttons;
        first.GetCommands(buttons, page);
        Panel panel;
        // The loop is bounded by the button list and not by the panel, so it relies on that list
        // having no more than nine entries.
        for (size_t i = 0; i < buttons.size(); ++i) panel[i] = {buttons[i].name, buttons[i].errorCode};
        return panel;
    }
};

// Entries in panel order: 0 centre camera, 1 lock camera, 2 home city, 3 formations, 4 none,
// 5 deboard, 6 stop, 7 walk/run, 8 camp/break camp.
TEST(commandbuttons, TheMainPageSummarisesTheWholeSelection) {
    struct Case {
        const char*                                                     name;
        // Builds the brigades of the row in the world it is handed. The first one in the returned
        // vector is the one the panel is asked from, so their order counts.
        std::function<std::vector<RecordBrigade*>(PanelWorld&)>         make;
        Panel                                                           expected;
    };
    const auto foot = [](PanelWorld& w) { return &w.Make(w.Type(Subclass::None, 1.0f)); };
    // Hands the brigade back so that a row can wrap a freshly made one, as in routing(foot(w)).
    const auto routing = [](RecordBrigade* b) {
        b->SetCaptive(Captive::Routing);
        return b;
    };
    // The rows are best read against the first, a single idle brigade. A second brigade in the
    // selection turns the camera button from 0 to 64, and a pending order turns stop from 64 to 0.
    // Stop also reads 0 for two idle brigades that are not grouped, as the row with two homes
    // shows.
    const Case cases[] = {
        {"one brigade at rest", [&](PanelWorld& w) { return std::vector{foot(w)}; },
         {{{"centercameraselect", 0}, {"lockcameraselect", 0}, {"selecthomecity", 64}, {"formationmenu", 0}, {},
           {"deboardunits", 64}, {"stop", 64}, {"run", 0}, {"camp", 7}}}},
        {"one routing brigade", [&](PanelWorld& w) { return std::vector{routing(foot(w))}; },
         {{{"centercameraselect", 0}, {"lockcameraselect", 0}, {"selecthomecity", 64}, {"formationmenu", 64}, {},
           {"deboardunits", 64}, {"stop", 64}, {"run", 64}, {"camp", 7}}}},
        {"one routing brigade that can camp, with a home", [&](PanelWorld& w) {
             // Being able to camp changes the reason, not the outcome: a routing brigade of this
             // type reads 64 on camp, where routing foot reads 7. The home button is not touched
             // by the rout and reads 0 once a home is set.
             RecordBrigade* b = routing(&w.Make(w.Campers()));
             b->SetHome(w.City(0).GetListRef());
             return std::vector{b};
         },
         {{{"centercameraselect", 0}, {"lockcameraselect", 0}, {"selecthomecity", 0}, {"formationmenu", 64}, {},
           {"deboardunits", 64}, {"stop", 64}, {"run", 64}, {"camp", 64}}}},
        {"a routing and a normal brigade", [&](PanelWorld& w) { return std::vector{routing(foot(w)), foot(w)}; },
         {{{"centercameraselect", 64}, {"lockcameraselect", 0}, {"selecthomecity", 64}, {"formationmenu", 0}, {},
           {"deboardunits", 64}, {"stop", 0}, {"run", 0}, {"camp", 7}}}},
        {"a pending order", [&](PanelWorld& w) {
             RecordBrigade* b = foot(w);
             w.Pend(*b, KVEntityCommandType::kMove);
             return std::vector{b};
         },
         {{{"centercameraselect", 0}, {"lockcameraselect", 0}, {"selecthomecity", 64}, {"formationmenu", 0}, {},
           {"deboardunits", 64}, {"stop", 0}, {"run", 0}, {"camp", 7}}}},
        {"the head of a group and its follower", [&](PanelWorld& w) {
             RecordBrigade* head = foot(w);
             RecordBrigade* follower = foot(w);
             // The link makes the difference on stop: two idle brigades without it read 0, but a
             // head selected with its follower reads 64, like a single idle brigade. The camera
             // button still sees two brigades and reads 64.
             kvworldtest::LinkBrigades(*head, 3, *follower);
             return std::vector{head, follower};
         },
         {{{"centercameraselect", 64}, {"lockcameraselect", 0}, {"selecthomecity", 64}, {"formationmenu", 0}, {},
           {"deboardunits", 64}, {"stop", 64}, {"run", 0}, {"camp", 7}}}},
        {"only the follower of a group", [&](PanelWorld& w) {
             RecordBrigade* head = foot(w);
             RecordBrigade* follower = foot(w);
             // With the head left out of the selection, stop reads 0 for the follower, although an
             // idle brigade outside a group reads 64.
             kvworldtest::LinkBrigades(*head, 3, *follower);
             return std::vector{follower};
         },
         {{{"centercameraselect", 0}, {"lockcameraselect", 0}, {"selecthomecity", 64}, {"formationmenu", 0}, {},
           {"deboardunits", 64}, {"stop", 0}, {"run", 0}, {"camp", 7}}}},
        {"all locked in combat", [&](PanelWorld& w) {
             RecordBrigade* a = foot(w);
             RecordBrigade* b = foot(w);
             // The 30 on formations, stop and run needs both brigades to be locked. In the next
             // row one free brigade is enough to bring the three back to 0.
             for (RecordBrigade* x : {a, b}) x->AddBuff(KVEntityBuff::kLockedInCombat, 1.0f, -1.0f);
             return std::vector{a, b};
         },
         {{{"centercameraselect", 64}, {"lockcameraselect", 0}, {"selecthomecity", 64}, {"formationmenu", 30}, {},
           {"deboardunits", 64}, {"stop", 30}, {"run", 30}, {"camp", 7}}}},
        {"locked in combat but one", [&](PanelWorld& w) {
             RecordBrigade* a = foot(w);
             a->AddBuff(KVEntityBuff::kLockedInCombat, 1.0f, -1.0f);
             return std::vector{a, foot(w)};
         },
         {{{"centercameraselect", 64}, {"lockcameraselect", 0}, {"selecthomecity", 64}, {"formationmenu", 0}, {},
           {"deboardunits", 64}, {"stop", 0}, {"run", 0}, {"camp", 7}}}},
        {"sprinting, and one too tired to", [&](PanelWorld& w) {
             RecordBrigade* a = foot(w);
             RecordBrigade* b = foot(w);
             a->SetSprint(true, 1.0f);
             // This brigade gets the same sprint order with 0.05 in place of 1.0. It must not pull
             // the button back to run for the whole selection, so walk is expected.
             b->SetSprint(true, 0.05f);
             return std::vector{a, b};
         },
         {{{"centercameraselect", 64}, {"lockcameraselect", 0}, {"selecthomecity", 64}, {"formationmenu", 0}, {},
           {"deboardunits", 64}, {"stop", 0}, {"walk", 0}, {"camp", 7}}}},
        {"campers camped beside a brigade that cannot camp", [&](PanelWorld& w) {
             RecordBrigade* campers = &w.Make(w.Campers());
             w.Pend(*campers, KVEntityCommandType::kCamp);
             // Arrival is what turns camp into campbreak; the camp order alone does not, as the
             // next row shows. The foot beside them would read 7 alone, but one brigade able to
             // break camp is enough for 0.
             campers->SetArrived(true);
             return std::vector{campers, foot(w)};
         },
         {{{"centercameraselect", 64}, {"lockcameraselect", 0}, {"selecthomecity", 64}, {"formationmenu", 0}, {},
           {"deboardunits", 64}, {"stop", 0}, {"run", 0}, {"campbreak", 0}}}},
        {"campers still on their way to camp", [&](PanelWorld& w) {
             RecordBrigade* campers = &w.Make(w.Campers());
             w.Pend(*campers, KVEntityCommandType::kCamp);
             return std::vector{campers};
         },
         {{{"centercameraselect", 0}, {"lockcameraselect", 0}, {"selecthomecity", 64}, {"formationmenu", 0}, {},
           {"deboardunits", 64}, {"stop", 0}, {"run", 0}, {"camp", 0}}}},
        {"two homes", [&](PanelWorld& w) {
             RecordBrigade* a = foot(w);
             RecordBrigade* b = foot(w);
             a->SetHome(w.City(0).GetListRef());
             // With a home set on both brigades the button reads 64. In the next row only one has
             // a home and it reads 0, so a brigade without a home does not stand in the way.
             b->SetHome(w.City(0).GetListRef());
             return std::vector{a, b};
         },
         {{{"centercameraselect", 64}, {"lockcameraselect", 0}, {"selecthomecity", 64}, {"formationmenu", 0}, {},
           {"deboardunits", 64}, {"stop", 0}, {"run", 0}, {"camp", 7}}}},
        {"one home and a brigade without one", [&](PanelWorld& w) {
             RecordBrigade* a = foot(w);
             a->SetHome(w.City(0).GetListRef());
             return std::vector{a, foot(w)};
         },
         {{{"centercameraselect", 64}, {"lockcameraselect", 0}, {"selecthomecity", 0}, {"formationmenu", 0}, {},
           {"deboardunits", 64}, {"stop", 0}, {"run", 0}, {"camp", 7}}}},
        {"a loaded trireme on a shore", [&](PanelWorld& w) {
             // The two trireme rows differ only in x, 2.5 here and 1.5 in the next one, and only
             // the deboard button follows: 0 on the shore, 64 at sea.
             RecordBrigade* ship = &w.Make(w.Ships(), 0, RV3Vector(2.5f, 2.5f));
             ship->AddContained(foot(w)->Ref());
             return std::vector{ship};
         },
         {{{"centercameraselect", 0}, {"lockcameraselect", 0}, {"selecthomecity", 64}, {"formationmenu", 0}, {},
           {"deboardunits", 0}, {"stop", 64}, {"run", 0}, {"camp", 7}}}},
        {"a loaded trireme at sea", [&](PanelWorld& w) {
             RecordBrigade* ship = &w.Make(w.Ships(), 0, RV3Vector(1.5f, 2.5f));
             ship->AddContained(foot(w)->Ref());
             return std::vector{ship};
         },
         {{{"centercameraselect", 0}, {"lockcameraselect", 0}, {"selecthomecity", 64}, {"formationmenu", 0}, {},
           {"deboardunits", 64}, {"stop", 64}, {"run", 0}, {"camp", 7}}}},
        {"an enemy brigade among the selected", [&](PanelWorld& w) {
             // The 1 puts the brigade on another side. Formations and run then read 64, where an
             // idle brigade of the player's reads 0.
             RecordBrigade* theirs = &w.Make(w.Type(Subclass::None, 1.0f), 1);
             theirs->SetFogFlags(false, true);
             return std::vector{theirs};
         },
         {{{"centercameraselect", 0}, {"lockcameraselect", 0}, {"selecthomecity", 64}, {"formationmenu", 64}, {},
           {"deboardunits", 64}, {"stop", 64}, {"run", 64}, {"camp", 7}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each row, so that no brigade, order or selection is carried over into
        // the next.
        PanelWorld world;
        const std::vector<RecordBrigade*> selected = c.make(world);
        std::list<KVCmdObject::Ref> refs;
        for (RecordBrigade* b : selected) refs.push_back(b->Ref());
        world.game.GetSelection().SetSelection(refs, false, false);
        // If the selection refused a brigade, the panel would describe something other than what
        // the row names, so the test stops here instead of comparing. That also skips the rows
        // after it.
        ASSERT_EQ(world.game.GetSelection().GetEntries().size(), selected.size());
        EXPECT_EQ(world.Ask(*selected.front(), 1), c.expected);
    }
}

TEST(commandbuttons, TheFormationPagesAndAnUnknownPage) {
    PanelWorld world;
    RecordBrigade& brigade = world.Make(world.Type(Subclass::None, 1.0f));
    world.Select({&brigade});
    EXPECT_EQ(world.Ask(brigade, 2),
              (Panel{{{"formationring", 0}, {"formationadvanced", 0}, {"formationback", 0}, {"formationwedge", 0},
                      {"formationchevron", 0}, {"formationcircle", 0}, {"formationcolumn", 0}, {"formationline", 0},
                      {"formationopen", 0}}}));
    EXPECT_EQ(world.Ask(brigade, 3), (Panel{{{}, {"formationmenu", 0}, {"formationback", 0}, {}, {}, {},
                                             {"formationconcave", 0}, {"formationconvex", 0}, {}}}));
    RecordType& rigid = world.Type(Subclass::None, 1.0f);
    // Only the buttons that name a shape close with 64. The ones named advanced, back and menu
    // stay at 0 on both pages, so a type that cannot change formation still gets the full layout.
    rigid.SetFlag("canchangeformation", false);
    RecordBrigade& phalanx = world.Make(rigid);
    world.Select({&phalanx});
    EXPECT_EQ(world.Ask(phalanx, 2),
              (Panel{{{"formationring", 64}, {"formationadvanced", 0}, {"formationback", 0}, {"formationwedge", 64},
                      {"formationchevron", 64}, {"formationcircle", 64}, {"formationcolumn", 64}, {"formationline", 64},
                      {"formationopen", 64}}}));
    EXPECT_EQ(world.Ask(phalanx, 3), (Panel{{{}, {"formationmenu", 0}, {"formationback", 0}, {}, {}, {},
                                             {"formationconcave", 64}, {"formationconvex", 64}, {}}}));
    // Numbers on both sides of the pages 1 to 3 must give nine empty slots, not an error and not
    // the main page.
    for (int32_t page : {0, 4, -1}) EXPECT_EQ(world.Ask(phalanx, page), Panel{}) << page;
}

}  // namespace
}  // namespace kvwheeltest
