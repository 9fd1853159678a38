#pragma once
// Where the world's news goes: the world-events sink of the interface, the
// quest system, the moments of play it waits on, the tutorial's tips and the
// message log.

#include <cstdint>
#include <memory>

class KVPlayEventWatcher;
class KVQuestManager;
class KVTagBase;
class KVWorldEvents;
class RV3XMLTree;

class KVWorldMessages {
public:
    // Where the world's news for the player goes; null while nothing listens.
    virtual KVWorldEvents* GetWorldEvents() const = 0;
    // The quest system; null while the session has none.
    virtual KVQuestManager* GetQuestManager() const = 0;
    // Who hears the moments of play the actors raise; null while nobody waits on them.
    virtual KVPlayEventWatcher* GetPlayEventWatcher() const = 0;
    // A tutorial topic's tip (shown once per game, and not while the session
    // has no game scene), and a line for the message log with its category
    // and flags, which it takes over (nothing without a game scene).
    virtual void ShowTip(int32_t topic) = 0;
    virtual void AddLogMessage(std::unique_ptr<RV3XMLTree> markup, int32_t category, int32_t flags) = 0;
    // Closes a tag an object or a faction holds (a command's progress, a truce's news); the
    // scene that lists it deletes it on its next update. The tags are the presentation's, so
    // the world asks here instead of touching the tag.
    virtual void DismissTag(KVTagBase& tag) = 0;

protected:
    ~KVWorldMessages() = default;
};
