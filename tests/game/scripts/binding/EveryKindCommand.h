/*
 * Gives eleven fields to one binding function and one equality, so that a command written out and
 * read back can be compared with the one it came from. The binding sets the order in which
 * positional words are taken from a line, and the equality decides which differences a test can
 * notice.
 */
#pragma once
// "every": a command with one argument of each kind a command can declare,
// for the tests that write commands and read them back.
//
//   every [-move X Y]... [-count N] [-action ACTION] [-dontcenter]
//         [PAUSE] [TYPE] [TITLE] [CHANNEL] [ON] [name|class] NAME...

#include <cstdint>
#include <list>
#include <string>

#include "game/scripts/KVScriptCommandPause.h"
#include "game/scripts/KVSoundScripts.h"
#include "game/units/KVUnitAction.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/types/RV3BoundSerializerVector.h"
#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"

namespace scriptstest {

class EveryKindCommand : public RV3ScriptCommand {
public:
    int Execute(float, float, RV3Script*) override { return kDone; }
    bool MayRunFromSavedGame() const override { return true; }
    // The defaults bound here repeat the initialisers of the fields below, so a new command equals
    // one read from a line that gives only names. The list of names stays last because a
    // positional list read takes the rest of the line.
    void BindArguments(RV3ScriptArguments& args) {
        args.ListOption(L"-move", points);
        args.Option(L"-count", count, 1);
        args.Option(L"-action", action, KVUnitAction::Idle);
        args.Switch(L"-dontcenter", dontCenter);
        args.Optional(pause, false);
        args.Optional(type, KVScriptCommandPause::kPauseUser);
        args.Optional(title, std::wstring());
        args.Optional(channel, SoundScripts::kAll);
        args.Optional(on, true);
        // With a default, a word other than name or class is left on the line and becomes the
        // first of the names.
        args.Optional(nameClass, kNameClassName);
        args.List(names);
    }
    // A field added to the command must be added here too, or losing it between writing and
    // reading would go unnoticed.
    bool operator==(const EveryKindCommand& other) const {
        return points == other.points && count == other.count && action == other.action &&
               dontCenter == other.dontCenter && pause == other.pause && type == other.type &&
               title == other.title && channel == other.channel && on == other.on &&
               nameClass == other.nameClass && names == other.names;
    }

    std::list<RV3Vector>             points;
    int32_t                          count = 1;
    KVUnitAction::ActionType         action = KVUnitAction::Idle;
    bool                             dontCenter = false;
    bool                             pause = false;
    KVScriptCommandPause::PauseType  type = KVScriptCommandPause::kPauseUser;
    std::wstring                     title;
    SoundScripts::SoundEngine        channel = SoundScripts::kAll;
    bool                             on = true;
    KVNameClass                      nameClass = kNameClassName;
    std::list<std::string>           names;
};

}  // namespace scriptstest
