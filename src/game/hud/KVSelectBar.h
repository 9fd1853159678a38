#pragma once
// The quick-select bar along the top edge of the game scene: one button for
// each of the game's ten quick-select groups (KVGame::SelectGroup) and their
// keys. Keys and clicks store the selection in a group, select a group (alone
// or added) and jump the camera to it. A button shows the group's portrait,
// a frame while every member is selected, the group's number and a red pulse
// while a member is under attack or short of supplies. The groups live in the
// game and are saved with it; the bar only edits them.

#include <array>
#include <cstdint>

#include "game/commands/KVTooltipText.h"
#include "rv3/input/RV3InputManager.h"
#include "rv3/types/RV3MacroString.h"

class KVEntityGameScene;
class KVGame;
class KVPlayerControls;
class RV3EntityGUIButton;
class RV3EntityGUISpriteGroup;
class RV3EntityGUIWindow;

class KVSelectBar {
public:
    static constexpr uint32_t kGroupCount = 10;
    // Seven registrations a group, six used.
    static constexpr uint32_t kBindingsPerGroup = 7;

    // No buttons, bindings or icons until Init; the update starts at group 0.
    explicit KVSelectBar(KVEntityGameScene* scene = nullptr);
    virtual ~KVSelectBar();
    KVSelectBar(const KVSelectBar&) = delete;
    KVSelectBar& operator=(const KVSelectBar&) = delete;

    // Builds the buttons under the scene's "Items" and registers the keys;
    // once, from the scene's Init. Raises RV3Exception (source "KVSelectBar")
    // when "Items" holds no sprite group "SelectIcons". Without the button
    // type the scene's keys are still registered and the buttons left out.
    virtual void Init();
    // Places the buttons for the scene's size and draws the icons again.
    virtual void Layout();
    // Once a frame: one group in turn is re-checked; every button's fade and alert light are set.
    virtual void Think();

    // A select key or a click: selects the group's members (added with add)
    // and with jump moves the camera to its first live member; an empty
    // group takes the current selection instead.
    void Select(int32_t group, bool add, bool jump);
    // An assign key: the group becomes a copy of the selection.
    void AssignGroup(int32_t group);
    // Drops the dead members and those of other sides, then sets the group's
    // alert and all-selected flags and its button's portrait.
    void UpdateGroup(int32_t group);
    // The selection frames and the group numbers, drawn anew.
    void DrawIcons();
    // The program's one select-bar tooltip, filled for the group.
    KVTooltipText& GetTooltip(int32_t group);
    // The first group whose visible button holds the cursor, or -1.
    int32_t FindGroupUnderCursor() const;

    RV3EntityGUIButton* GetButton(uint32_t group) const { return buttons.at(group); }
    RV3EntityGUISpriteGroup* GetIconGroup() const { return iconGroup; }
    int32_t GetUpdateIndex() const { return updateIndex; }

    KVEntityGameScene* scene = nullptr;  // not owned; also the owner window of the scene keys

private:
    // The scene's game through its const view, and what the bar changes of it (the selection and
    // the quick-select groups); null without one.
    const KVGame* Game() const;
    KVPlayerControls* Controls() const;
    float LeftEdge() const;
    void MakeButton(RV3EntityGUIWindow& items, uint32_t group);
    void RegisterKeys(uint32_t group);
    void PlayClick() const;

    std::array<RV3EntityGUIButton*, kGroupCount> buttons{};  // the scene tree's
    int32_t                                      updateIndex = 0;
    std::array<RV3InputCallbackHandle, kGroupCount * kBindingsPerGroup> registrations;
    // The tooltip's select, assign and jump lines, kept between calls.
    std::array<RV3MacroString, 3> commandTexts;
    // The record GetTooltip fills.
    KVTooltipText                 tooltip;
    RV3EntityGUISpriteGroup*      iconGroup = nullptr;  // the scene tree's
};
