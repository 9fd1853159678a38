/*
 * Runs a scroll bar whose position and thumb size are fractions of the trough's length. Think
 * applies arrow clicks, clamps the position, lets the derived bar follow a drag and then updates
 * the parts; the hover test there sets the lit bits that PressAlong later reads to tell a thumb
 * grab from a page click. A grab is remembered as a non-zero grab offset until the release clears
 * it. Frames and buttons are owned as children, while the bar and its frame sets hold plain
 * pointers that may be null.
 */
#include "rv3/gui/RV3EntityGUIScrollBar.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3EntityHost.h"
#include "rv3/entities/RV3EntityManagerServices.h"
#include "rv3/gui/RV3EntityGUIButton.h"
#include "rv3/gui/RV3EntityGUIButtonType.h"
#include "rv3/gui/RV3EntityGUIFrame.h"
#include "rv3/gui/RV3EntityGUIScene.h"
#include "rv3/gui/RV3EntityGUIScrollBarType.h"
#include "rv3/gui/RV3GUIHost.h"
#include "rv3/gui/RV3RootWindow.h"
#include "rv3/resources/RV3ScreenResource.h"

namespace {

// States are also indexes into the five frames: lit is a bit that combines with pressed (1 | 2 =
// 3), while disabled is the whole value 4 and must not be combined, as any higher index would
// leave the array.
constexpr int32_t kBarStateLit = 2;
constexpr int32_t kBarStateDisabled = 4;

float AxisOf(const RV3Vector& v, int axis) { return axis == 0 ? v.x : v.y; }

// Refuses a type that lacks a reference: every part is used by layout, think and draw.
void CheckScrollBarType(const RV3EntityGUIScrollBarType& type) {
    auto refuse = [&type](const std::string& what) {
        RV3_THROW(RV3Exception,
                  "Scroll bar type '" + type.GetTypeName() + "' has no '" + what + "'.", "GUI\\RV3EntityGUIScrollBar");
    };
    // A reference counts as missing only when both of its names are empty.
    for (int i = 0; i < 12; ++i)
        if (type.GetReference(i).typeName.empty() && type.GetReference(i).className.empty())
            refuse(RV3EntityGUIScrollBarType::kReferenceNames[i]);
}

}  // namespace

RV3EntityGUIScrollBar::RV3EntityGUIScrollBar(RV3EntityBaseType* type) : RV3EntityGUIElement(type) {
    m_trough.owner = this;
    m_thumb.owner = this;
    RV3EntityGUIScrollBarType* barType = GetScrollBarType();
    RV3EntityHost* app = type ? type->GetApp() : nullptr;
    RV3EntityManagerServices* entities = app ? app->GetEntityManager() : nullptr;
    // Without a scroll bar type or an entity manager the bar stays without parts, so the other
    // methods check each part for null.
    if (!barType || !entities) return;
    CheckScrollBarType(*barType);

    FrameSet* sets[2] = {&m_trough, &m_thumb};
    for (int part = 0; part < 2; ++part) {
        for (int state = 0; state < 5; ++state) {
            // The thumb's references follow the five of the trough: the lit thumb is 1 * 5 + 2 =
            // 7.
            const RV3EntityTypeKey& reference = barType->GetReference(part * 5 + state);
            std::unique_ptr<RV3EntityBase> made = entities->CreateEntity(reference.className, reference.typeName, kRV3ClassGFRM);
            auto* frame = dynamic_cast<RV3EntityGUIFrame*>(made.get());
            // On a failed cast the unique_ptr still owns the entity and destroys it; ownership is
            // released only once the type is known.
            if (!frame) continue;
            (void)made.release();
            sets[part]->frames[state] = frame;
            AddChild(std::unique_ptr<RV3EntityGUIWindow>(frame), std::string(), 0.0f);
            // The thumb's borders stand outside its extent along the track.
            if (part == 1) frame->SetBordersOutside(true);
            // Only the frame of state 0 starts visible, matching the initial state of the frame
            // set.
            if (state != 0) frame->SetVisible(false);
        }
    }
    RV3EntityGUIButton** buttons[2] = {&m_advanceButton, &m_recedeButton};
    for (int i = 0; i < 2; ++i) {
        const RV3EntityTypeKey& reference = barType->GetReference(10 + i);
        std::unique_ptr<RV3EntityBase> made = entities->CreateEntity(reference.className, reference.typeName, kRV3ClassGBTN);
        auto* button = dynamic_cast<RV3EntityGUIButton*>(made.get());
        if (!button) continue;
        // Its aspect sizes the vertical bar's arrows.
        if (!button->GetStateMesh())
            RV3_THROW(RV3Exception,
                      "Scroll bar type '" + barType->GetTypeName() + "' has no normal mesh for '" +
                          RV3EntityGUIScrollBarType::kReferenceNames[10 + i] + "'.",
                      "GUI\\RV3EntityGUIScrollBar");
        (void)made.release();
        *buttons[i] = button;
        AddChild(std::unique_ptr<RV3EntityGUIWindow>(button), std::string(), 0.0f);
    }
}

