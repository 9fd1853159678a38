#include "game/world/KVWorldContext.h"

#include <unordered_map>

namespace {

// Sessions are made, found and destroyed on the main thread only.
std::unordered_map<const RV3App*, KVWorldContext*>& Contexts() {
    static std::unordered_map<const RV3App*, KVWorldContext*> contexts;
    return contexts;
}

// The last answer of Of: world objects ask for their game many times a frame, nearly always of
// the one application. Emptied whenever the registry changes.
struct LastLookup {
    const RV3App*   app = nullptr;
    KVWorldContext* context = nullptr;
};
LastLookup g_last;

}  // namespace

KVWorldContext* KVWorldContext::Of(const RV3App* app) {
    if (!app) return nullptr;
    if (app == g_last.app) return g_last.context;
    const auto found = Contexts().find(app);
    KVWorldContext* context = found == Contexts().end() ? nullptr : found->second;
    g_last = {app, context};
    return context;
}

void KVWorldContext::Register(const RV3App* app, KVWorldContext* context) {
    g_last = {};
    if (app && context) Contexts()[app] = context;
}

void KVWorldContext::Withdraw(const RV3App* app, const KVWorldContext* context) {
    g_last = {};
    const auto found = Contexts().find(app);
    if (found != Contexts().end() && found->second == context) Contexts().erase(found);
}
