#pragma once
// One command offer of the command panel or of the context wheel: the command definition it issues
// (empty: nothing stands in that place), the command error that keeps it from being given (0: it
// can be given) and the variables copied into the command it issues. The panel holds nine (entry i
// in row i / 3, column i % 3), the wheel eight.

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "game/commands/KVEntityCommandType.h"

struct KVCommandButtonInfo {
    std::string name;
    int32_t     errorCode = 0;
    std::map<KVEntityCommandType::KVCommandVariableType, KVEntityCommandType::KVCommandVariableData> variables;
};

using KVCommandPanelButtons = std::array<KVCommandButtonInfo, 9>;
using KVContextWheelSlots   = std::array<KVCommandButtonInfo, 8>;
