#pragma once
// The game texts that entity definitions name by key ("article", a
// building's messages): a key becomes the index of its text in the game's
// table (module KV).

#include <cstdint>
#include <string>
#include <vector>

class RV3ConfigNode;

// The index of the game text named key; 0 for the empty key. A key the
// table does not know raises RV3Exception with the table's own message, so
// that the entity loader reports it as the definition's error instead of
// letting the table's exception, which is no engine error, end the program.
uint32_t KVDefinitionTextIndex(const std::string& key);

// The words of a definition line, however it is written: a typed list of values, or one text
// split at commas and blanks.
std::vector<std::string> KVDefinitionWords(const RV3ConfigNode& line);
