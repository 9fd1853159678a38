#pragma once
// The title menu's save page: saves the game in progress over a saved game
// picked from the list ("activate", no question) or under a new name typed
// into an input box, then closes the whole menu. A new name is a letter or
// digit followed by letters, digits, underscores, blanks and hyphens.

#include <memory>

#include "game/scenes/KVSavedGamePage.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/gui/RV3EntityGUISceneType.h"

class RV3EntityGUIInputBox;

class KVSaveGameScene : public KVSavedGamePage {
public:
    // The name box's flags: OK and Cancel, blocking.
    static constexpr uint16_t kNameBoxFlags = 67;
    // What a typed name must match as a whole.
    static const wchar_t* const kNamePattern;

    explicit KVSaveGameScene(RV3EntityBaseType* type) : KVSavedGamePage(type) {}
    ~KVSaveGameScene() override;

    // The shared page set-up with the new-game link on top; false when the dialog refuses.
    bool Init() override;

    // The anchor callback of "Files": the new-game link opens the name box, a saved game is selected.
    void OnFileLink(const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor);
    // "activate" saves over the selected game at once, "delete" asks first.
    void OnActionLink(const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor) override;
    // The name box's OK: refuses an empty name, asks before saving over one that exists.
    void OnNameEntered(RV3EntityGUIInputBox& box);
    // The Yes of the overwrite question.
    void OnOverwriteConfirmed(RV3EntityGUIInputBox& box);
    // Saves under the selected name and lets the menu fade away; an error shows in a box over the page.
    void SaveSelected();

protected:
    void FillList(RV3XMLTree& root) override;

private:
    void OpenNameBox();
    // Saves and closes the menu; errors reach the caller.
    void SaveAndClose(const std::wstring& name);
};

class KVSaveGameSceneType : public RV3EntityGUISceneType {
public:
    KVSaveGameSceneType(RV3EntityHost* app, RV3ConfigNode* definition) : RV3EntityGUISceneType(app, definition) {}
    std::unique_ptr<RV3EntityBase> CreateInstance() override;
};

using KVSaveGameScenePrototype = RV3EntityTypePrototypeOf<KVSaveGameSceneType>;
