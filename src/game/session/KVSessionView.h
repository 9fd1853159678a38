#pragma once
// What the session asks of the player's in-game interface, declared here so
// that the session never names a scene: the news it posts (the message log
// and the caption line), the boundary it redraws, the region name it makes
// the interface look up again, the selection's input mode and the dialogs
// that links in rich text open. The game scene implements it; the session
// finds it behind its game scene (Of), and a game without one, or with a
// scene of another kind, posts nothing.

#include <cstdint>
#include <memory>
#include <string>

#include "rv3/xml/RV3XMLTree.h"

class KVQuestObjective;
class KVQuestTask;
class KVTagBase;
class RV3EntityGUIScene;

class KVSessionView {
public:
    // One line for the message log.
    struct MessageLogItem {
        std::unique_ptr<RV3XMLTree> markup;
        int32_t sound = 17;        // interface sound played as the line shows; 17 plays none
        bool    continued = false; // goes into the "continue" element of the last line
    };

    // The view of the game scene; null without one.
    static KVSessionView* Of(RV3EntityGUIScene* scene);

    // Queues a line for the message log, which takes its markup over.
    virtual void AddLogMessage(MessageLogItem item) = 0;
    // Queues a copy of the text on the caption line for that many seconds
    // once the captions before it are done; the caller keeps its tree.
    virtual void QueueCaption(const RV3XMLTree& text, float displayTime) = 0;
    // Lists a news message the caller made (a tutorial tip's); a message the
    // interface may not show is dropped.
    virtual void AddNews(std::unique_ptr<KVTagBase> news) = 0;
    // Draws the game's playing-area boundary again after it changed.
    virtual void UpdateBoundary() = 0;
    // Makes the interface look up the region whose name it shows again.
    virtual void ForgetShownRegion() = 0;
    // Puts the interface's input in the mode a new selection starts.
    virtual void EnterSelectMode() = 0;
    // Opens the quest log when open is set and it is closed; while it is
    // open, selects the objective and task there (null task: the objective).
    // Nothing while the interface has no dialogs.
    virtual void ShowQuest(KVQuestObjective* objective, KVQuestTask* task, bool open) = 0;
    // Opens the encyclopedia at the article of the game text with that key.
    // Nothing while the interface has no dialogs.
    virtual void ShowArticleByName(const std::string& key) = 0;
    // The menu key when no cutscene runs: closes what the interface has
    // open, or else opens its menu.
    virtual void CancelOrOpenMenu() = 0;
    // Forgets what the interface keeps of the world, which is being cleared:
    // the objects its alerts name and the drawables it holds for the frame,
    // whose meshes go with the objects.
    virtual void ForgetWorld() = 0;

protected:
    KVSessionView() = default;
    KVSessionView(const KVSessionView&) = delete;
    KVSessionView& operator=(const KVSessionView&) = delete;
    virtual ~KVSessionView() = default;
};
