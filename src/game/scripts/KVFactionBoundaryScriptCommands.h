#pragma once
// The commands that change the factions' relations and the map's boundary:
// "setfactionrelations" and "setboundary" ("draw" is KVScriptCommandDraw.h).
// Their readers and Execute come with the commands' logic; until then the
// classes cannot be made. The relation's values stay text until the command
// runs.

#include <string>
#include <vector>

#include "rv3/core/RV3Vector.h"
#include "rv3/script/RV3ScriptCommand.h"

// "setfactionrelations <primary> <secondary> [-status <status>] [-cost <n>]
// [-hostility <n>] [-intimidation <n>] [-relative] [-fixedcost] [-usebestcost]
// [-invertmatch]": an option left out (empty text) leaves its value alone.
class KVScriptCommandSetFactionRelations : public RV3ScriptCommand {
public:
    std::string  primaryFaction;
    std::string  secondaryFaction;
    std::wstring status;
    std::string  cost;
    std::string  hostility;
    std::string  intimidation;
    bool         relative = false;
    bool         fixedCost = false;
    bool         useBestCost = false;
    bool         invertMatch = false;
};

// "setboundary [-message <key>] [-pt <x> <y>]...".
class KVScriptCommandSetBoundary : public RV3ScriptCommand {
public:
    std::string            message;
    std::vector<RV3Vector> points;
};
