#pragma once
// The news that the player's truce with another faction has been broken:
// it shows the seconds left to put it right, lists the offenders in its
// tooltip and ends once none is left; its hide key opens the diplomacy
// dialog.

#include "game/present/KVNewsTag.h"

class KVTruceViolationNewsTag : public KVNewsTag {
public:
    KVTruceViolationNewsTag(int32_t otherFaction, RV3EntityGUIWindow* parentWindow);

    // The text's time each frame; ends once the relation has no offenders.
    void Update(float frameMs) override;
    KVTagTooltip& GetTooltip() override;
    void OnHide() override;

    // Whole seconds left of the 15 days that follow a day, never below 0.
    static int32_t SecondsLeft(float gameDay, float sinceDay);

private:
    int32_t m_otherFaction;
};
