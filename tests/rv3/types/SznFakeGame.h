/*
 * Lets a test fill a game, write it to XML, read it into another game and compare the two as text.
 * MakeFakeMap comes first: it sets the entity manager and the objects that reading looks up. The
 * serializer of FakeGame then handles plain fields itself and passes objects to the pointer
 * serializers, which reach the manager and the map through the FakeGame they carry. Brigades and
 * commands belong to the manager and are held elsewhere as bare pointers, so it must outlive their
 * use. Each WriteXML and its ReadXML must agree on names and defaults.
 */
#pragma once
// A small fake of the game state, serialized the way the game's own classes
// are: field lists as class leaves, and object references that are created
// through an entity manager (brigades, commands) or found in the game
// (buildings by id, relations by faction names, raid nodes by their caller).
// Every float the fakes hold needs at most six significant digits, so the
// text form of a saved fake reads back equal.

#include <charconv>
#include <cstdint>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/core/RV3Vector3D.h"
#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/types/RV3BoundSerializerCommandVariable.h"
#include "rv3/types/RV3BoundSerializerNurbsCurve.h"
#include "rv3/types/RV3BoundSerializerVector.h"
#include "rv3/types/RV3SznContainer.h"
#include "rv3/types/RV3SznMap.h"
#include "rv3/types/RV3XMLChildIterator.h"

// Unscoped with a fixed underlying type, so Describe can hand a value straight to std::to_string,
// and Unknown sorts before TargetHeight in a map.
enum FakeVariableType : int32_t { TargetHeight = 0, Drag = 5, Sprint = 24, Loot = 32, Unknown = -1, NoName = 9 };
RV3_COMMAND_VARIABLE_NAMES(FakeVariableType);

// A variable: a float, an id or a point, as the command code decides.
union FakeVariableData {
    // All members start at the same address: f, id and point.x share the first four bytes, and the
    // point gives the union its size.
    float   f;
    int32_t id;
    struct {
        float x, y, z;
    } point;
};

// Only the constructors are named here; reading and writing are inherited from the command
// variable base.
template <>
class RV3BoundSerializer<FakeVariableData> : public RV3BoundSerializerCommandVariable<FakeVariableData> {
public:
    using RV3BoundSerializerCommandVariable::RV3BoundSerializerCommandVariable;
};

using FakeVariables = std::map<FakeVariableType, FakeVariableData>;

// These go in as the third argument of CreateEntity. The fake manager leaves that parameter
// unnamed and chooses by the two names alone, so the values have no effect on what is made.
inline constexpr uint32_t kFakeBrigadeClassId = RV3MakeId("BRGD");
inline constexpr uint32_t kFakeUnknownClassId = RV3MakeId("UNKN");

// The virtual destructor does two jobs: the manager deletes brigades and commands through a
// FakeEntity pointer, and the readers use dynamic_cast, which needs a polymorphic type.
struct FakeEntity {
    virtual ~FakeEntity() = default;
    std::string className;
    std::string typeName;
};

struct FakeBuilding;

struct FakeCommand : FakeEntity {
    FakeVariables variables;
    RV3Vector     target;
};

// The initial values of morale and level equal the defaults its serializer passes on writing and
// on reading. Change one and the other two must follow, or a freshly made brigade and a default
// one read from XML would differ.
struct FakeBrigade : FakeEntity {
    std::wstring           name;
    float                  morale   = 1.0f;
    int                    level    = 1;
    RV3Vector              position;
    FakeBuilding*          homecity = nullptr;  // a reference: written as the building's id
    std::vector<RV3Vector> route;
    FakeCommand*           command  = nullptr;  // optional
};

// Creates entities by class and type name; keeps every entity it made, so a
// load that fails midway leaks nothing.
class FakeEntityManager {
public:
    // Registers a type. Commands of the type "banner" are made as plain
    // entities, the way a type of the wrong kind would be.
    void Register(const std::string& className, const std::string& typeName) { m_types.insert({className, typeName}); }

