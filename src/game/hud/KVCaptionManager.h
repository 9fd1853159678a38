#pragma once
// The caption line of the in-game interface: one short text at a time,
// chosen each frame among an error caption, timed captions queued one after
// another and the tutorial caption. The game scene holds it; the caption
// page, its timing and the three kinds of caption come with the HUD (until
// then nothing is shown).

#include <cstdint>

class KVEntityGameScene;
class RV3XMLTree;

class KVCaptionManager {
public:
    KVCaptionManager() = default;
    explicit KVCaptionManager(KVEntityGameScene* scene) : scene(scene) {}
    virtual ~KVCaptionManager();
    KVCaptionManager(const KVCaptionManager&) = delete;
    KVCaptionManager& operator=(const KVCaptionManager&) = delete;

    // Finds the caption page; once, from the scene's Init.
    virtual void Init() {}
    // Once a frame.
    virtual void Update() {}
    // Queues a copy of the text to be shown for that many seconds once the
    // captions before it are done; the caller keeps its tree.
    virtual void QueueCaption(const RV3XMLTree& text, float displayTime) { (void)text, (void)displayTime; }
    // Makes a copy of the text the error caption, numbered by the next value
    // of the caption counter; the caller keeps its tree.
    virtual void AddCaption(const RV3XMLTree& text) { (void)text; }

    KVEntityGameScene* scene = nullptr;  // not owned
    uint32_t           captionCounter = 0;
};
