#pragma once
// The in-game dialogs of a game scene: the quest log, the encyclopedia and
// the other windows that open side by side under the scene's items. Declared
// here are the two services that links in rich text call and the level-up
// window a brigade's panel opens; the registry and the row of open dialogs
// come with the dialogs.

#include <string>

class KVBrigade;
class KVQuestObjective;
class KVQuestTask;

class KVDialogManager {
public:
    virtual ~KVDialogManager() = default;

    // Opens the quest log when open is set and it is closed; while it is
    // open, selects the objective and task there (null task: the objective).
    virtual void ShowQuest(KVQuestObjective* objective, KVQuestTask* task, bool open) = 0;
    // Opens the encyclopedia at the article of the game text with that key;
    // an unknown key is shown as an error caption, never raised.
    virtual void ShowArticleByName(const std::string& key) = 0;
    // Opens the level-up window (dialog 10) and shows the brigade's choices in it.
    virtual void ShowLevelUp(KVBrigade& brigade) = 0;
};
