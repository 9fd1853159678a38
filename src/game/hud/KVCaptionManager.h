#pragma once
// The caption line of the in-game interface: one short text at a time on the
// scene's "Caption" page, chosen each frame among three kinds:
// - the error caption: one slot, replaced by each refused order or error
//   text, shown pulsing for 2 seconds;
// - queued captions: texts with a display time, shown one after another;
// - the tutorial caption: one string-table entry, shown until replaced.
// In the game phase 6 a fixed text replaces them all. Times are the game's
// real clock, which runs on while the game is paused. Every setter numbers
// its caption anew; the page is filled again only when the number it shows
// changes.

#include <cstdint>
#include <list>

#include "rv3/xml/RV3XMLTree.h"

class KVEntityGameScene;
class RV3EntityGUIPageLayout;

class KVCaptionManager {
public:
    // The text 1623 ("CorvaneLost") shows in the game phase 6; its number on the page.
    static constexpr uint32_t kPhaseSixText = 1623;
    static constexpr int32_t  kPhaseSix = 6;
    // How long an error caption stays, in real seconds.
    static constexpr double kErrorSeconds = 2.0;

    // One caption: its number, its markup (no children: no caption), when it
    // went on the page and how long a queued one stays there.
    struct Caption {
        Caption() = default;
        // A caption shown for displayTime seconds, its text filled as SetCaptionText does.
        Caption(uint32_t number, const RV3XMLTree& text, const KVCaptionManager* manager, double displayTime);
        // Takes the number and a copy of the text whose key placeholders the
        // application's input manager fills (the manager is only the way to it).
        void SetCaptionText(uint32_t number, const RV3XMLTree& text, const KVCaptionManager* manager);
        // Number 0, no text, never shown.
        void Clear();
        bool HasText() const { return !text.IsEmpty(); }

        uint32_t   number = 0;
        RV3XMLTree text;
        double     shownAt = 0.0;
        double     displayTime = 0.0;
    };

    KVCaptionManager() = default;
    explicit KVCaptionManager(KVEntityGameScene* scene) : scene(scene) {}
    virtual ~KVCaptionManager();
    KVCaptionManager(const KVCaptionManager&) = delete;
    KVCaptionManager& operator=(const KVCaptionManager&) = delete;

    // Finds the "Caption" page among the scene's own children; once, from the
    // scene's Init. Raises RV3Exception (source "KVCaptionManager") without one.
    virtual void Init();
    // Once a frame: puts the caption whose turn it is on the page.
    virtual void Update();
    // The tutorial caption becomes the string-table entry index, followed by
    // the entry "TutorialCancel" with trailer. The same index and trailer as
    // the last call change nothing, even when other captions showed between.
    virtual void SetCaption(int32_t index, bool trailer);
    // No tutorial caption, and no last call remembered: the next SetCaption
    // shows its entry even when it repeats the one shown before.
    virtual void ClearCaption();
    // Queues a copy of the text to be shown for that many seconds once the
    // captions before it are done; the caller keeps its tree.
    virtual void QueueCaption(const RV3XMLTree& text, float displayTime);
    // Makes a copy of the text the error caption, numbered by the next value
    // of the caption counter; the caller keeps its tree.
    virtual void AddCaption(const RV3XMLTree& text);

    KVEntityGameScene*      scene = nullptr;  // not owned
    RV3EntityGUIPageLayout* page = nullptr;   // the scene's child; null until Init
    // The last number given out; each new caption takes the next.
    uint32_t captionCounter = 0;
    // The number of the caption on the page: 0 for none, kPhaseSixText for the phase-6 text.
    uint32_t shownNumber = 0;
    int32_t  lastIndex = 0;
    bool     lastTrailer = false;
    Caption  tutorial;
    Caption  error;
    std::list<Caption> queue;  // oldest first

private:
    // Puts the caption on the page at that time.
    void Show(Caption& caption, double now);
    // Hands the markup to the page and lets it lay out once.
    void Fill(const RV3XMLTree& markup);
};
