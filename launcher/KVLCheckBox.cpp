/*
 * Draws a check box from pictures that belong to the dialog's resources. Create borrows the
 * pictures and sizes the window to fit the largest, PictureIndex turns the flags into an index,
 * and DrawItem blends that entry. The tick changes through SetChecked, which repaints only on a
 * real change.
 */
#include "KVLCheckBox.h"

#include <algorithm>

#include "KVLDialogue.h"

void KVLCheckBox::Create(const std::wstring& text, int32_t x, int32_t y, KVLDialogue& parent, uint16_t id) {
    // Only the address is kept, so the resources must outlive this control. Until it is set,
    // DrawItem draws nothing.
    m_pictures = &parent.Resources();
    int32_t width = 0, height = 0;
    for (const KVLImage& picture : m_pictures->checkBox) {
        width = std::max(width, picture.GetWidth());
        height = std::max(height, picture.GetHeight());
    }
    CreateControl(parent, ui::WS_CHILD | ui::WS_TABSTOP | ui::BS_OWNERDRAW, {x, y, x + width, y + height}, id, text);
}

void KVLCheckBox::SetChecked(bool checked) {
    if (checked == m_checked) return;
    m_checked = checked;
    Invalidate(true);
}

int32_t KVLCheckBox::PictureIndex() const {
    int32_t state = 0;
    if (!IsWindowEnabled()) state = 1;
    else if (m_hovered) state = 2;
    else if (m_focused) state = 3;
    // Hovered and unchecked gives 2 * 2 + 1 = 5; disabled and checked gives 2 * 1 + 0 = 2.
    return 2 * state + (m_checked ? 0 : 1);
}

void KVLCheckBox::DrawItem(const ui::DrawItemRecord& item) {
    if (!m_pictures) return;
    const KVLImage& picture = m_pictures->checkBox[static_cast<std::size_t>(PictureIndex())];
    if (!picture.IsNull()) picture.AlphaBlendTo(*item.dc, 0, 0);
}

bool KVLCheckBox::Reflect(uint32_t message, uintptr_t wParam, intptr_t, intptr_t& result) {
    if (message != ui::WM_COMMAND || plat::HiWord(wParam) != ui::BN_DOUBLECLICKED) return false;
    OnDoubleClicked();
    result = 0;
    return true;
}

void KVLCheckBox::OnDoubleClicked() {
    // Posted, not sent, so the dialog handles this click after the double-click notification has
    // returned.
    if (GetParent())
        GetParent()->PostMessage(ui::WM_COMMAND, ui::MakeCommand(GetDlgCtrlID(), ui::BN_CLICKED),
                                 reinterpret_cast<intptr_t>(this));
}
