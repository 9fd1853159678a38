#pragma once
// Every window the game opens over the running map (asset list, diplomacy,
// level-up, message, encyclopedia, quest log) is a dialog that the game
// scene can ask for the tooltip of what lies under the mouse.
//
// The base keeps the game of its type's program, found once behind its type's
// application: its const view (Session()) for what a dialog shows, its roles
// (World()) for what a dialog changes, and the engine's side of it for the
// game scene (GameScene()). It scales a page's em size by the interface font
// scale (ApplyFontScale). The markup pieces the dialogs build their pages
// from are in KVDialogMarkup.h.

#include "rv3/gui/RV3GUIDialog.h"

class KVEntityGameScene;
class KVGame;
class KVWorldContext;
class RV3EntityGUIPageLayout;
class RV3EntityGUIScene;
class RV3Game;
struct KVTooltipText;

class KVDialogBase : public RV3GUIDialog {
public:
    // Keeps the type, which must outlive the dialog, and the game of its program.
    explicit KVDialogBase(RV3EntityBaseType* type);
    ~KVDialogBase() override;

    // Fills the tooltip for what lies under the mouse in the dialog and
    // answers true; false leaves the tooltip alone for the next dialog and
    // the scene's own sources.
    virtual bool GetTooltip(KVEntityGameScene* scene, KVTooltipText& tooltip);

    // The game of the type's program read through its const view; null for a type of no program
    // or one without a game. Not owned.
    const KVGame* Session() const { return m_session; }
    // The roles of that game, through which a dialog changes it; null with no game.
    KVWorldContext* World() const { return m_world; }
    // The game's in-game scene; null with no game or before the scene exists.
    RV3EntityGUIScene* GameScene() const;
    // The interface font scale of the game's settings; 1 without them.
    float FontScale() const;
    // The em size the page's type gives it; 0 when the type has none.
    static float PageEmSize(RV3EntityGUIPageLayout& page);
    // Sets the page's em size to its type's times the font scale; nothing without a page.
    void ApplyFontScale(RV3EntityGUIPageLayout* page) const;

private:
    const KVGame*   m_session = nullptr;
    KVWorldContext* m_world = nullptr;
    RV3Game*        m_engine = nullptr;
};