// The registered handlers capture this, so the registration is dropped before the rest of the bar
// is torn down.
RV3EntityGUIScrollBar::~RV3EntityGUIScrollBar() { m_inputCallback.reset(); }

RV3EntityGUIScrollBarType* RV3EntityGUIScrollBar::GetScrollBarType() const {
    return dynamic_cast<RV3EntityGUIScrollBarType*>(GetType());
}

bool RV3EntityGUIScrollBar::Init() {
    if (m_advanceButton) m_advanceButton->Init();
    if (m_recedeButton) m_recedeButton->Init();
    // Puts both frame sets in state 0 and enables the arrows that were initialised just above.
    SetDisabled(false);
    if (RV3GUIHost* host = GetHost()) {
        RV3GUIBindingHandlers handlers;
        handlers.owner = this;
        handlers.cursorDriven = true;
        handlers.press = [this] { return OnPress(); };
        handlers.release = [this] { OnRelease(); };
        // The binding's argument plays no part: a press is accepted by where the pointer is.
        handlers.accepts = [this](int32_t) { return IsUnderMouse(); };
        host->RegisterBinding(m_inputCallback, L"GUI", handlers);
    }
    return RV3EntityGUIElement::Init();
}

void RV3EntityGUIScrollBar::SetVisible(bool visible) {
    if (visible == IsVisible()) return;
    RV3EntityGUIElement::SetVisible(visible);
    MarkTransformDirty();
}

void RV3EntityGUIScrollBar::SetDisabled(bool disabled) {
    // Enabling goes back to state 0 without the lit bit; the next Think sets it again if the
    // pointer is over the part.
    const int32_t state = disabled ? kBarStateDisabled : 0;
    m_trough.SetState(state);
    m_thumb.SetState(state);
    if (m_advanceButton) m_advanceButton->SetDisabled(disabled);
    if (m_recedeButton) m_recedeButton->SetDisabled(disabled);
    RV3EntityGUIElement::SetDisabled(disabled);
}

void RV3EntityGUIScrollBar::Think(float frameMs) {
    if (!IsDisabled() && IsVisible()) {
        // Clicks are read before the buttons think further down. If both arrows report a click,
        // advance wins and the position moves by one step only.
        if (m_advanceButton && m_advanceButton->IsClicked()) {
            m_position += m_step;
            m_moved = true;
        } else if (m_recedeButton && m_recedeButton->IsClicked()) {
            m_position -= m_step;
            m_moved = true;
        }
        // The position is the thumb's leading edge, so a thumb of 0.25 leaves the range 0 to 0.75,
        // and a step from 0.7 to 0.8 ends at 0.75. SetThumbSize caps the size at 1, which keeps
        // the upper limit from falling below 0.
        if (m_position > 1.0f - m_thumbSize)
            m_position = 1.0f - m_thumbSize;
        else if (m_position < 0.0f)
            m_position = 0.0f;
        if (RV3EntityGUIFrame* trough = m_trough.Current()) {
            // DragTo expects the offset from the trough's top left, so the trough's place within
            // the bar is subtracted.
            const RV3Vector mouse = MouseLocal();
            DragTo(RV3Vector(mouse.x - trough->GetPos().x, mouse.y - trough->GetPos().y));
        }
        // The flag stays set until the owner calls ClearMoved, so the transform is marked dirty in
        // each of these thinks until then.
        if (m_moved) MarkTransformDirty();
        UpdateTransform(true);
    }
    m_trough.Think(frameMs);
    m_thumb.Think(frameMs);
    if (m_advanceButton) m_advanceButton->Think(frameMs);
    if (m_recedeButton) m_recedeButton->Think(frameMs);
    RV3EntityGUIElement::Think(frameMs);
}

