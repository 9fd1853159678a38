#include "game/world/KVWorldContext.h"

#include "rv3/app/RV3App.h"
#include "rv3/app/RV3Game.h"

// The application holds the session as the engine's game object; a game
// that keeps no world (a tool's, a test's) is no context.
KVWorldContext* KVWorldContext::Of(const RV3App* app) {
    return app ? dynamic_cast<KVWorldContext*>(app->GetGame()) : nullptr;
}
