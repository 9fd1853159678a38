// What the sound definitions' readers share: their keys are read from a
// configuration node in any letter case, trimmed, and lists in any spelling.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class RV3ConfigNode;

namespace kvsoundconfig {

// ASCII A-Z lowered, as the definitions' words compare.
std::string Lowered(std::string text);
// Without the blanks, tabs and line ends around it.
std::string Trimmed(const std::string& text);
// The first child of that name, or null.
const RV3ConfigNode* Child(const RV3ConfigNode& node, const char* name);
// The first value of the child of that name, trimmed; found says whether the child exists.
std::string ReadText(const RV3ConfigNode& node, const char* name, bool& found);
// Reads "mindetaillevel" ("low" 1, "high" 2, in any case) into level when the key is
// there; false, with the word, when it names no level (the layer raises its error).
bool ReadMinDetail(const RV3ConfigNode& node, int32_t& level, std::string& word);

}  // namespace kvsoundconfig
