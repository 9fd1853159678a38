#pragma once
// Data built into the program file, found by name and type the way the game
// found the resources of its module: the game-definition document
// ("__GDF_XML", "DATA") and the program's file version ("FileVersion",
// "VERSION"). The build generates the table from files of the project; tests
// may replace an entry or make one missing.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace plat {

// The bytes of the resource; nullopt when the program carries none of that
// name and type. The bytes stay valid until the entry is next overridden.
std::optional<std::span<const uint8_t>> FindEmbeddedResource(const std::string& name, const std::string& type);

// From now on FindEmbeddedResource answers `bytes` for that name and type, or
// nothing at all when `bytes` is nullopt.
void OverrideEmbeddedResource(const std::string& name, const std::string& type,
                              std::optional<std::vector<uint8_t>> bytes);
// Forgets every override: the built-in table answers again.
void ClearEmbeddedResourceOverrides();

}  // namespace plat
