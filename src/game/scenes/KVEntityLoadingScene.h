#pragma once
// The loading screen: runs the game's load steps while it is shown. Frames
// keep running while it is a child of the root window, even with the game's
// window in the background. The session queues its steps through
// KVLoadQueue.

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "game/session/KVLoadQueue.h"
#include "game/session/LoadItem.h"

#include "rv3/gui/RV3EntityGUIScene.h"

class KVEntityLoadingScene : public RV3EntityGUIScene, public KVLoadQueue {
public:
    // A loading scene of the type (not owned).
    explicit KVEntityLoadingScene(RV3EntityBaseType* type);
    ~KVEntityLoadingScene() override;

    void AddLoadItem(std::unique_ptr<LoadItem> item) override { m_items.push_back(std::move(item)); }
    const std::list<std::unique_ptr<LoadItem>>& GetLoadItems() const { return m_items; }
    void SetNextScene(const std::string& className, const std::string& typeName) override {
        m_nextSceneClass = className;
        m_nextSceneType = typeName;
    }
    const std::string& GetNextSceneClass() const { return m_nextSceneClass; }
    const std::string& GetNextSceneType() const { return m_nextSceneType; }

private:
    std::list<std::unique_ptr<LoadItem>> m_items;
    std::string                          m_nextSceneClass;
    std::string                          m_nextSceneType;
};