    // A new entity, or null when both names are empty; raises the manager's
    // error for a class and type that are not registered.
    FakeEntity* CreateEntity(const std::string& className, const std::string& typeName, uint32_t) {
        // The readers here pass "brigade" or "command" as the class, so an empty type name from
        // them does not end here but goes on to the check below.
        if (className.empty() && typeName.empty()) return nullptr;
        // The pair is looked up as a whole: "brigade" with "move" is refused although both names
        // are registered, each in another pair. The check stands before the creation, so a refused
        // request leaves Created unchanged.
        if (!m_types.count({className, typeName}))
            RV3_THROW(RV3Exception,
                      "Cannot add entity. Type and/or class not found: " + className + ", " + typeName + ".",
                      "RV3EntityManager");
        // The class name picks the C++ type. "command" with "banner" falls through to the last
        // branch and becomes a plain FakeEntity, so the cast in the command reader gives null and
        // that reader raises its own error.
        std::unique_ptr<FakeEntity> entity;
        if (className == "brigade")
            entity = std::make_unique<FakeBrigade>();
        else if (className == "command" && typeName != "banner")
            entity = std::make_unique<FakeCommand>();
        else
            entity = std::make_unique<FakeEntity>();
        entity->className = className;
        entity->typeName  = typeName;
        m_entities.push_back(std::move(entity));
        // The pointer stays good when the vector grows, since growth moves the unique_ptr and not
        // the entity it owns.
        return m_entities.back().get();
    }

    // Counts whatever was made, including commands and a banner whose reader raised afterwards;
    // nothing here removes an entity.
    std::size_t Created() const { return m_entities.size(); }

private:
    // Being a set, it takes a repeated registration without effect.
    std::set<std::pair<std::string, std::string>> m_types;
    std::vector<std::unique_ptr<FakeEntity>>      m_entities;
};

enum class FakeDifficulty : int32_t { Easy = 0, Normal = 1, Hard = 2 };
RV3_ENUM_NAMES(FakeDifficulty, {"easy", FakeDifficulty::Easy}, {"normal", FakeDifficulty::Normal},
               {"hard", FakeDifficulty::Hard});

enum class FakeStatus : int32_t { Peace = 0, War = 1, Alliance = 2 };
RV3_ENUM_NAMES(FakeStatus, {"peace", FakeStatus::Peace}, {"war", FakeStatus::War}, {"alliance", FakeStatus::Alliance});

struct FakeBuilding {
    uint32_t               id        = 0;
    float                  hitpoints = 100.0f;
    int                    stage     = 0;
    std::list<std::string> cargo;
};

struct FakeFaction {
    std::string name;
};

// The factions are borrowed from the game. Which one is first matters for the written attributes
// and for Describe, but not for FindRelation.
struct FakeRelation {
    FakeFaction* first     = nullptr;
    FakeFaction* second    = nullptr;
    float        hostility = 0.0f;
    FakeStatus   status    = FakeStatus::Peace;
};

struct FakeRaidNode {
    uint32_t id         = 0;
    float    lastraid   = 0.0f;
    float    lastthreat = 0.0f;
};

// The map objects are held through unique_ptr so that their addresses survive growth of the
// vectors: relations point at factions and brigades point at buildings.
struct FakeGame {
    // The map: what exists before a scenario is read.
    std::vector<std::unique_ptr<FakeBuilding>> buildings;
    std::vector<std::unique_ptr<FakeFaction>>  factions;
    std::vector<std::unique_ptr<FakeRelation>> relations;
    std::vector<std::unique_ptr<FakeRaidNode>> raidnodes;
    // Not owned. It must be set before a scenario with brigades is read, because the brigade and
    // command readers dereference it without a check.
    FakeEntityManager*                         entities = nullptr;

    // The scenario's own state.
    std::string                 name;
    int                         turn       = 0;
    float                       timescale  = 1.0f;
    FakeDifficulty              difficulty = FakeDifficulty::Normal;
    bool                        paused     = false;
    RV3Vector                   startpos;
    RV3NurbsCurve<RV3Vector3D>  camera;
    std::set<std::string>       tags;
    std::vector<float>          ratings;
    std::list<std::wstring>     news;
    std::vector<FakeBrigade*>   brigades;  // made by the entity manager, which keeps them

