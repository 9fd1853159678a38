#include "game/world/KVWorldContext.h"

#include <unordered_map>

namespace {

// Sessions are made, found and destroyed on the main thread only.
std::unordered_map<const RV3App*, KVWorldContext*>& Contexts() {
    static std::unordered_map<const RV3App*, KVWorldContext*> contexts;
    return contexts;
}

}  // namespace

KVWorldContext* KVWorldContext::Of(const RV3App* app) {
    if (!app) return nullptr;
    const auto found = Contexts().find(app);
    return found == Contexts().end() ? nullptr : found->second;
}

void KVWorldContext::Register(const RV3App* app, KVWorldContext* context) {
    if (app && context) Contexts()[app] = context;
}

void KVWorldContext::Withdraw(const RV3App* app, const KVWorldContext* context) {
    const auto found = Contexts().find(app);
    if (found != Contexts().end() && found->second == context) Contexts().erase(found);
}
