#pragma once
// The caption line of the in-game interface: one short text at a time,
// chosen each frame among an error caption, timed captions queued one after
// another and the tutorial caption. The game scene holds it; the caption
// page, its timing and the other two kinds of caption come with the HUD.

class RV3XMLTree;

class KVCaptionManager {
public:
    virtual ~KVCaptionManager();

    // Queues a copy of the text to be shown for that many seconds once the
    // captions before it are done; the caller keeps its tree.
    virtual void QueueCaption(const RV3XMLTree& text, float displayTime) = 0;
};
