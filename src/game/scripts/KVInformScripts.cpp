// The commands that talk to the player: the message window, the encyclopedia, tips and the level-up
// window, the quest objectives, the captions and news parts, and hiding the interface. Their Execute,
// and the readers whose reading errors become a usage line.

#include <cstdint>
#include <exception>
#include <sstream>
#include <string>

#include "game/brigades/KVBrigade.h"
#include "game/dialogs/KVDialogManager.h"
#include "game/hud/KVCaptionManager.h"
#include "game/quests/KVQuestManager.h"
#include "game/quests/KVQuestObjective.h"
#include "game/quests/KVQuestSubTask.h"
#include "game/quests/KVQuestTask.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/scripts/KVDevelopmentScriptCommands.h"
#include "game/scripts/KVGameFileScriptCommands.h"
#include "game/scripts/KVInformScriptCommands.h"
#include "game/scripts/KVObjectStateScriptCommands.h"
#include "game/scripts/KVSaveCaptionScriptCommands.h"
#include "game/scripts/KVScriptContext.h"
#include "game/scripts/KVScriptHost.h"
#include "game/scripts/KVScripts.h"
#include "game/session/KVGameScenario.h"
#include "game/session/KVSessionView.h"
#include "game/session/KVTipManager.h"
#include "game/world/KVWorldMessages.h"
#include "game/world/KVWorldObjects.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3LexicalCast.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/script/RV3Script.h"
#include "rv3/script/RV3ScriptManager.h"
#include "rv3/xml/RV3XMLElement.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// The engine's text for a message asked for without a game.
constexpr uint32_t kNoGameText = 48;
// The script's condition words.
constexpr uint16_t kConditionYes = 4;
constexpr uint16_t kConditionNo = 8;

KVEntityGameScene* GameSceneOf(KVScriptContext& context) {
    return dynamic_cast<KVEntityGameScene*>(context.GetGameScene());
}

// A literal text of "message": every "&quot;" a double quote, since a script line has no other
// way to put one inside a token. A text from the string tables is the markup its author wrote.
std::wstring ResolveMessageText(const std::wstring& text) {
    if (text.starts_with(L"string:")) return ResolveScriptText(text);
    std::wstring out = text;
    ReplaceAll(out, L"&quot;", L"\"");
    return out;
}

// The markup without the links whose click would run a script of its author's, the camera jump
// of a discovered region's news kept: what a saved game, which may come from anyone, may show.
std::wstring WithoutUntrustedLinks(const std::wstring& markup) {
    RV3XMLTree tree;
    RV3XMLElement::Parse(tree, markup);
    KVRemoveUntrustedLinks(tree);
    std::stringbuf out;
    for (const RV3XMLElement* child : tree.GetChildren()) child->WriteText(out);
    return ToWide(out.str());
}

// The markup of a caption as a tree, the saved game's links taken out.
void ParseCaptionMarkup(const std::wstring& markup, bool fromSavedGame, RV3XMLTree& tree) {
    RV3XMLElement::Parse(tree, markup);
    if (fromSavedGame) KVRemoveUntrustedLinks(tree);
}

// The string-table entry of that name: its index, or the table's error.
uint32_t GameTextIndex(const std::string& name) { return GetLanguage(kLanguageKV).GetIndex(name); }

}  // namespace

// --- The message window, the encyclopedia, tips and the level-up window ---

int KVScriptCommandMessage::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context)
        RV3_THROW(RV3ScriptException, LanguageEntryText(GetLanguage(kLanguageRV3).GetString(kNoGameText)), "KVScripts");
    // The title first: its error is the one a line with two bad keys reports.
    const std::wstring shownTitle = ResolveMessageText(title);
    std::wstring shownText = ResolveMessageText(text);
    if (origin == RV3CommandOrigin::SavedGame && !text.starts_with(L"string:")) shownText = WithoutUntrustedLinks(shownText);
    KVEntityGameScene* scene = GameSceneOf(*context);
    if (!scene || !scene->GetDialogManager()) return kFailed;
    scene->GetDialogManager()->ShowMessage(shownText, shownTitle, !dontCenter);
    return kDone;
}

int KVScriptCommandPedia::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return kFailed;
    KVSessionView* view = KVSessionView::Of(context->GetGameScene());
    if (!view) return kFailed;
    view->ShowArticleByName(entry);
    return kDone;
}

int KVScriptCommandShowTip::Execute(float, float, RV3Script* script) {
    // Before the game: a misspelt tip is the script's fault wherever it runs.
    const int topic = KVTipManager::TopicFromName(tip);
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return kFailed;
    context->ShowTipIn(static_cast<std::size_t>(topic), context->GetGameScene());
    return kDone;
}

int KVScriptCommandLevelUpWindow::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return kFailed;
    KVBrigade* found = nullptr;
    if (!brigade.empty() && brigade[0] >= '0' && brigade[0] <= '9')
        found = context->GetBrigadeById(static_cast<uint32_t>(LexicalCast<unsigned long>(brigade)));
    else
        found = context->Objects().FindBrigadeByTag(brigade);
    if (!found) return kDone;
    KVEntityGameScene* scene = GameSceneOf(*context);
    if (!scene || !scene->GetDialogManager()) return kFailed;
    scene->GetDialogManager()->ShowLevelUp(*found);
    return kDone;
}

// --- The quest objectives ---

