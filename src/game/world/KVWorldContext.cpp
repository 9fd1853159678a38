#include "game/world/KVWorldContext.h"

#include <unordered_map>

namespace {

// Sessions are made, found and destroyed on the main thread only. A link is
// never erased (objects hold it by reference), and an unordered map keeps
// its elements where they are as it grows. The map is never destroyed
// either: an object a static holds is destroyed at exit, after the statics
// made later than it, and still reads its link then.
std::unordered_map<const RV3App*, KVWorldLink>& Links() {
    static auto* const links = new std::unordered_map<const RV3App*, KVWorldLink>;
    return *links;
}

}  // namespace

KVWorldContext* KVWorldContext::Of(const RV3App* app) { return LinkOf(app).Get(); }

const KVWorldLink& KVWorldContext::LinkOf(const RV3App* app) {
    static const KVWorldLink none;
    if (!app) return none;
    return Links()[app];
}

void KVWorldContext::Register(const RV3App* app, KVWorldContext* context) {
    if (app && context) Links()[app].m_context = context;
}

void KVWorldContext::Withdraw(const RV3App* app, const KVWorldContext* context) {
    const auto found = Links().find(app);
    if (found != Links().end() && found->second.m_context == context) found->second.m_context = nullptr;
}
