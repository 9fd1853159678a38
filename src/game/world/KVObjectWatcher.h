#pragma once
// What a commandable object tells the quest steps that watch it: that what
// they count may have changed, for a container, which brigade entered, and
// for a besieged habitation, the damage its garrison took.
// The quests implement it; the world only calls it, so it names no quest.

class KVCmdObject;

class KVObjectWatcher {
public:
    virtual ~KVObjectWatcher() = default;

    // Something the watcher looks at changed: it looks again.
    virtual void Evaluate() = 0;
    // A watched container received a brigade; a watcher of another kind ignores it.
    virtual void OnBrigadeEntered(KVCmdObject& brigade) {}
    // A watched habitation's garrison lost that much to a siege; a watcher of another kind ignores it.
    virtual void OnSiegeDamage(float damage) {}
};
