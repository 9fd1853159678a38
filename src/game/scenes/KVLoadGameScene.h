#pragma once
// The title menu's load page: lists the saved games newest first, shows the
// thumbnail and details of the one clicked, and hands its load to the menu
// ("activate") or deletes it ("delete").

#include <memory>

#include "game/scenes/KVSavedGamePage.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/gui/RV3EntityGUISceneType.h"

class KVLoadGameScene : public KVSavedGamePage {
public:
    explicit KVLoadGameScene(RV3EntityBaseType* type) : KVSavedGamePage(type) {}
    ~KVLoadGameScene() override;

    // The shared page set-up, then "Files" reports its clicks; false when the dialog refuses.
    bool Init() override;
    // A requested load goes to the menu, then the page closes once faded out.
    void Think(float frameMs) override;

    // The anchor callback of "Files": a saved game was clicked.
    void OnFileLink(const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor);
    // "activate" asks for the load (at the next think, once), "delete" asks first.
    void OnActionLink(const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor) override;

    bool IsLoadRequested() const { return loadRequested; }

protected:
    void FillList(RV3XMLTree& root) override;

private:
    bool loadRequested = false;
};

class KVLoadGameSceneType : public RV3EntityGUISceneType {
public:
    KVLoadGameSceneType(RV3EntityHost* app, RV3ConfigNode* definition) : RV3EntityGUISceneType(app, definition) {}
    std::unique_ptr<RV3EntityBase> CreateInstance() override;
};

using KVLoadGameScenePrototype = RV3EntityTypePrototypeOf<KVLoadGameSceneType>;
