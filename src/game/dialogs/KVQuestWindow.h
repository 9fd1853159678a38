#pragma once
// The quest log: the started objectives with their tasks on the left, the
// chosen one's description on the right. Declared here is what the dialog
// manager calls; the window's page comes with the quest log itself.

#include "game/dialogs/KVDialogBase.h"

class KVQuestObjective;
class KVQuestTask;

class KVQuestWindow : public KVDialogBase {
public:
    explicit KVQuestWindow(RV3EntityBaseType* type) : KVDialogBase(type) {}

    // Selects an objective (null task) or one of its tasks; a null objective
    // keeps the current selection and only refreshes the window.
    virtual void SelectQuest(KVQuestObjective* objective, KVQuestTask* task) = 0;
};
