/*
 * Holds the state of a child window and passes requests about focus, capture and repainting to its
 * dialog. Most calls do nothing beyond changing that state while parent_ is null, so a control can
 * exist before CreateControl and after its dialog has gone.
 */
#include "ui/Control.h"

#include "ui/Dialog.h"

namespace ui {

// Takes the control out of the dialog's lists; the dialog's destructor clears parent_ first if it
// goes earlier.
Control::~Control() {
    if (parent_) parent_->RemoveChild(this);
}

void Control::CreateControl(Dialog& parent, uint32_t style, const Rect& rect, uint16_t id, const std::wstring& text) {
    if (parent_) parent_->RemoveChild(this);
    parent_ = &parent;
    // Visibility lives in shown_, so the style is stored without WS_VISIBLE. The control is shown
    // last, when its WM_SHOWWINDOW handler can already reach the parent.
    style_ = style & ~WS_VISIBLE;
    rect_ = rect;
    id_ = id;
    text_ = text;
    enabled_ = (style & WS_DISABLED) == 0;
    parent.AddChild(this);
    if ((style & WS_VISIBLE) != 0) ShowWindow(true);
}

void Control::SetWindowText(const std::wstring& text) {
    text_ = text;
    Invalidate();
}

void Control::ShowWindow(bool show) {
    if (show == shown_) return;
    // Sent before shown_ changes, so a handler still sees the old state in IsWindowVisible.
    SendMessage(WM_SHOWWINDOW, show ? 1 : 0, 0);
    shown_ = show;
    Invalidate();
}

void Control::EnableWindow(bool enable) {
    if (enable == enabled_) return;
    enabled_ = enable;
    Invalidate();
}

void Control::MoveWindow(const Rect& rect) {
    rect_ = rect;
    Invalidate();
}

void Control::Invalidate(bool erase) {
    if (parent_) parent_->Invalidate(erase);
}

void Control::SetFocus() {
    if (parent_) parent_->SetFocus(this);
}

bool Control::HasFocus() const { return parent_ && parent_->GetFocus() == this; }

void Control::SetCapture() {
    if (parent_) parent_->SetCapture(this);
}

void Control::ReleaseCapture() {
    // The check keeps a control from releasing a capture that another one holds.
    if (parent_ && HasCapture()) parent_->ReleaseCapture();
}

bool Control::HasCapture() const { return parent_ && parent_->GetCapture() == this; }

void Control::NotifyParent(uint16_t notification) {
    if (parent_)
        parent_->SendMessage(WM_COMMAND, MakeCommand(id_, notification), reinterpret_cast<intptr_t>(this));
}

DrawItemRecord Control::ItemRecord(Canvas& dc) const {
    DrawItemRecord record;
    record.dc = &dc;
    record.rect = GetClientRect();
    record.itemState = (enabled_ ? 0 : ODS_DISABLED) | (HasFocus() ? ODS_FOCUS : 0);
    return record;
}

intptr_t Control::DefWindowProc(uint32_t message, uintptr_t, intptr_t) {
    // A window without a class behaviour erases nothing and draws nothing.
    if (message == WM_ERASEBKGND) return 1;
    return 0;
}

}  // namespace ui
