#pragma once
// The commands that show what the AI thinks: "debugbrigadegoal",
// "debugfactiontargetgoal", "debugaigoal", "debugfactiongoal",
// "debugmanagedgoaltype", "implementmanagedgoal", "debugbrigadeformation",
// "debugpathsearch" and "pauseai". "debugbrigadegoal" and
// "debugbrigadeformation" are whole; the others' readers and Execute come with
// the commands' logic, and until then those classes cannot be made.

#include <cstdint>
#include <string>

#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"
#include "rv3/types/RV3BoundSerializerBase.h"
#include "rv3/types/RV3Serializer.h"

class KVScriptContext;
class RV3ParamList;
class RV3ScriptManager;

// "debugbrigadegoal <object id|tag>": the goal of the brigade's task force becomes the AI's debug
// goal; a brigade outside a task force, or another kind of object, changes nothing.
class KVScriptCommandDebugBrigadeGoal : public RV3ScriptCommand {
public:
    static constexpr const char* kSyntax = "debugbrigadegoal [objectid|tag]";

    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) { args.Required(object); }

    std::string object;
};

// "debugfactiontargetgoal <faction> <object>": the goal that serves the object's target record in
// the faction's defense manager comes under debug.
class KVScriptCommandDebugFactionTargetGoal : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args);

    std::string faction;
    std::string object;
};

// "debugaigoal [goal id]": 0 clears the display.
class KVScriptCommandDebugAIGoal : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args);

    uint32_t goalId = 0;
};

// "debugfactiongoal <faction>": the faction's defense manager comes under debug.
class KVScriptCommandDebugFactionGoal : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args);

    std::string faction;
};

// "debugmanagedgoaltype player|ai": which managed-goal list the debugging commands address.
class KVScriptCommandDebugManagedGoalType : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args);

    std::string managedGoalType;
};

// "implementmanagedgoal <n>": the assignment at that place, from 0, is carried out.
class KVScriptCommandImplementedManagedGoal : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args);

    uint32_t goalAssignmentNum = 0;
};

// "debugbrigadeformation <object id|tag>": the brigade whose formation the debug view draws;
// another kind of object changes nothing.
class KVScriptCommandDebugBrigadeFormation : public RV3ScriptCommand {
public:
    static constexpr const char* kSyntax = "DebugBrigadeFormation [objectid|tag]";

    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) { args.Required(object); }

    std::string object;
};

// "debugpathsearch <number>|cmd": the path search whose view the world scene draws; "cmd" the
// oldest one the selected brigade waits for.
class KVScriptCommandDebugPathSearch : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args);

    std::wstring search;
};

// "pauseai [pause|play|step|act]": the word sets the game's AI's pause mode as the line is read, so
// a script changes the mode before any of its commands run. The word is kept and written back, so
// a pending line in a saved game sets the same mode when the game is read. Lines read where no
// game runs set nothing.
class KVScriptCommandPauseAI : public RV3ScriptCommand {
public:
    int Execute(float, float, RV3Script*) override { return kDone; }
    bool MayRunFromSavedGame() const override { return true; }

    std::string mode = "step";  // lower-case
};

// The type serializer of the pause command carries the script manager it is registered with, so
// that its reader reaches the game whose AI the word pauses while the line is read, before any
// script runs it.
template <>
class RV3Serializer<KVScriptCommandPauseAI> : public RV3SerializerBase<KVScriptCommandPauseAI> {
public:
    explicit RV3Serializer(RV3ScriptManager* scripts = nullptr) : m_scripts(scripts) {}

    // The script context of the manager's host, or null.
    KVScriptContext* GetContext() const;

private:
    RV3ScriptManager* m_scripts;  // not owned
};

// Registers the pause command with its manager (the row of "pauseai").
void KVRegisterPauseAICommand(RV3ScriptManager& scripts, const std::wstring& name);

// The pause word's reader and writer.
template <>
class RV3BoundSerializer<KVScriptCommandPauseAI> : public RV3BoundSerializerBase<KVScriptCommandPauseAI> {
public:
    using RV3BoundSerializerBase<KVScriptCommandPauseAI>::RV3BoundSerializerBase;

    void WriteParam(std::wstring& line) override;
    void ReadParam(RV3ParamList& params) override;
};

// Compiled once, in KVAIScripts.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<KVScriptCommandPauseAI>;

// The two readers that put the command's syntax line after any engine error raised while reading.
template <>
class RV3BoundSerializer<KVScriptCommandDebugBrigadeGoal>
    : public RV3BoundSerializerBase<KVScriptCommandDebugBrigadeGoal> {
public:
    using RV3BoundSerializerBase<KVScriptCommandDebugBrigadeGoal>::RV3BoundSerializerBase;

    void WriteParam(std::wstring& line) override;
    void ReadParam(RV3ParamList& params) override;
};

template <>
class RV3BoundSerializer<KVScriptCommandDebugBrigadeFormation>
    : public RV3BoundSerializerBase<KVScriptCommandDebugBrigadeFormation> {
public:
    using RV3BoundSerializerBase<KVScriptCommandDebugBrigadeFormation>::RV3BoundSerializerBase;

    void WriteParam(std::wstring& line) override;
    void ReadParam(RV3ParamList& params) override;
};

// Compiled once, in KVUnitDebugScripts.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<KVScriptCommandDebugBrigadeGoal>;
extern template class RV3BoundSerializerBase<KVScriptCommandDebugBrigadeFormation>;