int RV3EntityGUIScrollBar::Draw() {
    if (!IsVisible()) return 1;
    ApplyShaderParams();
    m_trough.Draw();
    m_thumb.Draw();
    if (m_advanceButton) m_advanceButton->Draw();
    if (m_recedeButton) m_recedeButton->Draw();
    return 1;
}

bool RV3EntityGUIScrollBar::IsUnderMouse() { return ContainsPoint(MouseLocal()); }

void RV3EntityGUIScrollBar::SetThumbSize(float size) {
    // The position is not adjusted here: if the thumb grows from 0.2 to 0.5 at position 0.8, the
    // next Think of a visible, enabled bar brings it back to 0.5.
    const float value = std::min(size, 1.0f);
    if (value == m_thumbSize) return;
    m_thumbSize = value;
    MarkTransformDirty();
}

void RV3EntityGUIScrollBar::SetPosition(float value) {
    const float clamped = std::min(value, 1.0f);
    // Written as a negated comparison so that a NaN is refused too. Smaller changes are dropped
    // without marking the transform dirty.
    if (!(std::fabs(m_position - clamped) > OnePixel())) return;
    m_position = clamped;
    MarkTransformDirty();
}

float RV3EntityGUIScrollBar::OnePixel() {
    RV3GUIHost* host = GetHost();
    if (!host) return 0.0f;
    // The in-game scene's screen, else the root's (before the game made its scene, or without a game).
    RV3EntityGUIScene* scene = host->GetGameScene();
    RV3ScreenResource* screen = scene ? scene->GetScreenResource() : nullptr;
    RV3RootWindow* root = host->GetRootWindow();
    if (!screen && root) screen = root->GetScreenResource();
    // Guards the divisions below. The 0 returned makes SetPosition accept any real change.
    if (!screen || screen->GetWidth() == 0 || screen->GetHeight() == 0) return 0.0f;
    // The larger dimension gives the smaller step: on 800 by 600 this is 1 / 800 = 0.00125.
    return std::min(1.0f / static_cast<float>(screen->GetWidth()), 1.0f / static_cast<float>(screen->GetHeight()));
}

RV3Vector RV3EntityGUIScrollBar::MouseLocal() const { return MouseIn(*this); }

RV3Vector RV3EntityGUIScrollBar::MouseIn(const RV3EntityGUIWindow& window) const {
    RV3GUIHost* host = GetHost();
    const RV3Vector clip = host ? host->GetCursorClipPosition() : RV3Vector(0.0f, 0.0f);
    RV3Vector local;
    window.ScreenToLocal(local, clip);
    return local;
}

bool RV3EntityGUIScrollBar::LayoutChanged() const { return IsTransformDirty(); }

