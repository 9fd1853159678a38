#pragma once
// What the session needs of the program it runs in, declared here so that
// the session never names the program's class: the command line, the user's
// settings, the computer players' targets and the sound designer the frame
// thinks after drawing. The program's application implements it; the game
// finds it behind its application, and a game without one (a test's, a
// tool's) goes without.

#include <string>
#include <vector>

class KVAIPlanManager;
class KVLoadQueue;
class KVSettings;
class KVSessionSound;

class KVSessionHost {
public:
    // The command line as wide texts, the program first; the session reads the last.
    virtual const std::vector<std::wstring>& GetArguments() const = 0;
    virtual KVSettings& GetSettings() = 0;
    // Null before start-up made it.
    virtual KVAIPlanManager* GetAIPlanManager() const = 0;
    // Null while there is none.
    virtual KVSessionSound* GetSoundDesigner() const = 0;
    // Queues the sound design's load steps (the designer, its sound groups,
    // its music), which the session cannot name; a host without a sound
    // design queues none.
    virtual void QueueSoundLoadItems(KVLoadQueue&) {}

protected:
    KVSessionHost() = default;
    KVSessionHost(const KVSessionHost&) = delete;
    KVSessionHost& operator=(const KVSessionHost&) = delete;
    virtual ~KVSessionHost() = default;
};
