// "savegame" and "loadgame": their readers, which refuse a name that would reach outside the
// saved-games folder (or, with "-usecwd", outside the working folder), and their Execute.

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "game/scenes/KVTitleSceneWindow.h"
#include "game/scripts/KVGameFileScriptCommands.h"
#include "game/scripts/KVSaveCaptionScriptCommands.h"
#include "game/scripts/KVScriptContext.h"
#include "game/scripts/KVScriptHost.h"
#include "game/session/KVGameText.h"
#include "game/session/KVSessionView.h"
#include "platform/fs/FileSystem.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/gui/RV3EntityGUIScene.h"
#include "rv3/script/RV3Script.h"
#include "rv3/script/RV3ScriptCommand.h"
#include "rv3/types/RV3ParamList.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLElement.h"
#include "rv3/xml/RV3XMLTree.h"

template class RV3BoundSerializerBase<KVScriptCommandSave>;
template class RV3BoundSerializerBase<KVScriptCommandLoad>;

namespace {

[[noreturn]] void RaiseSaveLoadError(const std::wstring& text) { RV3_THROW(RV3ScriptException, text, "KVScripts"); }

// A name the saved-games folder is joined with: one file of that folder, no path.
bool IsPlainSaveName(const std::wstring& name) {
    return IsContainedRelativePath(name) && name.find_first_of(L"/\\") == std::wstring::npos;
}

// Refuses a name that would leave its folder, whoever wrote the line: a console line reaches no
// further than a saved game's.
void CheckSaveLoadName(const std::wstring& name, bool useCwd) {
    if (useCwd) {
        if (!IsContainedRelativePath(name))
            RaiseSaveLoadError(L"With -usecwd the file must be a relative path without '..': " + name);
    } else if (!IsPlainSaveName(name)) {
        RaiseSaveLoadError(L"A saved game's name is a file name without a folder, '..' or ':': " + name);
    }
}

template <class X>
void ReadSaveLoadArguments(X& command, RV3ParamList& params) {
    const auto usage = [] { RaiseSaveLoadError(ToWide(std::string("Usage: ") + X::kSyntax)); };
    try {
        RV3ScriptArgumentReader reader(params);
        command.BindArguments(reader);
    } catch (const std::exception&) {
        usage();
    }
    // The numbered search looks in the saved-games folder only.
    if constexpr (requires { command.numbered; })
        if (command.numbered && command.useCwd) usage();
    CheckSaveLoadName(command.fileName, command.useCwd);
}

template <class X>
void WriteSaveLoadArguments(X& command, std::wstring& line) {
    RV3ScriptArgumentWriter writer(line);
    command.BindArguments(writer);
}

// True when anything at all stands where the saved game of that name would be written.
bool SaveNameTaken(const KVScriptContext& context, const std::wstring& name) {
    return plat::fs::Current().Stat(ToUTF8(context.GetSaveGamePath(name, false))).has_value();
}

// The first of the name's numbered forms that names no saved game: its trailing digits (none is 1)
// counted up, 1 written as no number. Digits too many for a count are part of the name.
std::wstring FirstFreeNumberedName(const KVScriptContext& context, const std::wstring& name) {
    constexpr std::size_t kMostDigits = 18;
    std::size_t digitsAt = name.size();
    while (digitsAt > 0 && name[digitsAt - 1] >= L'0' && name[digitsAt - 1] <= L'9') --digitsAt;
    if (name.size() - digitsAt > kMostDigits) digitsAt = name.size();
    const std::wstring base = name.substr(0, digitsAt);
    uint64_t number = digitsAt < name.size() ? std::stoull(name.substr(digitsAt)) : 1;
    for (;; ++number) {
        // A name of digits alone keeps its number: no saved game is named by nothing.
        const std::wstring candidate = number > 1 || base.empty() ? base + std::to_wstring(number) : base;
        if (!SaveNameTaken(context, candidate)) return candidate;
    }
}

// The game's text as markup with the saved game's name in its element "name", into the message log.
void PostSaveMessage(KVScriptContext& context, uint32_t text, const std::wstring& name) {
    KVSessionView* view = KVSessionView::Of(context.GetGameScene());
    if (!view) return;
    KVSessionView::MessageLogItem line;
    line.markup = std::make_unique<RV3XMLTree>();
    RV3XMLElement::Parse(*line.markup, KVGameText(text));
    if (RV3XMLTree* slot = line.markup->FindChildById(L"name", true)) slot->AddChild(new RV3XMLCData(name));
    view->AddLogMessage(std::move(line));
}

// The first title menu among the children of the game scene's root window, or null.
KVTitleSceneWindow* FindTitleMenu(KVScriptContext& context) {
    RV3EntityGUIScene* scene = context.GetGameScene();
    if (!scene) return nullptr;
    for (const auto& child : scene->GetRoot()->GetChildren())
        if (auto* title = dynamic_cast<KVTitleSceneWindow*>(child.get())) return title;
    return nullptr;
}

}  // namespace

int KVScriptCommandSave::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return kFailed;
    if (nevermind) return kDone;
    if (origin == RV3CommandOrigin::SavedGame) {
        nevermind = true;
        if (script) script->Log() << L"A saved game's script may not save the game: " << fileName << L"\n";
        return kDone;
    }
    if (path.empty()) {
        path = numbered ? FirstFreeNumberedName(*context, fileName) : fileName;
        // Blocked once, so that the player sees the notice before the save holds the frame up.
        PostSaveMessage(*context, kSavingText, path);
        return kBlocked;
    }
    // Before the save: a save that fails is not tried again.
    nevermind = true;
    context->SaveGame(path, xml, useCwd);
    PostSaveMessage(*context, kSavedText, path);
    return kDone;
}

void RV3BoundSerializer<KVScriptCommandSave>::ReadParam(RV3ParamList& params) {
    ReadSaveLoadArguments(*m_value, params);
}
void RV3BoundSerializer<KVScriptCommandSave>::WriteParam(std::wstring& line) {
    WriteSaveLoadArguments(*m_value, line);
}

int KVScriptCommandLoad::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return kFailed;
    if (KVTitleSceneWindow* title = FindTitleMenu(*context)) {
        title->BeginLoad({.fileName = fileName, .isPath = useCwd, .difficulty = KVTitleSceneWindow::kKeepDifficulty});
        return kDone;
    }
    context->RequestLoad(fileName, useCwd);
    return kDone;
}

void RV3BoundSerializer<KVScriptCommandLoad>::ReadParam(RV3ParamList& params) {
    ReadSaveLoadArguments(*m_value, params);
}
void RV3BoundSerializer<KVScriptCommandLoad>::WriteParam(std::wstring& line) {
    WriteSaveLoadArguments(*m_value, line);
}
