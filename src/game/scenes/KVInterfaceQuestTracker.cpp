// The quest tracker's windows in the game scene: the page the quest manager
// fills and the background it fades with the cursor. Both are direct children
// of "Items"; a scene whose data lacks either shows no tracker.

#include <algorithm>
#include <cstdint>

#include "game/scenes/KVEntityGameScene.h"
#include "game/scenes/KVInterfaceEvents.h"
#include "game/session/KVGame.h"
#include "rv3/app/RV3App.h"
#include "rv3/app/RV3Game.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3EntityGUIWindow.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/input/RV3CursorManager.h"
#include "rv3/resources/RV3ScreenResource.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

struct TrackerWindows {
    KVEntityGameScene*      scene = nullptr;
    RV3EntityGUIPageLayout* page = nullptr;
    RV3EntityGUIWindow*     background = nullptr;
};

TrackerWindows FindTrackerWindows(RV3Game& game) {
    TrackerWindows found;
    found.scene = dynamic_cast<KVEntityGameScene*>(game.GetGameScene());
    RV3EntityGUIWindow* items = found.scene ? found.scene->FindChild("Items", kRV3ClassUNKN, false) : nullptr;
    if (!items) return found;
    found.page = dynamic_cast<RV3EntityGUIPageLayout*>(items->FindChild("QuestTracker", kRV3ClassGPLO, false));
    found.background = items->FindChild("QuestTrackerBackground", kRV3ClassGSPR, false);
    return found;
}

}  // namespace

bool KVInterfaceEvents::SetQuestTrackerMarkup(const RV3XMLTree& markup) {
    RV3EntityGUIPageLayout* page = FindTrackerWindows(m_engine).page;
    if (!page) return false;
    const int32_t scrolled = page->GetScrollY();
    page->SetXML(markup, false);
    // The visible height is the new layout's: scroll bars may have come or gone with the markup.
    page->UpdateLayout();
    page->SetScroll(0, std::min(page->GetPageTexture().height, scrolled));
    page->Think(0.0f);
    return true;
}

bool KVInterfaceEvents::GetQuestTrackerFrame(QuestTrackerFrame& frame) const {
    const TrackerWindows windows = FindTrackerWindows(m_engine);
    if (!windows.page || !windows.background) return false;
    RV3EntityGUIPageLayout& page = *windows.page;
    frame.position = page.GetPos();
    frame.size = page.GetSize();
    RV3App* app = windows.scene->GetApp();
    // The whole screen in the units the page is placed in.
    const RV3ScreenResource* screen = app ? app->GetPrimaryScreen() : nullptr;
    frame.screenHeight =
        screen ? page.GetScreenScale(static_cast<int32_t>(screen->GetWidth()), static_cast<int32_t>(screen->GetHeight())).y
               : 0.0f;
    const RV3Vector clip = app ? app->GetCursorManager().GetClipPosition() : RV3Vector(-2.0f, -2.0f);
    page.ScreenToLocal(frame.cursor, clip);
    frame.backgroundOpacity = windows.background->GetAlpha();
    return true;
}

void KVInterfaceEvents::HideQuestTracker() {
    const TrackerWindows windows = FindTrackerWindows(m_engine);
    if (windows.page) windows.page->SetVisible(false);
    if (windows.background) windows.background->SetVisible(false);
}

void KVInterfaceEvents::ShowQuestTracker(const RV3Vector& backgroundPosition, const RV3Vector& backgroundSize,
                                         float backgroundOpacity) {
    const TrackerWindows windows = FindTrackerWindows(m_engine);
    if (windows.background) {
        windows.background->SetRect(backgroundPosition.x, backgroundPosition.y, backgroundSize.x, backgroundSize.y);
        // Showing a window of opacity 0 would make it opaque: the opacity is set once shown.
        windows.background->SetVisible(backgroundOpacity > 0.0f);
        windows.background->SetAlpha(backgroundOpacity);
    }
    if (windows.page) windows.page->SetVisible(true);
}
