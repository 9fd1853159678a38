#pragma once
// The quest log: the started objectives with their tasks in "QuestList", the
// chosen one's description in "QuestDesc". The list is made of the entries
// the objectives build, in the quest manager's order with the complete ones
// last, and a highlight (the window's first sprite) lies behind the selected
// line; clicks on its anchors select, expand and track. The description is
// a template of the game's texts (1699 for an objective, 1700-1702 for a
// task by its state) whose "id" elements are filled. The selection and the
// list's scroll survive closing the window (KVQuestManager::QuestLog).

#include <memory>
#include <string>

#include "game/dialogs/KVDialogBase.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/gui/RV3EntityGUISceneType.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"

class KVGame;
class KVQuestManager;
class KVQuestObjective;
class KVQuestTask;
class RV3XMLTree;

class KVQuestWindow : public KVDialogBase {
public:
    // Keeps the type, which must outlive the window.
    explicit KVQuestWindow(RV3EntityBaseType* type);
    ~KVQuestWindow() override;

    // The dialog's Init, the list's anchor callback, the title, then the
    // kept selection shown and one think.
    bool Init() override;
    // The scene's think, the highlight, the list's scroll kept, then both
    // pages' em sizes: their types' times the interface font scale.
    void Think(float frameMs) override;

    // Selects an objective (null task) or one of its tasks and expands the
    // objective; a null objective keeps the current selection and only
    // refreshes the window. Then scrolls the list so that the selected line
    // shows (to the top with no selection).
    virtual void SelectQuest(KVQuestObjective* objective, KVQuestTask* task);
    // The list's links: "obj" selects the objective, with "expand" flipping
    // it open or shut; "task" selects its task, with "tracker" toggling
    // whether it is tracked (sound 1). A link whose objective or task is
    // not found changes nothing.
    void OnAnchorClicked(const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor);

    // The list of the started objectives with a position, incomplete ones first.
    void BuildQuestList();
    // The description of the selection; "ObjectivesDisabled" when the game has no objectives.
    void BuildQuestPage();
    // Lays the highlight over the selected line, or hides it when none shows.
    void UpdateSelectionHighlight();

private:
    KVQuestManager* Quests() const;
    RV3EntityGUIPageLayout* Page(const char* name) const;
    // The anchor id of the selected line: the task's name, else the objective's; empty without one.
    std::wstring SelectedAnchor() const;
    void FillPage(RV3XMLTree& page, KVQuestObjective& objective, KVQuestTask* task) const;

};

// The quest log's type (class "KVQuestWindow"): a scene type making quest logs.
class KVQuestWindowType : public RV3EntityGUISceneType {
public:
    KVQuestWindowType(RV3EntityHost* app, RV3ConfigNode* definition) : RV3EntityGUISceneType(app, definition) {}

    std::unique_ptr<RV3EntityBase> CreateInstance() override;
};

using KVQuestWindowPrototype = RV3EntityTypePrototypeOf<KVQuestWindowType>;
