#pragma once
// The base of the tags laid over the world and the screen edge: object
// tags, floating texts and the news of the message log. Declared here is
// what the game's other work sets on a tag it no longer needs; building,
// placing and drawing the pieces come with the tags.

#include <cstdint>

class KVTagBase {
public:
    KVTagBase() = default;
    KVTagBase(const KVTagBase&) = delete;
    KVTagBase& operator=(const KVTagBase&) = delete;
    virtual ~KVTagBase() = default;

    // Marks the tag closed: the scene deletes it on its next update.
    void Dismiss() { m_dismissed = 1; }
    bool IsDismissed() const { return m_dismissed != 0; }

private:
    uint8_t m_dismissed = 0;
};
