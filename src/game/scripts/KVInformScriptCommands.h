#pragma once
// The commands that inform the player: quest objectives and tasks, the
// message dialog, the encyclopedia, tips and the level-up dialog. They keep
// names only and look them up when they run (KVInformScripts.cpp).

#include <string>

#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"

// "discoverobjective <objective[.task]|-all>": starts the objective and the
// task named, or every objective and task with "-all"; what has started stays.
class KVScriptCommandDiscoverObjective : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) { args.Required(objective); }

    std::wstring objective;
};

// "showobjective <objective[.task]>": the quest log opened at it.
class KVScriptCommandShowObjective : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) { args.Required(objective); }

    std::wstring objective;
};

// "message <markup|string:key> [title|string:key] [-dontcenter]": the message
// window. A literal text may spell a double quote "&quot;". A line from a
// saved game shows its literal markup without the links that run scripts,
// but for the camera jumps: a shared saved game must not run what the player
// clicks.
class KVScriptCommandMessage : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) {
        args.Switch(L"-dontcenter", dontCenter);
        args.Required(text);
        args.Optional(title, L"");
    }

    std::wstring text;
    std::wstring title;
    bool         dontCenter = false;
};

// "pedia [article key]": the encyclopedia at that game text's article.
class KVScriptCommandPedia : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) { args.Optional(entry, ""); }

    std::string entry;
};

// "showtip <tip>": one of the tip manager's topics by name, shown once per
// game; an unknown name is refused even without a game.
class KVScriptCommandShowTip : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) { args.Required(tip); }

    std::string tip;
};

// "levelupwindow <brigade tag|id>": the level-up window of the brigade; a
// designator that names none opens nothing.
class KVScriptCommandLevelUpWindow : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) { args.Required(brigade); }

    std::string brigade;
};

// "tracktask <objective.task>": the task tracked, and started with its
// objective when they have not started.
class KVScriptCommandTrackTask : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) { args.Required(task); }

    std::wstring task;
};
