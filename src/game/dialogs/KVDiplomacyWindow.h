#pragma once
// The diplomacy window: every known faction with the player's relation to
// it, as one line of status icon, hostility and intimidation bars, the
// faction's name (a link to its article) and an expand button; an expanded
// faction adds the two levels as numbers, the status in words, the running
// cost and the truce, alliance and war buttons. The relations and the rules
// for changing them are the faction table's: the window reads them, asks
// whether a change is allowed and requests it. Which factions are expanded
// is the factions' own flag, so it survives reopening the window.
//
// The window's type provides the page layout "Factions"; without it the
// window shows nothing and gives no tooltip.

#include <memory>
#include <vector>

#include "game/dialogs/KVDialogBase.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/gui/RV3EntityGUISceneType.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"

class KVEntityFaction;
class KVGame;
class RV3XMLTree;

class KVEntityDiplomacyWindow : public KVDialogBase {
public:
    // Keeps the type, which must outlive the window.
    explicit KVEntityDiplomacyWindow(RV3EntityBaseType* type);
    ~KVEntityDiplomacyWindow() override;

    // The dialog's Init, the title, the link handler of "Factions", the
    // game's factions sorted by name (fixed from now on), then the page.
    bool Init() override;
    // The scene's think, then the page's em size: its type's times the
    // interface font scale, every frame.
    void Think(float frameMs) override;

    // Rebuilds the page from the factions' current relations, keeping the
    // page's vertical scroll.
    virtual void BuildPage();
    // A link of the page: "href" opens the article; "action" (expand, truce,
    // alliance, hostile) acts on the faction of the anchor's "faction" and
    // rebuilds the page, a refused action too. A missing or unknown faction
    // raises.
    void OnAnchorClicked(const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor);
    // The tooltip of the link under the mouse: an article's title and first
    // paragraph, or an action's explanation, cost and refusal.
    bool GetTooltip(KVEntityGameScene* scene, KVTooltipText& tooltip) override;

    // The factions in list order, as Init sorted them (not owned).
    const std::vector<const KVEntityFaction*>& GetFactions() const { return m_factions; }

private:
    RV3EntityGUIPageLayout* FactionsPage() const;
    // The faction an action anchor names; raises for a missing or invalid one.
    const KVEntityFaction& ActionFaction(const RV3XMLTree& anchor) const;
    bool IsListed(const KVEntityFaction& faction) const;
    void AppendFaction(RV3XMLTree& root, const KVEntityFaction& faction);
    bool ArticleTooltip(const RV3XMLTree& anchor, KVTooltipText& tooltip) const;
    bool ActionTooltip(const RV3XMLTree& anchor, KVTooltipText& tooltip);

    std::vector<const KVEntityFaction*> m_factions;
};

// The diplomacy window's type (class "diplomacywindow").
class KVEntityDiplomacyWindowType : public RV3EntityGUISceneType {
public:
    KVEntityDiplomacyWindowType(RV3EntityHost* app, RV3ConfigNode* definition)
        : RV3EntityGUISceneType(app, definition) {}

    std::unique_ptr<RV3EntityBase> CreateInstance() override;
};

using KVEntityDiplomacyWindowPrototype = RV3EntityTypePrototypeOf<KVEntityDiplomacyWindowType>;
