#pragma once
// The player's faction of gfxdemo's game-scene run. The demo campaign names no factions (the
// program does not read a scenario's faction records yet), so nothing in it would be
// the player's and the interface would show no player's values. Once the world is loaded the
// tool makes the player's faction of one of the data set's faction types and hands it the
// demo's brigades and city. The program itself never does this.

#include <cstdint>
#include <span>
#include <string>

class KVApp;
class KVGame;

namespace gfxdemo {

// The data set's faction type of the demo's player.
inline constexpr const char* kDemoFactionType = "Abdera";
// What the demo's faction earns a day whatever it holds.
inline constexpr int32_t kDemoBaseIncome = 100;

// Makes the player's faction of the type, gives it the objects of the IDs and recounts its
// holdings. Raises what the entity manager and the faction table raise; an ID that names no
// command object raises too.
void MakePlayerFaction(KVApp& app, KVGame& game, const std::string& type, std::span<const uint32_t> objects);

}  // namespace gfxdemo