int KVScriptCommandDiscoverObjective::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context || !context->Messages().GetQuestManager()) return kFailed;
    KVQuestManager& quests = *context->Messages().GetQuestManager();
    if (objective == L"-all") {
        for (KVQuestObjective& each : quests.GetObjectives()) {
            if (!each.IsDiscovered()) each.Start();
            for (const auto& task : each.tasks)
                if (!task->IsDiscovered()) task->Start();
        }
        return kDone;
    }
    KVQuestObjective* found = nullptr;
    KVQuestTask*      task = nullptr;
    quests.FindTask(objective, found, task);
    if (found && !found->IsDiscovered()) found->Start();
    if (task && !task->IsDiscovered()) task->Start();
    return kDone;
}

int KVScriptCommandShowObjective::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context || !context->Messages().GetQuestManager()) return kFailed;
    KVQuestObjective* found = nullptr;
    KVQuestTask*      task = nullptr;
    context->Messages().GetQuestManager()->FindTask(objective, found, task);
    KVSessionView* view = KVSessionView::Of(context->GetGameScene());
    if (!view) return kFailed;
    view->ShowQuest(found, task, true);
    return kDone;
}

int KVScriptCommandTrackTask::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context || !context->Messages().GetQuestManager()) return kFailed;
    KVQuestObjective* found = nullptr;
    KVQuestTask*      named = nullptr;
    context->Messages().GetQuestManager()->FindTask(task, found, named);
    if (!found || !named) RV3_THROW(RV3ScriptException, "TODO: Make error message", "KVScripts");
    named->Activate(true);
    return kDone;
}

void KVScriptIsComplete::BindArguments(RV3ScriptArguments& args) {
    try {
        args.Required(quest);
    } catch (const std::exception&) {
        RV3_THROW(RV3Exception, "Usage: iscomplete <questname>", "KVScripts");
    }
}

int KVScriptIsComplete::Execute(float, float, RV3Script* script) {
    script->SetCondition(kConditionNo);
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context || !context->Messages().GetQuestManager()) return kFailed;
    KVQuestObjective* objective = nullptr;
    KVQuestTask*      task = nullptr;
    KVQuestSubTask*   subtask = nullptr;
    context->Messages().GetQuestManager()->FindSubTask(quest, objective, task, subtask);
    bool complete = false;
    if (subtask)
        complete = subtask->IsDone();
    else if (task)
        complete = task->IsComplete();
    else if (objective)
        complete = objective->IsComplete();
    if (complete) script->SetCondition(kConditionYes);
    return kDone;
}

// --- Captions and news ---

void KVScriptCommandAddNewsTag::BindArguments(RV3ScriptArguments& args) {
    try {
        args.Option(L"-page", page, "");
        args.Option(L"-title", title, "");
        args.Option(L"-headline", headline, "");
        args.Option(L"-command", command, "");
        args.Option(L"-lifespan", lifespan, 0.0f);
        args.Switch(L"-clickclose", clickClose);
        args.Switch(L"-userhide", userHide);
        args.Required(tooltip);
        args.Required(portraitSlot);
        args.Optional(clickScript, L"");
        args.Optional(dblClickScript, L"");
    } catch (const std::exception&) {
        ThrowUsage(kSyntax);
    }
}

int KVScriptCommandAddNewsTag::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context || !context->GetGameScene()) return kFailed;
    ResolveScriptText(tooltip);
    ResolveScriptText(clickScript);
    ResolveScriptText(dblClickScript);
    const RV3Language& texts = GetLanguage(kLanguageKV);
    // No page is the index -1, whose pairs a table may give too.
    const uint32_t pageIndex = page.empty() ? static_cast<uint32_t>(-1) : GameTextIndex(page);
    if (!title.empty())
        GameTextIndex(title);
    else
        texts.GetPairIndex(pageIndex, kTitlePart);
    if (!headline.empty())
        GameTextIndex(headline);
    else
        texts.GetPairIndex(pageIndex, kHeadlinePart);
    if (!command.empty()) GameTextIndex(command);
    return kDone;
}

int KVScriptCommandErrorCaption::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return kFailed;
    KVEntityGameScene* scene = GameSceneOf(*context);
    if (!scene) return kFailed;
    RV3XMLTree markup;
    ParseCaptionMarkup(text, origin == RV3CommandOrigin::SavedGame, markup);
    scene->GetCaptionManager().AddCaption(markup);
    return kDone;
}

int KVScriptCommandTutorialCaption::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return kFailed;
    KVEntityGameScene* scene = GameSceneOf(*context);
    if (!scene) return kFailed;
    if (key.empty()) {
        scene->GetCaptionManager().ClearCaption();
        return kDone;
    }
    scene->GetCaptionManager().SetCaption(static_cast<int32_t>(GameTextIndex(key)), showPrefix);
    return kDone;
}

int KVScriptCommandNewsCaption::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return kFailed;
    KVEntityGameScene* scene = GameSceneOf(*context);
    if (!scene) return kFailed;
    const bool fromTable = text.starts_with(L"string:");
    RV3XMLTree markup;
    ParseCaptionMarkup(ResolveScriptText(text), origin == RV3CommandOrigin::SavedGame && !fromTable, markup);
    scene->GetCaptionManager().QueueCaption(markup, duration);
    return kDone;
}

// --- The interface hidden for screenshots ---

int KVScriptCommandHideGui::Execute(float, float, RV3Script* script) {
    KVScriptHost* host = KVScriptHost::Of(script);
    auto*         app = dynamic_cast<RV3App*>(host);
    if (!app) return kFailed;
    app->SetHideInterface(hide ? 1 : 0);
    script->Log() << GetLanguageText(hide ? "Strings::ScriptScreenshotOn" : "Strings::ScriptScreenshotOff") << L"\n";
    return kDone;
}
