#pragma once
// What the subtask kinds share when they look into the world: the errors
// that name what was not found, the factions' lookups by name, the player's
// ownership of an object and the withdrawal from a holder's watcher list.

#include <cstdint>
#include <string>
#include <vector>

class KVCmdObject;
class KVEntityFaction;
class KVObjectWatcher;
class KVWorldContext;

namespace kvquests {

// Game texts of the kinds' lookup errors, each with "%NAME%" for the name.
inline constexpr int32_t kWatchedTwiceText = 5370;     // a build target watched already
inline constexpr int32_t kNoBuildTargetText = 5371;    // no city or building of the tag
inline constexpr int32_t kObjectNotFoundText = 5374;   // no object of the tag
inline constexpr int32_t kFactionNotFoundText = 5381;  // no faction of the name

// A float as the status lines show it: the classic locale, 6 significant digits.
std::wstring FloatText(float value);
// Raises the game text with "%NAME%" replaced by the name.
[[noreturn]] void RaiseNamed(int32_t text, const std::string& name);
// ASCII letters compared without their case.
bool EqualIgnoringCase(const std::string& a, const std::string& b);
// The faction of that name (ASCII case ignored); raises text 5381 naming it when none.
KVEntityFaction& FactionNamed(KVWorldContext& world, const std::string& name);
// The object's effective faction is the player's.
bool IsPlayerOwned(const KVWorldContext& world, const KVCmdObject& object);
// The name of the object's effective faction; empty when it has none.
std::string FactionName(const KVCmdObject& object);
// Takes every occurrence of the watcher off the list: a subtask may have
// registered more than once with one holder.
void Withdraw(std::vector<KVObjectWatcher*>& watchers, const KVObjectWatcher* watcher);

}  // namespace kvquests
