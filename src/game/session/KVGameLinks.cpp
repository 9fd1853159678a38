// Rich-text links: what a click on an anchor of a page does.

#include <cmath>
#include <cstdio>
#include <string>
#include <typeinfo>

#include "game/quests/KVQuestManager.h"
#include "game/session/KVSessionView.h"
#include "game/session/KVGame.h"
#include "platform/DebugOutput.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/script/RV3ScriptManager.h"
#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// The script name of a "script" link without an "id".
const std::wstring kAnchorScriptName = L"anchorscript";

// The attribute's value, or null when the anchor has none.
const RV3XMLDataAny* Attribute(const RV3XMLTree& anchor, const wchar_t* name) { return anchor.FindAttribute(name); }

std::wstring WideText(const RV3XMLDataAny& value) { return std::wstring(value.GetString().Get()); }

// "x, z" as the scan pattern "%f, %f" reads it, and nothing after. Points
// that are not finite are refused too: they name no place on any map.
RV3Vector ReadGroundPoint(const std::string& text) {
    float x = 0.0f, z = 0.0f;
    int   end = -1;
    if (std::sscanf(text.c_str(), "%f, %f%n", &x, &z, &end) != 2 || end != static_cast<int>(text.size()) ||
        !std::isfinite(x) || !std::isfinite(z))
        throw rv3::BadLexicalCast();
    return RV3Vector(x, z);
}

}  // namespace


// A link comes from data, scripts or a saved game's message log; one that
// fails must not take the game down from inside a click.
void KVGame::OnAnchorClicked(const RV3EntityGUIPageLayout::AnchorCallbackStruct& click) {
    if (!click.anchor) return;
    std::wstring failure;
    try {
        FollowLink(*click.anchor);
        return;
    } catch (const RV3Exception& error) {
        failure = error.WideMessage();
    } catch (const rv3::BadLexicalCast& error) {
        failure = ToWide(error.what());
    }
    if (m_app)
        m_app->GetScriptManager().GetLog() << failure << std::endl;
    else
        plat::DebugOutput(ToUTF8(failure) + "\n");
}

void KVGame::FollowLink(const RV3XMLTree& anchor) {
    if (const RV3XMLDataAny* tag = Attribute(anchor, L"gototag")) FocusCameraOnName(ToUTF8(WideText(*tag)));
    if (Attribute(anchor, L"gotoid")) {
        uint32_t id = 0;
        MakeBoundSerializer(&id).ReadAttributeNotify(L"gotoid", anchor);
        FocusCameraOnId(id);
    }
    if (const RV3XMLDataAny* position = Attribute(anchor, L"gotopos"))
        FocusCameraOnPosition(ReadGroundPoint(ToUTF8(WideText(*position))), false);

    KVSessionView* dialogs = KVSessionView::Of(GetGameScene());
    if (const RV3XMLDataAny* quest = Attribute(anchor, L"questlog")) {
        KVQuestObjective* objective = nullptr;
        KVQuestTask* task = nullptr;
        const std::wstring name = WideText(*quest);
        if (!name.empty() && m_questManager) m_questManager->FindTask(name, objective, task);
        if (dialogs) dialogs->ShowQuest(objective, task, true);
    }

    if (m_app) {
        RV3ScriptManager& scripts = m_app->GetScriptManager();
        if (const RV3XMLDataAny* script = Attribute(anchor, L"script")) {
            const RV3XMLDataAny* id = Attribute(anchor, L"id");
            scripts.CreateScript(WideText(*script), id ? WideText(*id) : kAnchorScriptName);
        }
        if (const RV3XMLDataAny* file = Attribute(anchor, L"scriptfile")) scripts.LoadNamedScriptFile(WideText(*file));
    }

    if (const RV3XMLDataAny* article = Attribute(anchor, L"href"))
        if (dialogs) dialogs->ShowArticleByName(ToUTF8(WideText(*article)));
}
