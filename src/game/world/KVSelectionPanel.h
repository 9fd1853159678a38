#pragma once
// The game scene's selection panel as the commandable objects fill it: the
// windows of the panel, the caches that keep a text from being laid out again
// while it stays the same, the portrait icon slots with their scroll, and what
// the command hints read of the scene (its command page, its armed commands and
// the context order under the mouse). The game scene owns one; the world
// objects see the panel only through it.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "game/world/KVCmdObject.h"
#include "rv3/core/RV3VRect.h"
#include "rv3/types/RV3MacroString.h"

class KVEntityCommand;
class RV3EntityGUIPageLayout;
class RV3EntityGUIWindow;

class KVSelectionPanel {
public:
    static constexpr uint32_t kRowCount = 12;
    static constexpr uint32_t kArmedCommandCount = 8;
    // Bit of the panel flags set while the details panel shows.
    static constexpr uint32_t kDetailsPanel = 0x02;

    // One buff icon of the title line, where it was drawn (the scene's rectangle).
    struct TitleIcon {
        int32_t  buffType = 0;
        RV3VRect rect;
    };

    // One small portrait of the icon grid.
    struct PortraitSlot {
        RV3EntityGUIWindow* window = nullptr;  // not owned
        KVCmdObject::Ref    object;
        // A text the panel's owner shows for the portrait instead of the object's own tooltip;
        // every fill of the grid empties it.
        std::optional<RV3MacroString> rollover;
    };

    virtual ~KVSelectionPanel() = default;

    // Fills a hint line with the default order the current selection would
    // give to what is under the mouse; false when it has none.
    virtual bool FormatContextCommandHint(RV3MacroString& line) const = 0;
    // Hides the scene's information panels, which a full rebuild of the side panel starts from.
    virtual void HideInfoPanels() = 0;

    // The current armed command; null when none is.
    KVEntityCommand* GetArmedCommand() const {
        return armedIndex >= 0 && armedIndex < static_cast<int32_t>(kArmedCommandCount)
                   ? armedCommands[static_cast<size_t>(armedIndex)]
                   : nullptr;
    }
    bool IsShown() const { return (panelFlags & kDetailsPanel) != 0; }

    // Rectangles (left, top, right, bottom) of the entry rows, which the
    // scene reads to find the row under the mouse; process-wide as the rows are.
    static std::array<RV3VRect, kRowCount>& RowRects() {
        static std::array<RV3VRect, kRowCount> rects;
        return rects;
    }

    RV3EntityGUIWindow* sceneWindow = nullptr;  // not owned; its child "Items" holds the panel
    uint32_t            panelFlags = 0;
    RV3EntityGUIWindow* largePortrait = nullptr;  // not owned
    RV3MacroString      titleCache;
    std::vector<TitleIcon> titleIcons;  // as the title line was last built; the tooltip finds them
    std::array<RV3EntityGUIPageLayout*, kRowCount> unitTexts{};  // not owned
    std::array<RV3MacroString, kRowCount>          unitTextMacros;
    std::vector<PortraitSlot> portraitSlots;
    float               portraitScroll = 0.0f;        // rows; fractional while a scroll is under way
    float               portraitScrollTarget = 0.0f;  // rows
    RV3EntityGUIWindow* scrollUpButton = nullptr;     // not owned
    RV3EntityGUIWindow* scrollDownButton = nullptr;   // not owned
    // The stockpile buttons of a city's or building's panel.
    std::array<RV3EntityGUIWindow*, 2> controlButtons{};  // not owned
    uint32_t            panelObjectId = 0;
    int32_t             commandPage = 0;  // the command grid's page, 1 to 4
    std::array<KVEntityCommand*, kArmedCommandCount> armedCommands{};  // not owned
    int32_t             armedIndex = -1;
};