    // Returns the first match, or null. With the ids 11 and 12 of MakeFakeMap, the 0 that stands
    // for "no home city" finds nothing.
    FakeBuilding* FindBuilding(uint32_t id) const {
        for (const auto& building : buildings)
            if (building->id == id) return building.get();
        return nullptr;
    }
    FakeFaction* FindFaction(const std::string& factionName) const {
        for (const auto& faction : factions)
            if (faction->name == factionName) return faction.get();
        return nullptr;
    }
    // The order of the two factions does not matter: Sparta and Athens find the relation stored as
    // Athens and Sparta. Athens and Thebes give null in the map of MakeFakeMap, though both
    // factions exist.
    FakeRelation* FindRelation(const FakeFaction* a, const FakeFaction* b) const {
        for (const auto& relation : relations)
            if ((relation->first == a && relation->second == b) || (relation->first == b && relation->second == a))
                return relation.get();
        return nullptr;
    }
    FakeRaidNode* FindRaidNode(uint32_t id) const {
        for (const auto& node : raidnodes)
            if (node->id == id) return node.get();
        return nullptr;
    }
};

// The type serializers of the references carry the game they look objects up in.
#define FAKE_GAME_SERIALIZER(T)                                                  \
    template <>                                                                  \
    class RV3Serializer<T> : public RV3SerializerBase<T> {                       \
    public:                                                                      \
        explicit RV3Serializer(FakeGame* game = nullptr) : game(game) {}         \
        FakeGame* game; /* not owned */                                          \
    }

// These specializations must be declared before anything uses the serializers of these pointer
// types, or the primary template would be instantiated first. The game defaults to null, yet the
// readers that look objects up dereference it, so such a serializer has to be built with a game.
FAKE_GAME_SERIALIZER(FakeBrigade*);
FAKE_GAME_SERIALIZER(FakeCommand*);
FAKE_GAME_SERIALIZER(FakeBuilding*);
FAKE_GAME_SERIALIZER(FakeRelation*);
FAKE_GAME_SERIALIZER(FakeRaidNode*);

#undef FAKE_GAME_SERIALIZER

// A command is identified by an element "type" and created on reading.
template <>
class RV3BoundSerializer<FakeCommand*> : public RV3BoundSerializerBase<FakeCommand*> {
public:
    using RV3BoundSerializerBase<FakeCommand*>::RV3BoundSerializerBase;

    void WriteXML(RV3XMLTree& tree) override {
        FakeCommand& command = **m_value;
        MakeBoundSerializer(&command.typeName).WriteElementNotify(L"type", tree);
        // A named local is needed because MakeBoundSerializer takes an address. The wrapper is
        // given the address of the command's own map, and ReadXML builds it with the same key
        // name, "type".
        RV3SznMap variables(&command.variables, L"type");
        MakeBoundSerializer(&variables).WriteElementNotify(L"variable", tree);
        MakeBoundSerializer(&command.target, RV3Vector()).WriteElementNotify(L"target", tree);
    }

    void ReadXML(const RV3XMLTree& tree) override {
        std::string typeName;
        // The type has to be read first, as the command that receives the other fields does not
        // exist until the manager has made it.
        MakeBoundSerializer(&typeName).ReadElementNotify(L"type", tree);
        FakeEntity* entity = GetSerializer().game->entities->CreateEntity("command", typeName, kFakeUnknownClassId);
        *m_value = dynamic_cast<FakeCommand*>(entity);
        // Two errors are possible. An unregistered type such as "jump" is raised by the manager
        // itself and leaves the bound pointer as it was. "banner" is registered but is no
        // FakeCommand, so it ends here as "Entity not found: command(banner)", with the pointer
        // already set to null.
        if (!*m_value) RV3_THROW(RV3Exception, "Entity not found: command(" + typeName + ")", "KVEntityCommand");
        FakeCommand& command = **m_value;
        RV3SznMap variables(&command.variables, L"type");
        MakeBoundSerializer(&variables).ReadElementNotify(L"variable", tree);
        MakeBoundSerializer(&command.target, RV3Vector()).ReadElementNotify(L"target", tree);
    }
};

// A brigade is identified by its type name in the attribute enttype and
// created on reading.
template <>
class RV3BoundSerializer<FakeBrigade*> : public RV3BoundSerializerBase<FakeBrigade*> {
public:
    using RV3BoundSerializerBase<FakeBrigade*>::RV3BoundSerializerBase;

