#pragma once
// The treasury read-out in the top right corner of the game scene: an icon
// and a line with the player faction's total expense and income. The icon
// pulses red while the treasury loses gold and dark for ten seconds after a
// figure changed; its tooltip breaks the figures down by source. The scene
// feeds it the totals every frame and asks it for the tooltip.

#include <array>
#include <cstdint>

#include "rv3/types/RV3MacroString.h"

class KVEntityGameScene;
class RV3EntityGUIPageLayout;
class RV3EntityGUIWindow;
class RV3EntityGUISpriteGroup;
struct KVTooltipText;

// One figure pair of the bar and the text built from it.
struct KVResourceItem {
    // The values shown now differ from the current ones, or one changed less than 10 s ago.
    bool IsHighlighted(double now) const;
    // The current values; immediate shows them at once (no change is then recorded).
    void SetValues(float newExpense, float newIncome, bool immediate);
    // Records changes, picks the gain or loss text and hands the element a text only when it changed.
    void UpdateText(double now);

    int32_t                 index = 0;
    int32_t                 iconCell = 0;   // cell of the 16 x 16 icon atlas
    int32_t                 nameIndex = 0;  // text pair owner: field 2 titles the tooltip, field 3 is its body
    uint32_t                topic = 0;      // the tooltip's encyclopedia article
    int32_t                 expenseDecimals = 0;
    int32_t                 incomeDecimals = 0;
    RV3EntityGUIPageLayout* textElement = nullptr;  // the scene tree's
    RV3MacroString          text;
    RV3MacroString          shownText;
    float                   shownExpense = 0.0f;
    float                   shownIncome = 0.0f;
    float                   expense = 0.0f;  // the treasury's total expense
    float                   income = 0.0f;  // the treasury's total income
    double                  changeTime = 0.0;  // game clock seconds
    double                  updateTime = 0.0;
};

class KVResourceBar {
public:
    static constexpr uint32_t kItemCount = 1;

    // The treasury item, all figures 0; no elements until Init.
    explicit KVResourceBar(KVEntityGameScene* scene = nullptr);
    virtual ~KVResourceBar();
    KVResourceBar(const KVResourceBar&) = delete;
    KVResourceBar& operator=(const KVResourceBar&) = delete;

    // Makes the text element "Resource Text" and the icon group "Resource
    // Icons" under the scene's "Items"; once, from the scene's Init. What
    // cannot be made is left out (the bar then shows less), never raised.
    virtual void Init();
    // Places the text element for the scene's width.
    virtual void Layout();
    // The two values of item index; immediate shows them at once.
    virtual void SetValues(int32_t index, float expense, float income, bool immediate);
    // Once a frame after SetValues: the texts and the pulsing icons.
    virtual void Update();
    // Fills tip when the cursor is over an item's area; false (tip untouched) otherwise.
    virtual bool GetTooltip(KVTooltipText& tip);

    // The item whose tooltip area holds the scene point (bounds excluded), or null.
    const KVResourceItem* FindItemAt(float x, float y) const;

    const KVResourceItem& GetItem(uint32_t index) const { return items.at(index); }
    RV3EntityGUISpriteGroup* GetIconGroup() const { return iconGroup; }

    KVEntityGameScene* scene = nullptr;  // not owned

private:
    void MakeTextElement(RV3EntityGUIWindow& items, KVResourceItem& item);
    void MakeIconGroup(RV3EntityGUIWindow& items);
    double Clock() const;

    std::array<KVResourceItem, kItemCount> items;
    RV3EntityGUISpriteGroup*               iconGroup = nullptr;  // the scene tree's
};
