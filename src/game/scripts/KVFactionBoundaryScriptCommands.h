#pragma once
// The commands that change the factions' relations and the map's boundary:
// "setfactionrelations" and "setboundary" ("draw" is KVScriptCommandDraw.h).
// Their readers and Execute come with the commands' logic; until then the
// classes cannot be made. The relation's values stay text until the command
// runs.

#include <string>
#include <vector>

#include "rv3/core/RV3Vector.h"
#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"
#include "rv3/types/RV3BoundSerializerVector.h"

// "setfactionrelations <primary> <secondary> [-status <status>] [-cost <n>]
// [-hostility <n>] [-intimidation <n>] [-relative] [-fixedcost] [-usebestcost]
// [-invertmatch]": an option left out (empty text) leaves its value alone.
class KVScriptCommandSetFactionRelations : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    // Any reading error becomes the usage line.
    void BindArguments(RV3ScriptArguments& args);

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

// "setboundary [-pt <x> <y>]... -message <key>": the map boundary through
// the points (three at least; none keeps the boundary) and the key of the
// text shown when a command would cross it. An unknown key changes nothing.
class KVScriptCommandSetBoundary : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) {
        args.ListOption(L"-pt", points);
        args.Option(L"-message", message);
    }

    std::string            message;
    std::vector<RV3Vector> points;
};