    void WriteXML(RV3XMLTree& tree) override {
        FakeBrigade& brigade = **m_value;
        MakeBoundSerializer(&brigade.typeName).WriteAttributeNotify(L"enttype", tree);
        MakeBoundSerializer(&brigade.name, std::wstring()).WriteElementNotify(L"name", tree);
        MakeBoundSerializer(&brigade.morale, 1.0f).WriteElementNotify(L"morale", tree);
        MakeBoundSerializer(&brigade.level, 1).WriteElementNotify(L"level", tree);
        MakeBoundSerializer(&brigade.position, RV3Vector()).WriteElementNotify(L"position", tree);
        // The reference is flattened to a number: a brigade at home in building 11 writes from 11,
        // one without a home from 0, which is also the default passed on the next line.
        uint32_t homecity = brigade.homecity ? brigade.homecity->id : 0;
        MakeBoundSerializer(&homecity, 0u).WriteElementNotify(L"homecity", tree);
        RV3SznContainer route(&brigade.route);
        MakeBoundSerializer(&route).WriteElementNotify(L"route", tree);
        // The command is written by its own serializer, into the tree of this brigade.
        CommandBinding(brigade).WriteElementNotify(L"command", tree);
    }

    void ReadXML(const RV3XMLTree& tree) override {
        std::string typeName;
        MakeBoundSerializer(&typeName).ReadAttributeNotify(L"enttype", tree);
        // The brigade must be made before its fields are read, since they are read straight into
        // the new object. The manager raises for a type that is not registered.
        FakeEntity* entity = Game().entities->CreateEntity("brigade", typeName, kFakeBrigadeClassId);
        *m_value = dynamic_cast<FakeBrigade*>(entity);
        FakeBrigade& brigade = **m_value;
        MakeBoundSerializer(&brigade.name, std::wstring()).ReadElementNotify(L"name", tree);
        MakeBoundSerializer(&brigade.morale, 1.0f).ReadElementNotify(L"morale", tree);
        MakeBoundSerializer(&brigade.level, 1).ReadElementNotify(L"level", tree);
        MakeBoundSerializer(&brigade.position, RV3Vector()).ReadElementNotify(L"position", tree);
        // Starts at 0, the default passed below, and is turned back into a pointer by lookup. An
        // id that the game does not have, say 99, quietly gives a brigade without a home city,
        // whereas the reader of FakeBuilding raises for an unknown id. The buildings must
        // therefore be in the game already.
        uint32_t homecity = 0;
        MakeBoundSerializer(&homecity, 0u).ReadElementNotify(L"homecity", tree);
        brigade.homecity = Game().FindBuilding(homecity);
        RV3SznContainer route(&brigade.route);
        MakeBoundSerializer(&route).ReadElementNotify(L"route", tree);
        // Runs after the brigade was made, so the manager holds a brigade ahead of its command,
        // and the pair adds two to Created.
        CommandBinding(brigade).ReadElementNotify(L"command", tree);
    }

private:
    // Valid only when the serializer was built with a game, as the one for FakeGame does.
    FakeGame& Game() const { return *GetSerializer().game; }

    // With a null default: no command, no element; reading starts from none.
    RV3BoundSerializer<FakeCommand*> CommandBinding(FakeBrigade& brigade) const {
        // The game is passed on because the command reader needs its entity manager. The default
        // is an owned pointer whose content is a null command: the default exists, and its value
        // is "no command". That differs from setting no default at all.
        return RV3Serializer<FakeCommand*>(GetSerializer().game)
            .SetDefault(std::make_unique<FakeCommand*>(nullptr))
            .Bind(&brigade.command);
    }
};

// A building is identified by its id and found in the game on reading.
template <>
class RV3BoundSerializer<FakeBuilding*> : public RV3BoundSerializerBase<FakeBuilding*> {
public:
    using RV3BoundSerializerBase<FakeBuilding*>::RV3BoundSerializerBase;

