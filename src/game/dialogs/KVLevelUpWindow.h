#pragma once
// The level-up window: the dialog in which the player spends a brigade's
// skill points. It shows the one selected brigade of the player's side (its
// portrait, name, experience within the level, unspent points and its four
// skills: initiative, logistics, heroics, engineering, each with what it
// gives now and at the next rank, the rank's cost and a link that buys it)
// and follows the selection; with none or several selected, or a brigade
// that earns no skills, it shows a short message instead. The page is the
// window's "Stats" page layout, rebuilt whole on every change.

#include <memory>

#include "game/dialogs/KVDialogBase.h"
#include "game/world/KVCmdObject.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/gui/RV3EntityGUISceneType.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"

class KVBrigade;
class KVGame;

class KVLevelUpWindow : public KVDialogBase {
public:
    // Keeps the type, which must outlive the window.
    explicit KVLevelUpWindow(RV3EntityBaseType* type);
    ~KVLevelUpWindow() override;

    // The dialog's Init, the title, the "Stats" page's link handler; takes
    // over the one selected brigade, then builds the page.
    bool Init() override;
    // Follows the selection (rebuilding the page when the brigade changes or
    // its experience grows by more than 1), then the page's em size, then
    // the scene's think.
    void Think(float frameMs) override;

    // Shows that brigade and makes it the only one selected.
    virtual void SetBrigade(KVBrigade& brigade);
    // Rebuilds the page from the brigade shown.
    void BuildPage();
    // A link of the page: "stat" buys a rank of the skill it names when the
    // points allow, "href" opens that article; either way the page is rebuilt.
    void OnAnchorClicked(const RV3EntityGUIPageLayout::AnchorCallbackStruct& click);

    // The brigade shown; null when none or once it is gone.
    KVBrigade* GetBrigade() const;

private:
    // The markup of the skills page for the brigade, its placeholders filled.
    std::wstring SkillsPage(const KVBrigade& brigade) const;

    KVCmdObject::Ref m_brigade;
    float            m_lastXP = 0.0f;
};

// The level-up window's type (class "KVLevelUpWindow"): a scene type making level-up windows.
class KVLevelUpWindowType : public RV3EntityGUISceneType {
public:
    KVLevelUpWindowType(RV3EntityHost* app, RV3ConfigNode* definition) : RV3EntityGUISceneType(app, definition) {}

    std::unique_ptr<RV3EntityBase> CreateInstance() override;
};

using KVLevelUpWindowPrototype = RV3EntityTypePrototypeOf<KVLevelUpWindowType>;
