#pragma once
// Every window the game opens over the running map (asset list, diplomacy,
// level-up, message, encyclopedia, quest log) is a dialog that the game
// scene can ask for the tooltip of what lies under the mouse.

#include "rv3/gui/RV3GUIDialog.h"

class KVEntityGameScene;
struct KVTooltipText;

class KVDialogBase : public RV3GUIDialog {
public:
    // Keeps the type, which must outlive the dialog.
    explicit KVDialogBase(RV3EntityBaseType* type) : RV3GUIDialog(type) {}
    ~KVDialogBase() override;

    // Fills the tooltip for what lies under the mouse in the dialog and
    // answers true; false leaves the tooltip alone for the next dialog and
    // the scene's own sources.
    virtual bool GetTooltip(KVEntityGameScene* scene, KVTooltipText& tooltip);
};