    void WriteXML(RV3XMLTree& tree) override {
        FakeBuilding& building = **m_value;
        // The id is written without a default, since reading depends on it to find the building
        // again.
        MakeBoundSerializer(&building.id).WriteAttributeNotify(L"id", tree);
        MakeBoundSerializer(&building.hitpoints, 100.0f).WriteElementNotify(L"hitpoints", tree);
        MakeBoundSerializer(&building.stage, 0).WriteElementNotify(L"stage", tree);
        RV3SznContainer cargo(&building.cargo);
        MakeBoundSerializer(&cargo).WriteElementNotify(L"cargo", tree);
    }

    void ReadXML(const RV3XMLTree& tree) override {
        uint32_t id = 0;
        // Nothing is created here. Id 12 selects the existing building, and the fields below are
        // then read into it in place; id 13 finds nothing in the map of MakeFakeMap and raises
        // "Unable to load buildings: 13".
        MakeBoundSerializer(&id).ReadAttributeNotify(L"id", tree);
        *m_value = GetSerializer().game->FindBuilding(id);
        if (!*m_value)
            RV3_THROW(RV3Exception, "Unable to load buildings: " + std::to_string(id), "KVEntityBuilding");
        FakeBuilding& building = **m_value;
        MakeBoundSerializer(&building.hitpoints, 100.0f).ReadElementNotify(L"hitpoints", tree);
        MakeBoundSerializer(&building.stage, 0).ReadElementNotify(L"stage", tree);
        RV3SznContainer cargo(&building.cargo);
        MakeBoundSerializer(&cargo).ReadElementNotify(L"cargo", tree);
    }
};

// A relation is identified by the names of its two factions and found in the
// game on reading; the pointer changes only when both factions exist.
template <>
class RV3BoundSerializer<FakeRelation*> : public RV3BoundSerializerBase<FakeRelation*> {
public:
    using RV3BoundSerializerBase<FakeRelation*>::RV3BoundSerializerBase;

    void WriteXML(RV3XMLTree& tree) override {
        FakeRelation* relation = *m_value;
        // A missing relation or faction counts as an empty name, so both attributes can be handled
        // before the null check below raises.
        std::string first  = relation && relation->first ? relation->first->name : std::string();
        std::string second = relation && relation->second ? relation->second->name : std::string();
        MakeBoundSerializer(&first).WriteAttributeNotify(L"faction1", tree);
        MakeBoundSerializer(&second).WriteAttributeNotify(L"faction2", tree);
        // Fail does not return, so from here on the relation is known to be non-null.
        if (!relation) Fail();
        MakeBoundSerializer(&relation->hostility, 0.0f).WriteElementNotify(L"hostility", tree);
        MakeBoundSerializer(&relation->status, FakeStatus::Peace).WriteElementNotify(L"status", tree);
    }

    void ReadXML(const RV3XMLTree& tree) override {
        std::string first, second;
        MakeBoundSerializer(&first).ReadAttributeNotify(L"faction1", tree);
        MakeBoundSerializer(&second).ReadAttributeNotify(L"faction2", tree);
        const FakeGame&    game = *GetSerializer().game;
        const FakeFaction* a    = game.FindFaction(first);
        const FakeFaction* b    = game.FindFaction(second);
        // Athens and Thebes both exist but have no relation, so the pointer becomes null and the
        // next line raises. With an unknown faction the pointer keeps what the caller bound: null
        // leads to the same error, while a relation bound beforehand stays and receives the
        // fields.
        if (a && b) *m_value = game.FindRelation(a, b);
        if (!*m_value) Fail();
        FakeRelation& relation = **m_value;
        MakeBoundSerializer(&relation.hostility, 0.0f).ReadElementNotify(L"hostility", tree);
        MakeBoundSerializer(&relation.status, FakeStatus::Peace).ReadElementNotify(L"status", tree);
    }

private:
    [[noreturn]] static void Fail() {
        RV3_THROW(RV3Exception, std::string("Error serializing faction relation."), "KVFaction");
    }
};

// A raid node writes its id, but its reader has been found by the caller.
template <>
class RV3BoundSerializer<FakeRaidNode*> : public RV3BoundSerializerBase<FakeRaidNode*> {
public:
    using RV3BoundSerializerBase<FakeRaidNode*>::RV3BoundSerializerBase;

