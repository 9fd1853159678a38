#pragma once
// The "addpressureplate" command: makes a pressure plate from its line and
// hands it to the game's plate manager. A line holding "-unittag" anywhere
// makes a plate that follows the brigade of that script tag ("-unittag",
// "-radius", then the name); any other line a plate over fixed ground
// ("-region" any number of times, "-city", "-origin" x y, "-radius", then the
// name). The named parameters may stand anywhere; the name is the first token
// they leave. A radius left out means none on fixed ground and 6 on a following plate.

#include <memory>

#include "game/nav/KVPressurePlate.h"
#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"

class KVScriptCommandAddPressurePlate : public RV3ScriptCommand {
public:
    // Adds the plate to the game's manager (binding errors and set-up errors raise); fails
    // without a game.
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }

    // The plate the line made; the command keeps it until it runs.
    std::unique_ptr<KVPressurePlate> plate;
};

template <>
class RV3BoundSerializer<KVScriptCommandAddPressurePlate> : public RV3BoundSerializerBase<KVScriptCommandAddPressurePlate> {
public:
    using RV3BoundSerializerBase<KVScriptCommandAddPressurePlate>::RV3BoundSerializerBase;

    void WriteParam(std::wstring& line) override;
    void ReadParam(RV3ParamList& params) override;
};

// Compiled once, in KVScriptCommandAddPressurePlate.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<KVScriptCommandAddPressurePlate>;
