#pragma once
// Command definitions loaded from entity markup through an entity manager
// with the game's classes, as the entity files are, over string tables of
// the test's own.

#include <functional>
#include <memory>
#include <string>

#include "EntityMarkup.h"
#include "ScopedLanguageTables.h"
#include "game/app/KVEntityClasses.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityManager.h"

namespace kvcommandtest {

inline std::string Raised(const std::function<void()>& action) {
    try {
        action();
    } catch (const RV3Exception& e) {
        return e.NarrowMessage();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "nothing raised";
}

// One definition's entity markup: class "command", its name and keys.
inline std::string Definition(const std::string& name, const std::string& keys) {
    return "<entity><class>command</class><type>" + name + "</type>" + keys + "</entity>";
}

class CommandFiles {
public:
    CommandFiles() {
        static const char* const names[] = {"TITLE", "TOOLTIP", "ERRMSG", "MoveArticle", "SiegeArticle"};
        GetLanguage(kLanguageKV).RegisterNames(names);
        RegisterGameEntityClasses(entities);
    }
    // Loads every "<entity>" of the markup; the first error's text, or "".
    std::string Load(const std::string& entityElements) { return testsupport::LoadEntityMarkup(entities, entityElements); }
    // A new command of a loaded definition.
    std::unique_ptr<KVEntityCommand> Make(const std::string& name) { return KVEntityCommand::Create(entities, name); }

    ScopedLanguageTables tables;
    RV3EntityManager     entities;
};

}  // namespace kvcommandtest