    void WriteXML(RV3XMLTree& tree) override {
        FakeRaidNode& node = **m_value;
        MakeBoundSerializer(&node.id).WriteAttributeNotify(L"id", tree);
        MakeBoundSerializer(&node.lastraid, 0.0f).WriteElementNotify(L"lastraid", tree);
        MakeBoundSerializer(&node.lastthreat, 0.0f).WriteElementNotify(L"lastthreat", tree);
    }

    void ReadXML(const RV3XMLTree& tree) override {
        // The bound pointer must already be non-null. The id is not read again here, as the caller
        // used it to choose the node.
        FakeRaidNode& node = **m_value;
        MakeBoundSerializer(&node.lastraid, 0.0f).ReadElementNotify(L"lastraid", tree);
        MakeBoundSerializer(&node.lastthreat, 0.0f).ReadElementNotify(L"lastthreat", tree);
    }
};

// The root of the scheme: plain fields, lists and objects of the game all become children of one
// tree. Each kind of object has its own element name, and reading collects the objects by that
// name.
template <>
class RV3BoundSerializer<FakeGame> : public RV3BoundSerializerBase<FakeGame> {
public:
    using RV3BoundSerializerBase<FakeGame>::RV3BoundSerializerBase;

    void WriteXML(RV3XMLTree& tree) override {
        FakeGame& game = *m_value;
        MakeBoundSerializer(&game.name, std::string()).WriteElementNotify(L"name", tree);
        MakeBoundSerializer(&game.turn, 0).WriteElementNotify(L"turn", tree);
        MakeBoundSerializer(&game.timescale, 1.0f).WriteElementNotify(L"timescale", tree);
        MakeBoundSerializer(&game.difficulty, FakeDifficulty::Normal).WriteElementNotify(L"difficulty", tree);
        MakeBoundSerializer(&game.paused, false).WriteElementNotify(L"paused", tree);
        MakeBoundSerializer(&game.startpos, RV3Vector()).WriteElementNotify(L"startpos", tree);
        // Bound without a default, unlike the fields above it; the reader does the same.
        MakeBoundSerializer(&game.camera).WriteElementNotify(L"camera", tree);
        RV3SznContainer tags(&game.tags);
        RV3SznContainer ratings(&game.ratings);
        RV3SznContainer news(&game.news);
        MakeBoundSerializer(&tags).WriteElementNotify(L"tag", tree);
        MakeBoundSerializer(&ratings).WriteElementNotify(L"rating", tree);
        MakeBoundSerializer(&news).WriteElementNotify(L"news", tree);
        for (auto& building : game.buildings) {
            // Bind takes the address of a pointer, and get() returns a temporary, so the pointer
            // needs a local of its own. The relations and raid nodes below follow the same
            // pattern.
            FakeBuilding* pointer = building.get();
            RV3Serializer<FakeBuilding*>(&game).Bind(&pointer).WriteElementNotify(L"building", tree);
        }
        for (auto& relation : game.relations) {
            FakeRelation* pointer = relation.get();
            RV3Serializer<FakeRelation*>(&game).Bind(&pointer).WriteElementNotify(L"relation", tree);
        }
        for (auto& node : game.raidnodes) {
            FakeRaidNode* pointer = node.get();
            RV3Serializer<FakeRaidNode*>(&game).Bind(&pointer).WriteElementNotify(L"raidnode", tree);
        }
        RV3SznContainer brigades(&game.brigades);
        // The list serializer is built around an element serializer that carries the game. Through
        // it each brigade can reach the entity manager and the buildings on reading, so the reader
        // below must build it the same way.
        RV3Serializer<RV3SznContainer<std::vector<FakeBrigade*>>>(RV3Serializer<FakeBrigade*>(&game))
            .Bind(&brigades)
            .WriteElementNotify(L"brigade", tree);
    }

