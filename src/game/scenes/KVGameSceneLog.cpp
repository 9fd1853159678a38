// The message log: the queue of posted lines and the pace at which they
// enter the "MessageLog" page, the background's fade and the saved log.

#include <algorithm>

#include "game/app/settings/KVSettings.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "game/session/KVSessionSound.h"
#include "platform/DebugOutput.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/input/RV3CursorManager.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/xml/RV3XMLCData.h"

namespace {

// A line waits at least this long after the one before it.
constexpr float kLogPace = 0.75f;
constexpr float kLogTimerCap = 2.0f;
// The body is cut to this many paragraphs before one is added.
constexpr size_t kLogParagraphs = 25;
constexpr int kLogBlankLines = 10;
constexpr int32_t kNoSound = 17;

std::unique_ptr<RV3XMLTree> NewParagraph(RV3XMLElement* content) {
    auto paragraph = std::make_unique<RV3XMLTree>(L"p");
    paragraph->SetAttribute(L"align", new RV3XMLCData(L"left"));
    paragraph->SetAttribute(L"margin-bottom", new RV3XMLCData(L"0.1"));
    paragraph->AddChild(content);
    return paragraph;
}

// The page's body, made with its ten blank lines when the page is fresh, so
// that the first line stands at the bottom.
RV3XMLTree& LogBody(RV3XMLTree& root) {
    if (root.GetChildren().empty()) {
        auto body = std::make_unique<RV3XMLTree>(L"");
        for (int i = 0; i < kLogBlankLines; ++i) body->AddChild(NewParagraph(new RV3XMLCData(L" ")).release());
        RV3XMLTree& made = *body;
        root.AddChild(body.release());
        return made;
    }
    if (RV3XMLTree* body = root.FindChild(L"", false)) return *body;
    auto body = std::make_unique<RV3XMLTree>(L"");
    RV3XMLTree& made = *body;
    root.AddChild(body.release());
    return made;
}

void TrimBody(RV3XMLTree& body) {
    while (body.GetChildren().size() > kLogParagraphs) {
        RV3XMLElement* first = body.GetChildren().front();
        body.EraseChild(body.GetChildren().begin());
        delete first;
    }
}

// The "continue" element of the body's last paragraph, or null.
RV3XMLTree* ContinueTarget(RV3XMLTree& body) {
    if (body.GetChildren().empty()) return nullptr;
    RV3XMLTree* last = body.GetChildren().back()->AsTree();
    return last ? last->FindChildById(L"continue", true) : nullptr;
}

}  // namespace

void KVEntityGameScene::AddLogMessage(MessageLogItem item) {
    const KVGame* game = GetSession();
    const KVSettings* settings = game ? game->GetSettings() : nullptr;
    if (item.markup && settings && !settings->VerboseMessages)
        if (RV3XMLTree* verbose = item.markup->FindChildById(L"verbose", true))
            verbose->SetAttribute(L"visible", new RV3XMLCData(L"false"));
    m_logQueue.push_back(std::move(item));
    lastCommandError = 0;
}

void KVEntityGameScene::UpdateLogMessages() {
    const KVGame* game = GetSession();
    if (!game || game->GetGameTime().IsPauseLocked()) return;
    logTimer = std::min(logTimer + game->GetGameTime().GetRealFrameTime() / 1000.0f, kLogTimerCap);
    if (m_logQueue.empty() || !(logTimer > kLogPace)) return;
    RV3ProfileScope section("KVEntityGameScene::UpdateLogMessages", __LINE__);
    // Without its page the line waits; the data set's scene has one.
    auto* page = dynamic_cast<RV3EntityGUIPageLayout*>(FindChild("MessageLog", kRV3ClassGPLO, true));
    if (!page) return;
    RV3XMLTree& body = LogBody(page->GetPageTexture().GetXML());
    TrimBody(body);

    MessageLogItem& item = m_logQueue.front();
    RV3XMLElement* markup = item.markup ? static_cast<RV3XMLElement*>(item.markup.release()) : new RV3XMLCData(L"");
    RV3XMLTree* target = item.continued ? ContinueTarget(body) : nullptr;
    if (target) {
        target->AddChild(markup);
    } else {
        // Producers interleave: a list's later item may find another line
        // last. It stands as a line of its own rather than ending the frame.
        if (item.continued) plat::DebugOutput("A continued log line found no list to join; it starts a line.\n");
        body.AddChild(NewParagraph(markup).release());
    }
    if (item.sound != kNoSound)
        if (KVSessionSound* sounds = game->GetSoundDesigner()) sounds->PlayGUISound(item.sound);
    m_logQueue.pop_front();

    page->InvalidateLayout();
    page->ScrollToBottom();
    page->Think(0.0f);
    logTimer = 0.0f;
}

void KVEntityGameScene::UpdateLogBackground() {
    RV3EntityGUIWindow* background = FindChild("MessageLogBackground", kRV3ClassUNKN, true);
    const KVGame* game = GetSession();
    if (!background || !game) return;
    const float seconds = game->GetGameTime().GetRealFrameTime() / 1000.0f;
    RV3Vector local;
    background->ScreenToLocal(local, GetApp() ? GetApp()->GetCursorManager().GetClipPosition() : RV3Vector());
    const float alpha = background->ContainsPoint(local) ? std::min(background->GetAlpha() + 2.0f * seconds, 1.0f)
                                                         : std::max(background->GetAlpha() - seconds, 0.0f);
    background->SetAlpha(alpha);
    background->SetVisible(alpha > 0.0f);
    // Showing a transparent window makes it opaque: the fade's alpha holds.
    background->SetAlpha(alpha);
}

void KVEntityGameScene::RestoreSavedLog() {
    const KVGame* game = GetSession();
    if (!game || !game->GetMessageLog()) return;
    // Without the page the game keeps the log, so that saving writes it again.
    auto* page = dynamic_cast<RV3EntityGUIPageLayout*>(FindChild("MessageLog", kRV3ClassGPLO, true));
    if (!page) return;
    page->TakeXML(*game->GetMessageLog(), false);
    page->ScrollToBottom();
    Controls()->SetMessageLog(nullptr);
}
