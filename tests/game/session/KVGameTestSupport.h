#pragma once
// Shared by the game session's tests: a small world of command objects that a
// game finds by ID, standing in for the brigades, cities and buildings of a
// loaded map.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/session/KVGame.h"
#include "game/world/KVCmdObject.h"
#include "../world/CmdObjectTestKinds.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/types/RV3ExpressionManager.h"

namespace kvtest {

struct FakeCmdObject : kvworldtest::PlainObject {
    FakeCmdObject() : KVWorldObject(nullptr), kvworldtest::PlainObject(nullptr) {}
};

// Owns the objects; registers each with the game it is given.
class FakeWorld {
public:
    FakeWorld(KVGame& game, std::initializer_list<uint32_t> ids) : FakeWorld(game, std::vector<uint32_t>(ids)) {}
    FakeWorld(KVGame& game, const std::vector<uint32_t>& ids) {
        for (uint32_t id : ids) {
            auto* object = new FakeCmdObject();
            object->SetID(id);
            m_links[id] = m_objects.PushBack(object);
            game.RegisterCmdObject(KVGame::CmdObjectRef(m_links[id]));
        }
    }

    // Makes every live object known to another game as well.
    void RegisterWith(KVGame& game) {
        for (const auto& [id, link] : m_links) game.RegisterCmdObject(KVGame::CmdObjectRef(link));
    }
    // A reference to the object of that ID, as the select bar would hold it.
    KVGame::CmdObjectRef Ref(uint32_t id) { return KVGame::CmdObjectRef(m_links.at(id)); }
    // Destroys the object of that ID; references to it become empty.
    void Destroy(uint32_t id) {
        m_objects.Erase(Ref(id));
        m_links.erase(id);
    }

private:
    RV3PtrList<KVCmdObject>                                   m_objects;
    std::map<uint32_t, RV3PtrListLinkTypes::Link<KVCmdObject>*> m_links;
};

// An application that holds a game, as world objects and the scheduler find
// it: the ID map, the time record.
struct GameApp {
    RV3App  app;
    KVGame* game;

    GameApp() {
        auto owned = std::make_unique<KVGame>(&app);
        game = owned.get();
        app.AdoptGame(std::move(owned));
    }
    KVGameTime& Time() { return game->GetGameTime(); }
};

// Gives the application its files and the expression and entity managers
// that reading configuration files needs, then a new game; the game.
inline KVGame* AdoptFilesAndGame(RV3App& app, std::unique_ptr<RV3FileManager> files) {
    app.AdoptFileManager(std::move(files));
    auto expressions = std::make_unique<RV3ExpressionManager>();
    expressions->Initialize(&app);
    app.AdoptExpressionManager(std::move(expressions));
    auto entities = std::make_unique<RV3EntityManager>();
    entities->Init(&app);
    app.AdoptEntityManager(std::move(entities));
    auto owned = std::make_unique<KVGame>(&app);
    KVGame* game = owned.get();
    app.AdoptGame(std::move(owned));
    return game;
}

// What an action raises, as "message", or "<nothing raised>".
template <class Action>
std::string RaisedBy(Action&& action) {
    try {
        action();
    } catch (const RV3Exception& e) {
        return e.what();
    }
    return "<nothing raised>";
}

// The member IDs of a group, in order, as "1 2 3".
inline std::string MemberIds(KVGame::SelectGroup& group) {
    std::string text;
    for (const KVGame::CmdObjectRef& member : group.members) {
        if (!text.empty()) text += ' ';
        text += member.IsValid() ? std::to_string(member->GetID()) : "dead";
    }
    return text;
}

}  // namespace kvtest