    void ReadXML(const RV3XMLTree& tree) override {
        FakeGame& game = *m_value;
        MakeBoundSerializer(&game.name, std::string()).ReadElementNotify(L"name", tree);
        MakeBoundSerializer(&game.turn, 0).ReadElementNotify(L"turn", tree);
        MakeBoundSerializer(&game.timescale, 1.0f).ReadElementNotify(L"timescale", tree);
        MakeBoundSerializer(&game.difficulty, FakeDifficulty::Normal).ReadElementNotify(L"difficulty", tree);
        MakeBoundSerializer(&game.paused, false).ReadElementNotify(L"paused", tree);
        MakeBoundSerializer(&game.startpos, RV3Vector()).ReadElementNotify(L"startpos", tree);
        MakeBoundSerializer(&game.camera).ReadElementNotify(L"camera", tree);
        RV3SznContainer tags(&game.tags);
        RV3SznContainer ratings(&game.ratings);
        RV3SznContainer news(&game.news);
        MakeBoundSerializer(&tags).ReadElementNotify(L"tag", tree);
        MakeBoundSerializer(&ratings).ReadElementNotify(L"rating", tree);
        MakeBoundSerializer(&news).ReadElementNotify(L"news", tree);
        // The pointer starts as null and the building reader fills it by id. It can be dropped
        // after each round, because the building was changed in place and stays owned by the game.
        for (RV3XMLChildIterator it(L"building", tree); !it.AtEnd(); it.Next()) {
            FakeBuilding* pointer = nullptr;
            RV3Serializer<FakeBuilding*>(&game).Bind(&pointer).ReadXMLNotify(*it.Current().AsTree());
        }
        for (RV3XMLChildIterator it(L"relation", tree); !it.AtEnd(); it.Next()) {
            // A fresh null for each element matters: the relation reader leaves the pointer alone
            // when a faction is unknown, so a pointer kept from the round before would hide the
            // error and change the wrong relation.
            FakeRelation* pointer = nullptr;
            RV3Serializer<FakeRelation*>(&game).Bind(&pointer).ReadXMLNotify(*it.Current().AsTree());
        }
        // The caller finds a raid node by its id before handing it to its reader.
        for (RV3XMLChildIterator it(L"raidnode", tree); !it.AtEnd(); it.Next()) {
            const RV3XMLTree& element = *it.Current().AsTree();
            uint32_t          id      = 0;
            MakeBoundSerializer(&id).ReadAttributeNotify(L"id", element);
            FakeRaidNode* pointer = game.FindRaidNode(id);
            // An unknown node is skipped without an error: with nodes 31 and 32, an element with
            // id 40 changes nothing. Unknown buildings and relations raise instead.
            if (pointer) RV3Serializer<FakeRaidNode*>(&game).Bind(&pointer).ReadXMLNotify(element);
        }
        RV3SznContainer brigades(&game.brigades);
        // Brigades are made by the manager during this read, and the game's vector only refers to
        // them.
        RV3Serializer<RV3SznContainer<std::vector<FakeBrigade*>>>(RV3Serializer<FakeBrigade*>(&game))
            .Bind(&brigades)
            .ReadElementNotify(L"brigade", tree);
    }
};

