#pragma once
// The AI goals in a saved game: which goal kinds are saved, and which class
// an "aigoal" element is read into. Saving writes, faction by faction and
// goal by goal, one "aigoal" element per goal of a saved kind, filled by the
// goal class's field list (the goal base writes "goaltype" and "faction"
// first). Loading reads "goaltype" and "faction" of each "aigoal" element,
// finds the faction, matches the key against the loadable kinds in a fixed
// order, creates a goal of that class for the faction and lets it read the
// element itself. An element whose faction or kind is not found is skipped
// with a line on the application's output, and loading goes on.
//
// Policy names the game's classes and services:
//   types Faction, Goal (the goal base) and the saved kinds Rout,
//     ManageMigrants, ManageSheep, Raid, DefenseManager, Defend, Offense;
//   Factions()                       the factions in the game's order (Faction*)
//   Goals(Faction&)                  the faction's goals in list order (Goal*)
//   GoalType(const Goal&)            the goal's type id
//   IsReinforcement(const Goal&)     true for a goal flagged as a reinforcement
//   FindFaction(const std::string&)  the faction of that name, or null
//   Create<Kind>(Faction&, element)  a new goal of Kind that the faction keeps, for
//                                    the element it reads
//   SerializerFor<Kind>()            Kind's type serializer, with its context
//   Output(const std::string&)       one line of the application's output

#include <cstdint>
#include <string>

#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/types/RV3XMLChildIndex.h"
#include "rv3/xml/RV3XMLTree.h"
#include "game/world/KVWorldFactions.h"

template <class Policy>
class KVAIGoalDispatch {
public:
    using Faction = typename Policy::Faction;
    using Goal    = typename Policy::Goal;

    // Appends the "aigoal" elements of every saved goal to root.
    static void Save(Policy& policy, RV3XMLTree& root) {
        for (Faction* faction : policy.Factions())
            for (Goal* goal : policy.Goals(*faction)) {
                const SavedKind* kind = FindSavedKind(policy.GoalType(*goal));
                if (!kind || (kind->unlessReinforcement && policy.IsReinforcement(*goal))) continue;
                kind->write(policy, *goal, root);
            }
    }

    // Creates and reads a goal for every "aigoal" child of root.
    static void Load(Policy& policy, const RV3XMLChildIndex& root) {
        for (const RV3XMLTree* found : root.Named(L"aigoal")) {
            const RV3XMLTree& element = *found;
            std::string goalType;
            std::string factionName;
            MakeBoundSerializer(&goalType).ReadAttributeNotify(L"goaltype", element);
            MakeBoundSerializer(&factionName).ReadAttributeNotify(L"faction", element);
            Faction* faction = policy.FindFaction(factionName);
            if (!faction) {
                policy.Output("Unable to load ai goal. Faction not found: " + factionName + ".");
                continue;
            }
            const LoadedKind* kind = FindLoadedKind(goalType);
            if (!kind) {
                policy.Output("Unable to load ai goal. Goal type not found: " + goalType + ".");
                continue;
            }
            kind->read(policy, *faction, element);
        }
    }

private:
    struct SavedKind {
        int32_t typeId;
        bool    unlessReinforcement;
        void (*write)(Policy&, Goal&, RV3XMLTree&);
    };
    struct LoadedKind {
        const char* key;
        void (*read)(Policy&, Faction&, const RV3XMLTree&);
    };

    template <class Kind>
    static void WriteAs(Policy& policy, Goal& goal, RV3XMLTree& root) {
        policy.template SerializerFor<Kind>().Bind(static_cast<Kind*>(&goal)).WriteElementNotify(L"aigoal", root);
    }

    template <class Kind>
    static void ReadAs(Policy& policy, Faction& faction, const RV3XMLTree& element) {
        Kind* goal = policy.template Create<Kind>(faction, element);
        policy.template SerializerFor<Kind>().Bind(goal).ReadXMLNotify(element);
    }

    // The saved kinds by goal type id. Goals of the other kinds (1
    // holdground, 3 managetraderoute, 9 combat, 10 player, 11 seapatrol) are
    // not saved, nor is an offense flagged as a reinforcement.
    static constexpr SavedKind kSavedKinds[] = {
        {0, false, &WriteAs<typename Policy::Rout>},
        {2, false, &WriteAs<typename Policy::ManageMigrants>},
        {4, false, &WriteAs<typename Policy::ManageSheep>},
        {5, false, &WriteAs<typename Policy::Raid>},
        {6, false, &WriteAs<typename Policy::DefenseManager>},
        {7, false, &WriteAs<typename Policy::Defend>},
        {8, true, &WriteAs<typename Policy::Offense>},
    };

    // Matched exactly, in this order.
    static constexpr LoadedKind kLoadedKinds[] = {
        {"managesheep", &ReadAs<typename Policy::ManageSheep>},
        {"managemigrants", &ReadAs<typename Policy::ManageMigrants>},
        {"defensemanager", &ReadAs<typename Policy::DefenseManager>},
        {"offense", &ReadAs<typename Policy::Offense>},
        {"raid", &ReadAs<typename Policy::Raid>},
        {"rout", &ReadAs<typename Policy::Rout>},
        {"defend", &ReadAs<typename Policy::Defend>},
    };

    static const SavedKind* FindSavedKind(int32_t typeId) {
        for (const SavedKind& kind : kSavedKinds)
            if (kind.typeId == typeId) return &kind;
        return nullptr;
    }

    static const LoadedKind* FindLoadedKind(const std::string& key) {
        for (const LoadedKind& kind : kLoadedKinds)
            if (key == kind.key) return &kind;
        return nullptr;
    }
};
