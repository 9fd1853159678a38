#pragma once
// What a commandable object tells the quest steps that watch it: that what
// they count may have changed, and, for a container, which brigade entered.
// The quests implement it; the world only calls it, so it names no quest.

class KVCmdObject;

class KVObjectWatcher {
public:
    virtual ~KVObjectWatcher() = default;

    // Something the watcher looks at changed: it looks again.
    virtual void Evaluate() = 0;
    // A watched container received a brigade; a watcher of another kind ignores it.
    virtual void OnBrigadeEntered(KVCmdObject& brigade) {}
};