namespace szntest {

// The map every scenario is read into: buildings 11 and 12, factions Athens,
// Sparta and Thebes with relations Athens-Sparta and Sparta-Thebes only, raid
// nodes 31 and 32; brigade types hoplite and archer, command types move and
// banner (banner makes no command).
inline void MakeFakeMap(FakeGame& game, FakeEntityManager& entities) {
    // Only the address is kept, so the manager must stay alive while the game uses it.
    game.entities = &entities;
    for (uint32_t id : {11u, 12u}) {
        game.buildings.push_back(std::make_unique<FakeBuilding>());
        game.buildings.back()->id = id;
    }
    for (const char* name : {"Athens", "Sparta", "Thebes"}) {
        game.factions.push_back(std::make_unique<FakeFaction>());
        game.factions.back()->name = name;
    }
    // The pairs are indices into the factions added just above: 0 and 1 are Athens and Sparta, 1
    // and 2 are Sparta and Thebes. This holds only if the game had no factions before, so call
    // this once on an empty game.
    for (auto [a, b] : {std::pair{0, 1}, std::pair{1, 2}}) {
        game.relations.push_back(std::make_unique<FakeRelation>());
        game.relations.back()->first  = game.factions[a].get();
        game.relations.back()->second = game.factions[b].get();
    }
    for (uint32_t id : {31u, 32u}) {
        game.raidnodes.push_back(std::make_unique<FakeRaidNode>());
        game.raidnodes.back()->id = id;
    }
    for (const char* type : {"hoplite", "archer"}) entities.Register("brigade", type);
    for (const char* type : {"move", "banner"}) entities.Register("command", type);
}

inline std::string FloatText(float value) {
    char buffer[32];
    // Without a precision, to_chars gives the shortest text that reads back as the same float, so
    // 0.1f becomes "0.1" and different finite values give different texts. It writes no
    // terminating zero, hence the string built from result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

inline std::string VectorText(const RV3Vector& v) { return "(" + FloatText(v.x) + "," + FloatText(v.y) + ")"; }

inline std::string VariableText(const FakeVariableData& data) {
    // Copies the twelve bytes of the union as three integers, so the text does not depend on which
    // member is meant. Floats appear as their bit patterns: 1.0f in f makes the first word
    // 1065353216.
    int32_t words[3];
    std::memcpy(words, &data, sizeof words);
    return std::to_string(words[0]) + " " + std::to_string(words[1]) + " " + std::to_string(words[2]);
}

// All the state of a game as text, exact to the bit for floats, so
// that two games compare equal exactly when this text does.
inline std::string Describe(const FakeGame& game) {
    std::string text = "name=" + game.name + " turn=" + std::to_string(game.turn) +
                       " timescale=" + FloatText(game.timescale) +
                       " difficulty=" + std::to_string(static_cast<int>(game.difficulty)) +
                       " paused=" + std::to_string(game.paused) + " startpos=" + VectorText(game.startpos) + "\n";
    text += "camera degree=" + std::to_string(game.camera.degree) + " type=" + std::to_string(game.camera.type) + " weights=";
    for (float weight : game.camera.weights) text += FloatText(weight) + ",";
    text += " points=";
    for (const RV3Vector3D& p : game.camera.points)
        text += "(" + FloatText(p.x) + "," + FloatText(p.y) + "," + FloatText(p.z) + ")";
    text += "\ntags=";
    // The tags come out sorted, as they live in a set; ratings and news keep the order of their
    // containers, so a changed order there shows as a difference.
    for (const std::string& tag : game.tags) text += tag + ",";
    text += " ratings=";
    for (float rating : game.ratings) text += FloatText(rating) + ",";
    text += " news=";
    for (const std::wstring& item : game.news) text += ToUTF8(item) + ",";
    text += "\n";
    for (const auto& b : game.buildings) {
        text += "building " + std::to_string(b->id) + " hp=" + FloatText(b->hitpoints) + " stage=" + std::to_string(b->stage) + " cargo=";
        for (const std::string& item : b->cargo) text += item + ",";
        text += "\n";
    }
    // Both factions are dereferenced, so each relation must have its two ends set, as MakeFakeMap
    // does.
    for (const auto& r : game.relations)
        text += "relation " + r->first->name + "-" + r->second->name + " hostility=" + FloatText(r->hostility) +
                " status=" + std::to_string(static_cast<int>(r->status)) + "\n";
    for (const auto& n : game.raidnodes)
        text += "raidnode " + std::to_string(n->id) + " " + FloatText(n->lastraid) + " " + FloatText(n->lastthreat) + "\n";
    // Objects are described by content and id, not by address, so games with separate entity
    // managers can still compare equal. The order of the brigades counts.
    for (const FakeBrigade* b : game.brigades) {
        text += "brigade " + b->typeName + " name=" + ToUTF8(b->name) + " morale=" + FloatText(b->morale) +
                " level=" + std::to_string(b->level) + " position=" + VectorText(b->position) +
                " homecity=" + (b->homecity ? std::to_string(b->homecity->id) : "none") + " route=";
        for (const RV3Vector& p : b->route) text += VectorText(p);
        // A brigade without a command adds no text here, while one with a command shows the type
        // and target even if it has no variables. The variables follow in ascending order of their
        // number.
        if (b->command) {
            text += " command " + b->command->typeName + " target=" + VectorText(b->command->target) + " variables=";
            for (const auto& [type, data] : b->command->variables)
                text += std::to_string(type) + ":" + VariableText(data) + ";";
        }
        text += "\n";
    }
    return text;
}

}  // namespace szntest