bool RV3EntityGUIScrollBar::PressAlong(int axis) {
    RV3EntityGUIFrame* thumb = m_thumb.Current();
    RV3EntityGUIFrame* trough = m_trough.Current();
    if (!thumb || !trough) return false;
    // The thumb is tested before the trough it lies in, so a press where both are lit starts a
    // drag and not a page.
    if (m_thumb.state & kBarStateLit) {
        SetFocus();
        const float length = AxisOf(trough->GetSize(), axis);
        // Keeps the distance from the thumb's edge to the pointer as a fraction of the trough: 30
        // units into the thumb on a trough of 200 give 0.15. DragAlong takes 0 to mean that no
        // drag is under way.
        m_grabOffset = length != 0.0f ? AxisOf(MouseIn(*thumb), axis) / length : 0.0f;
        return true;
    }
    if (m_trough.state & kBarStateLit) {
        SetFocus();
        // A negative coordinate in the thumb's own space means the pointer lies before it, so the
        // bar pages back. With a thumb of 0.25 at 0.6, paging back gives 0.35, and paging forward
        // gives min(0.85, 0.75) = 0.75.
        const float target = AxisOf(MouseIn(*thumb), axis) < 0.0f ? std::max(m_position - m_thumbSize, 0.0f)
                                                                  : std::min(m_position + m_thumbSize, 1.0f - m_thumbSize);
        SetPosition(target);
        m_moved = true;
        return true;
    }
    return false;
}

void RV3EntityGUIScrollBar::DragAlong(int axis, const RV3Vector& offset) {
    if (m_grabOffset == 0.0f) return;
    RV3EntityGUIFrame* trough = m_trough.Current();
    const float length = trough ? AxisOf(trough->GetSize(), axis) : 0.0f;
    if (length == 0.0f) return;
    // Subtracting the grab offset keeps the grabbed point under the pointer: 130 / 200 - 0.15 =
    // 0.5. The inner max keeps the upper bound from dropping below the lower one, which std::clamp
    // requires.
    const float p = std::clamp(AxisOf(offset, axis) / length - m_grabOffset, 0.0f, std::max(1.0f - m_thumbSize, 0.0f));
    // Holding the pointer still during a drag does not count as a move.
    if (p == m_position) return;
    m_position = p;
    m_moved = true;
}

void RV3EntityGUIScrollBar::FrameSet::SetState(int32_t newState) {
    // Hiding comes before showing, so setting the current state again still leaves its frame
    // visible.
    if (frames[state]) frames[state]->SetVisible(false);
    state = newState;
    if (frames[state]) {
        frames[state]->SetVisible(true);
        frames[state]->MarkTransformDirty();
    }
}

void RV3EntityGUIScrollBar::FrameSet::SetSize(float width, float height) {
    // Hidden frames are sized as well, so a change of state shows a frame that already fits.
    for (RV3EntityGUIFrame* frame : frames)
        if (frame) frame->SetSize(width, height);
}

void RV3EntityGUIScrollBar::FrameSet::SetPos(float x, float y) {
    for (RV3EntityGUIFrame* frame : frames)
        if (frame) frame->SetPos(x, y);
}

void RV3EntityGUIScrollBar::FrameSet::Draw() {
    if (RV3EntityGUIFrame* frame = Current()) frame->Draw();
}

void RV3EntityGUIScrollBar::FrameSet::Think(float frameMs) {
    RV3EntityGUIFrame* frame = Current();
    if (!owner->IsVisible() || !frame) return;
    frame->Think(frameMs);
    const RV3Vector mouse = owner->MouseIn(*frame);
    auto overArrow = [](const RV3EntityGUIButton* button) {
        return button && (button->GetState() & RV3EntityGUIButton::kLit) && button->GetState() != RV3EntityGUIButton::kDisabled;
    };
    // An arrow that is lit takes precedence, so a part beneath it does not light at the same time.
    const bool hovered = !overArrow(owner->m_advanceButton) && !overArrow(owner->m_recedeButton) &&
                         frame->QuadsContain(mouse.x, mouse.y);
    int32_t next = state;
    // Only the lit bit changes: 0 becomes 2 and 1 becomes 3, and back again when the pointer
    // leaves. State 4 matches neither branch, so a disabled part ignores the pointer.
    if (hovered && (state == 0 || state == 1))
        next = state | kBarStateLit;
    else if (!hovered && (state == 2 || state == 3))
        next = state & ~kBarStateLit;
    if (next == state) return;
    SetState(next);
    // The newly shown frame did not think above, so it does so now, with no time passing.
    if (RV3EntityGUIFrame* shown = Current()) shown->Think(0.0f);
}
