#pragma once
// The game's headers that nearly every test program of the game parses, in
// every one of its unity batches: the game, its scenes, the engine's
// application and terrain, the AI's goals and the tests' own session. The
// programs that link the game precompile them once, with GoogleTest, instead.
// A test file still includes what it uses: the include check compiles each
// file on its own without this header.

#include "../game/session/TestSession.h"
#include "game/ai/KVAIGoal.h"
#include "game/commands/KVEntityCommand.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/session/KVGame.h"
#include "game/world/KVWorldPatch.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/xml/RV3XMLTree.h"
