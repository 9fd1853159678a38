#pragma once
// A small building that costs its owner gold every day, from a constant of the globals: outposts
// and shrines. It shows the cost as its one panel row with its details, puts it into the
// "expenses" element of its notices, and offers "abandon" at place 6 of its orders.

#include <cstdint>
#include <string>
#include <vector>

#include "game/cities/KVEntityBuilding.h"

class KVDailyCostBuilding : public KVEntityBuilding {
public:
    // The game texts of a kind: its name, and the title and tooltip of its cost row.
    struct CostTexts {
        int32_t kindName;
        int32_t costTitle;
        int32_t costTooltip;
    };

    KVDailyCostBuilding(RV3App* app, KVEntityBuildingType* type, const CostTexts& texts)
        : KVWorldObject(app), KVEntityBuilding(app, type), m_texts(texts) {}

    // The camera, and "abandon" at place 6.
    void GetCommands(std::vector<CommandEntry>& list) override;
    virtual int32_t GetAbandonAvailability() const = 0;
    // One row, the daily cost (the construction gauge while it is being built); none for ruins.
    int32_t GetPanelEntry(int32_t index) const override;
    int32_t GetPanelEntryCount() const override { return m_constructionStage != 0.0f ? 1 : 0; }
    int32_t GetPortraitCount() const override { return 1; }
    RV3MacroString* GetStatusText(int32_t kind, int32_t slot) override;
    RV3MacroString* GetDetailsText(int32_t kind) override;
    float GetSupplyShortfall() const override { return 0.0f; }
    std::wstring GetKindName() const override;
    // The building's notice with the daily cost in its "expenses" element.
    RV3XMLTree* MakeMessage(RV3XMLTree* output, int32_t kind, KVCmdObject* agent) override;

protected:
    virtual float DailyCost() const = 0;

private:
    CostTexts m_texts;
};
