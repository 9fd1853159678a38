#pragma once
// Shared by the game session's tests: the plainest session, and what tests
// ask of a game's answers.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/session/KVGame.h"
#include "game/world/KVCmdObject.h"
#include "TestSession.h"
#include "../world/core/WorldTestKinds.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/types/RV3ExpressionManager.h"

namespace kvtest {

// An application that holds a game, as world objects and the scheduler find
// it: the ID map, the time record.
struct GameApp {
    TestSession session;
    RV3App&     app = session;
    KVGame*     game = session.game;

    const KVGameTime& Time() { return game->GetGameTime(); }
};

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
