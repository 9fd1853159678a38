#pragma once
// The in-game interface scene. Objects never touch its panels: a change that
// concerns the selection sets bits of the process-wide selection refresh
// mask, which the scene's think reads and clears. Declared here besides are
// the input mode its handlers switch between and the object tags it makes;
// the scene's panels, input, tags and drawing come with the scene.

#include <cstdint>

#include "rv3/core/RV3PtrList.h"
#include "rv3/gui/RV3EntityGUIScene.h"

class KVCmdObject;
class KVTagBase;

class KVEntityGameScene : public RV3EntityGUIScene {
public:
    static constexpr uint32_t kRefreshAll         = 0xFF;
    static constexpr uint32_t kRefreshPortraits   = 0x02;
    static constexpr uint32_t kRefreshStatusIcons = 0x08;

    // The input mode a new selection puts the scene in.
    static constexpr int32_t kInputModeSelect = 1;

    // A game scene of the type (not owned).
    explicit KVEntityGameScene(RV3EntityBaseType* type) : RV3EntityGUIScene(type) {}

    static uint32_t GetSelectionRefreshMask() { return s_selectionRefreshMask; }
    static void SetSelectionRefreshMask(uint32_t mask) { s_selectionRefreshMask = mask; }
    static void AddSelectionRefreshBits(uint32_t bits) { s_selectionRefreshMask |= bits; }

    // What the scene's input handlers do with clicks and keys: 1 to 4.
    int32_t GetInputMode() const { return m_inputMode; }
    void SetInputMode(int32_t mode) { m_inputMode = mode; }

    // Makes a tag that follows the object and shows its command progress;
    // empty when the tag may not be shown.
    virtual RV3PtrListIterTypes::tracked_iterator<KVTagBase> AddObjectTag(
        const RV3PtrListIterTypes::tracked_iterator<KVCmdObject>& object) = 0;

private:
    static inline uint32_t s_selectionRefreshMask = 0;
    int32_t m_inputMode = 0;
};
