#pragma once
// The commands that inform the player: quest objectives and tasks, the
// message dialog, the encyclopedia, tips and the level-up dialog. They keep
// names only and look them up when they run. Their readers, writers and
// Execute come with the commands' logic; a class without them cannot be made
// yet.

#include <string>

#include "rv3/script/RV3ScriptCommand.h"

// "discoverobjective <objective|-all>".
class KVScriptCommandDiscoverObjective : public RV3ScriptCommand {
public:
    std::wstring objective;
};

// "showobjective <objective>".
class KVScriptCommandShowObjective : public RV3ScriptCommand {
public:
    std::wstring objective;
};

// "message <markup|string:key> [title] [-dontcenter]".
class KVScriptCommandMessage : public RV3ScriptCommand {
public:
    std::wstring text;
    std::wstring title;
    bool         dontCenter = false;
};

// "pedia [article key]".
class KVScriptCommandPedia : public RV3ScriptCommand {
public:
    std::string entry;
};

// "showtip <tip>": one of the tip manager's topics by name.
class KVScriptCommandShowTip : public RV3ScriptCommand {
public:
    std::string tip;
};

// "levelupwindow <brigade name|id>".
class KVScriptCommandLevelUpWindow : public RV3ScriptCommand {
public:
    std::string brigade;
};

// "tracktask <task>".
class KVScriptCommandTrackTask : public RV3ScriptCommand {
public:
    std::wstring task;
};
