#pragma once
// The news that a truce with another faction has a new cost: its primary
// key accepts the cost when the player's income bears it; its hide key
// opens the diplomacy dialog.

#include "game/present/KVNewsTag.h"

class KVTruceCostNewsTag : public KVNewsTag {
public:
    KVTruceCostNewsTag(int32_t otherFaction, RV3EntityGUIWindow* parentWindow);

    // The text's time each frame.
    void Update(float frameMs) override;
    KVTagTooltip& GetTooltip() override;
    void OnPrimary() override;
    void OnHide() override;

    // The player's net income reaches the change from the cost in effect to the new one.
    bool CanBearCost() const;

private:
    int32_t m_otherFaction;
};
