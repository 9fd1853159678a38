#pragma once
// The base of the scroll bars: a recede and an advance arrow button, a
// trough between them and a thumb inside it, trough and thumb each a frame
// per visual state. The bar holds its position and thumb size as parts of
// the track (0..1); arrow clicks, trough clicks (one thumb) and thumb drags
// move it and set the moved flag, which the owner polls and clears. The
// vertical and horizontal bars lay the parts out along their axis.

#include <memory>

#include "rv3/gui/RV3EntityGUIElement.h"
#include "rv3/gui/RV3GUIBinding.h"

class RV3EntityGUIButton;
class RV3EntityGUIFrame;
class RV3EntityGUIScrollBarType;

class RV3EntityGUIScrollBar : public RV3EntityGUIElement {
public:
    // The five frames of one part, one per button state (normal, pressed, lit, pressed and lit, disabled).
    class FrameSet {
    public:
        // Hides the shown frame, then shows and rebuilds the state's frame.
        void SetState(int32_t newState);
        // Applied to all five frames.
        void SetSize(float width, float height);
        void SetPos(float x, float y);
        // Draws the shown frame.
        void Draw();
        // Follows the pointer: lit while over the frame and not over an arrow.
        void Think(float frameMs);
        RV3EntityGUIFrame* Current() const { return frames[state]; }

        RV3EntityGUIFrame*     frames[5] = {};
        int32_t                state = 0;
        RV3EntityGUIScrollBar* owner = nullptr;
    };

    // Makes the frames and buttons of the type as children; raises
    // RV3Exception naming the type and the attribute when one is missing or
    // an arrow has no normal mesh, and the entity manager's error for a bad reference.
    explicit RV3EntityGUIScrollBar(RV3EntityBaseType* type);
    ~RV3EntityGUIScrollBar() override;

    // Arrow clicks, clamping, dragging, then the parts.
    void Think(float frameMs) override;
    // Trough, thumb, advance, recede; answers 1.
    int Draw() override;
    // Enables the bar and registers on "GUI".
    bool Init() override;
    // A change lays the parts out again.
    void SetVisible(bool visible) override;
    // Disabled shows every part's disabled look.
    void SetDisabled(bool disabled) override;

    // Follows the pointer while a drag is under way; offset is from the trough's top left, in the bar's units.
    virtual void DragTo(const RV3Vector& offset) = 0;
    // The "GUI" press: a drag on the lit thumb or a page on the lit trough; whether it took the press.
    virtual bool OnPress() = 0;
    // Whether the pointer lies inside the bar.
    virtual bool IsUnderMouse();
    // The "GUI" release: a drag ends.
    void OnRelease() { m_grabOffset = 0.0f; }

    // min(size, 1); a change lays the parts out again.
    void SetThumbSize(float size);
    // min(value, 1), taken only when it moves by more than one screen pixel; not clamped below.
    void SetPosition(float value);
    void SetStep(float value) { m_step = value; }

    float GetThumbSize() const { return m_thumbSize; }
    float GetPosition() const { return m_position; }
    float GetStep() const { return m_step; }
    float GetGrabOffset() const { return m_grabOffset; }
    // Set when the user moved the bar; the owner takes the position and clears it.
    bool IsMoved() const { return m_moved; }
    void ClearMoved() { m_moved = false; }

    RV3EntityGUIButton* GetAdvanceButton() const { return m_advanceButton; }
    RV3EntityGUIButton* GetRecedeButton() const { return m_recedeButton; }
    const FrameSet& GetTrough() const { return m_trough; }
    const FrameSet& GetThumb() const { return m_thumb; }
    RV3EntityGUIScrollBarType* GetScrollBarType() const;

protected:
    // The pointer in the bar's units.
    RV3Vector MouseLocal() const;
    // The pointer in the units of a child frame.
    RV3Vector MouseIn(const RV3EntityGUIWindow& frame) const;
    // Whether the bar's layout asks for the parts to be placed again.
    bool LayoutChanged() const;
    // Shared by both orientations: axis 0 x and widths, 1 y and heights.
    bool PressAlong(int axis);
    void DragAlong(int axis, const RV3Vector& offset);

    RV3EntityGUIButton* m_advanceButton = nullptr;  // child
    RV3EntityGUIButton* m_recedeButton = nullptr;   // child
    FrameSet            m_trough;
    FrameSet            m_thumb;
    float               m_thumbSize = 1.0f;
    float               m_position = 0.0f;
    float               m_step = 0.0f;
    float               m_grabOffset = 0.0f;
    bool                m_moved = false;
    std::unique_ptr<RV3GUIBindingRegistration> m_inputCallback;

private:
    // The smallest position change that shows: one screen pixel, 0 without a screen.
    float OnePixel();
};
