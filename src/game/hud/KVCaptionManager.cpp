/*
 * Keeps one page filled with the caption that ranks highest: the phase-6 text, then the error,
 * then the front of the queue, then the tutorial entry. The setters just store markup under a
 * fresh number; Update compares that number with the one on the page and refills it on a
 * difference. A caption's time starts when it goes on the page, not when it is set. Init has to
 * find the page first, as Update does nothing without it.
 */
#include "game/hud/KVCaptionManager.h"

#include <cmath>
#include <string>

#include "game/hud/KVHudPulse.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/input/RV3InputManager.h"
#include "rv3/xml/RV3XMLElement.h"

namespace {

// The entry the tutorial caption ends with when asked for a trailer.
constexpr const char* kTrailerName = "TutorialCancel";

// The entry's text of the game's table parsed as markup; a missing entry raises the table's error.
void ParseEntry(RV3XMLTree& into, uint32_t index) {
    RV3XMLElement::Parse(into, LanguageEntryText(GetLanguage(kLanguageKV).GetString(index)));
}

}  // namespace

// ---- Caption ------------------------------------------------------------------------------------

KVCaptionManager::Caption::Caption(uint32_t number, const RV3XMLTree& text, const KVCaptionManager* manager,
                                   double displayTime)
    : displayTime(displayTime) {
    SetCaptionText(number, text, manager);
}

void KVCaptionManager::Caption::SetCaptionText(uint32_t newNumber, const RV3XMLTree& newText,
                                               const KVCaptionManager* manager) {
    number = newNumber;
    text.Assign(newText);
    RV3App* app = manager && manager->scene ? manager->scene->GetApp() : nullptr;
    // Keys are filled in once, into the stored copy, so a binding changed later does not alter a
    // caption already set.
    if (app) app->GetInputManager().FillKeyPlaceholders(text);
}

void KVCaptionManager::Caption::Clear() {
    number = 0;
    text.Clear();
    shownAt = 0.0;
}

// ---- Manager ------------------------------------------------------------------------------------

KVCaptionManager::~KVCaptionManager() = default;

void KVCaptionManager::Init() {
    RV3EntityGUIWindow* found = scene ? scene->FindChild("Caption", kRV3ClassGPLO, false) : nullptr;
    page = dynamic_cast<RV3EntityGUIPageLayout*>(found);
    if (!page)
        RV3_THROW(RV3Exception,
                  std::string("Error initializing caption layout. Caption gui element not found in scene."),
                  "KVCaptionManager");
}

void KVCaptionManager::ClearCaption() {
    tutorial.Clear();
    // Index 0 stands for no remembered call; any other index differs from it and so passes the
    // first test in SetCaption.
    lastIndex = 0;
}

void KVCaptionManager::SetCaption(int32_t index, bool trailer) {
    if (index == lastIndex && trailer == lastTrailer) return;
    // Parsing goes into a local tree, so an entry that raises an error leaves the old caption, the
    // counter and the remembered call untouched.
    RV3XMLTree text;
    if (!trailer) {
        ParseEntry(text, static_cast<uint32_t>(index));
    } else {
        auto* entry = new RV3XMLTree();
        text.AddChild(entry);
        ParseEntry(*entry, static_cast<uint32_t>(index));
        auto* cancel = new RV3XMLTree();
        text.AddChild(cancel);
        ParseEntry(*cancel, GetLanguage(kLanguageKV).GetIndex(kTrailerName));
    }
    tutorial.SetCaptionText(++captionCounter, text, this);
    lastIndex = index;
    lastTrailer = trailer;
}

void KVCaptionManager::AddCaption(const RV3XMLTree& text) { error.SetCaptionText(++captionCounter, text, this); }

void KVCaptionManager::QueueCaption(const RV3XMLTree& text, float displayTime) {
    ++captionCounter;
    queue.emplace_back(captionCounter, text, this, static_cast<double>(displayTime));
}

void KVCaptionManager::Fill(const RV3XMLTree& markup) {
    page->SetXML(markup, true);
    page->Think(0.0f);
}

void KVCaptionManager::Show(Caption& caption, double now) {
    caption.shownAt = now;
    Fill(caption.text);
    shownNumber = caption.number;
}

void KVCaptionManager::Update() {
    const KVGame* game = scene ? scene->GetSession() : nullptr;
    if (!page || !game) return;
    const double now = game->GetRealClock();

    if (static_cast<int32_t>(game->GetGamePhase()) == kPhaseSix) {
        page->SetAlpha(1.0f);
        if (shownNumber != kPhaseSixText) {
            RV3XMLTree text;
            ParseEntry(text, kPhaseSixText);
            Fill(text);
            shownNumber = kPhaseSixText;
        }
        return;
    }
    if (error.HasText()) {
        page->SetAlpha(KVHudPulse(now - error.shownAt) + 0.5f);
        // Show has to run before the time test: a new error still carries the start time of an
        // earlier one, or 0, and would otherwise be cleared at once.
        if (shownNumber != error.number) Show(error, now);
        if (std::fabs(now - error.shownAt) > kErrorSeconds) error.Clear();
        return;
    }
    if (!queue.empty()) {
        page->SetAlpha(1.0f);
        Caption& front = queue.front();
        // An error puts another number on the page, so an interrupted caption is shown afresh with
        // its full time: one of 5 seconds, cut off after 3, gets 5 more.
        if (shownNumber != front.number) Show(front, now);
        // The next caption takes the page on the following Update; the reference to the front is
        // dead after this line.
        if (std::fabs(now - front.shownAt) > front.displayTime) queue.pop_front();
        return;
    }
    if (tutorial.HasText()) {
        page->SetAlpha(1.0f);
        if (shownNumber != tutorial.number) Show(tutorial, now);
        return;
    }
    // Runs once when the last caption ends, since the number is then 0.
    if (shownNumber != 0) {
        shownNumber = 0;
        page->SetAlpha(0.0f);
        RV3XMLTree empty;
        page->TakeXML(empty, true);
    }
}
