#pragma once
// What the session hands the loading screen, declared here so that the
// session never names the scene: the load steps to run, in order, and the
// scene to make when they are done. The loading scene implements it; the
// game makes the scene by its entity type name and queues its steps
// through it (KVGame::QueueLoadItems).

#include <memory>
#include <string>

#include "game/session/LoadItem.h"

class KVLoadQueue {
public:
    // Appends a load step, which the queue owns from then on; steps run in
    // the order they were added.
    virtual void AddLoadItem(std::unique_ptr<LoadItem> item) = 0;
    // The scene to make when loading is done, by class and type name.
    virtual void SetNextScene(const std::string& className, const std::string& typeName) = 0;

protected:
    KVLoadQueue() = default;
    KVLoadQueue(const KVLoadQueue&) = delete;
    KVLoadQueue& operator=(const KVLoadQueue&) = delete;
    virtual ~KVLoadQueue() = default;
};
