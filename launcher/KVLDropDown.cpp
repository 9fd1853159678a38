/*
 * Draws a combo box with the launcher's own pictures and font. Create builds one face per visual
 * state, and Paint shows the one StateIndex picks, with the text from FaceText on top. The item
 * data of each entry points to a wide string that is not owned here and must live as long as the
 * entry. The face follows m_committed rather than the list's current selection, so moving through
 * the open list does not change it until a choice is confirmed or set by message.
 */
#include "KVLDropDown.h"

#include <algorithm>

#include "KVLDialogue.h"
#include "KVLStrip.h"
#include "rv3/core/RV3Language.h"

namespace {

constexpr uint32_t kDropDownStyle = 0x40210012;  // child, vertical scroll bar, tab stop, owner-drawn fixed, drop-down
// The face of settings that match no entry of the list.
constexpr const char* kCustomKey = "Strings::PresetCustom";

}  // namespace

void KVLDropDown::Create(const ui::Rect& rect, KVLDialogue& parent, uint16_t id) {
    // Only a pointer is kept, so the dialog's resources must outlive this control.
    m_pictures = &parent.Resources();
    for (std::size_t state = 0; state < m_faces.size(); ++state) {
        int32_t height = 0;
        for (std::size_t piece = 0; piece < 3; ++piece)
            if (!m_pictures->dropDown[piece][state].IsNull())
                height = std::max(height, m_pictures->dropDown[piece][state].GetHeight());
        // The tallest face of all states sets the height of the control. It must be known before
        // CreateComboBox, because MeasureItem reports it.
        m_faceHeight = std::max(m_faceHeight, height);
        RenderStrip(m_faces[state], rect.Width(), height, m_pictures->dropDown[0][state],
                    m_pictures->dropDown[1][state], m_pictures->dropDown[2][state]);
    }
    CreateComboBox(parent, kDropDownStyle, rect, id);
}

// The order matters: disabled wins over the rest, and both flags together are tested before each
// alone. The result indexes m_faces and the picture pieces, so the numbers must match their order.
int32_t KVLDropDown::StateIndex() const {
    if (!IsWindowEnabled()) return 4;
    if (m_focused && m_hovered) return 3;
    if (m_focused) return 2;
    if (m_hovered) return 1;
    return 0;
}

std::wstring KVLDropDown::FaceText() const {
    if (m_committed >= 0) {
        const intptr_t data = const_cast<KVLDropDown*>(this)->SendMessage(ui::CB_GETITEMDATA,
                                                                          static_cast<uintptr_t>(m_committed));
        // An index the list does not know gives CB_ERR, and an entry without data gives 0; neither
        // may be read as a pointer.
        if (data != ui::CB_ERR && data != 0) return *reinterpret_cast<const std::wstring*>(data);
        return std::wstring();
    }
    const RV3LanguageEntry* entry = nullptr;
    if (GetLanguage(kLanguageKV).TryGetEntry(kCustomKey, entry) && entry) return LanguageEntryText(entry);
    return std::wstring();
}

void KVLDropDown::Paint(ui::Canvas& dc) {
    if (m_firstPaint) {
        m_firstPaint = false;
        // Takes the border out of the height, which is only known once the window exists. With a
        // face of 24 and a client height of 30 the border is 6, so the field becomes 2 * 24 - 30 =
        // 18 and the whole control 24.
        SendMessage(ui::CB_SETITEMHEIGHT, static_cast<uintptr_t>(-1), 2 * m_faceHeight - GetClientRect().Height());
        Invalidate(true);
        return;
    }
    const int32_t state = StateIndex();
    int32_t textLeft = 0;
    const KVLImage& face = m_faces[static_cast<std::size_t>(state)];
    if (!face.IsNull()) {
        face.AlphaBlendTo(dc, 0, 0);
        // The text starts to the right of the left end piece.
        if (m_pictures) textLeft = m_pictures->dropDown[0][static_cast<std::size_t>(state)].GetWidth();
    }
    if (!m_pictures || !m_pictures->dropDownFont) return;
    const ui::Rect client = GetClientRect();
    m_pictures->dropDownFont->Draw(dc, FaceText(), {textLeft, 0, client.right, client.bottom},
                                   ui::DT_VCENTER | ui::DT_SINGLELINE, 0xFFFFFF);
}

void KVLDropDown::MeasureItem(ui::MeasureItemRecord& item) {
    if (item.itemID == -1) item.itemHeight = static_cast<uint32_t>(m_faceHeight);
    else item.itemHeight = static_cast<uint32_t>(m_pictures && m_pictures->dropDownFont ? m_pictures->dropDownFont->LineHeight() : 18);
}

void KVLDropDown::DrawItem(const ui::DrawItemRecord& item) {
    // Item -1 is the closed field, which Paint draws.
    if (item.itemID == -1 || !item.dc) return;
    const bool selected = (item.itemState & ui::ODS_SELECTED) != 0;
    // The background is filled before the data is checked, so an entry without text still covers
    // what was there.
    item.dc->Fill(item.rect, selected ? 0xFFFFFFFFu : 0xFF000000u);
    if (!item.itemData || !m_pictures || !m_pictures->dropDownFont) return;
    m_pictures->dropDownFont->Draw(*item.dc, *reinterpret_cast<const std::wstring*>(item.itemData), item.rect,
                                   ui::DT_SINGLELINE, selected ? 0x000000 : 0xFFFFFF);
}

bool KVLDropDown::Reflect(uint32_t message, uintptr_t wParam, intptr_t, intptr_t&) {
    if (message == ui::WM_COMMAND && plat::HiWord(wParam) == ui::CBN_SELENDOK) {
        // CBN_SELENDOK arrives only when the user confirms a choice; closing the list without one
        // leaves the face as it was.
        m_committed = static_cast<int32_t>(SendMessage(ui::CB_GETCURSEL));
        SetFocus();
        Invalidate(true);
    }
    // The dialog still sees every notification.
    return false;
}

intptr_t KVLDropDown::WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case ui::WM_PAINT: Paint(*reinterpret_cast<ui::Canvas*>(wParam)); return 0;
    case ui::WM_MOUSEMOVE:
        if (IsDropped()) return 0;
        return TrackHover(wParam, plat::XFromLParam(lParam), plat::YFromLParam(lParam), GetClientRect());
    case ui::WM_LBUTTONDOWN:
        if (IsDropped()) return 0;
        // Hover tracking may still hold the mouse. The capture is given up before the list opens,
        // so that the list can receive the mouse itself.
        if (HasCapture()) {
            m_hovered = false;
            ReleaseCapture();
            Invalidate(true);
        }
        SetFocus();
        SendMessage(ui::CB_SHOWDROPDOWN, 1);
        return 0;
    case ui::CB_SETCURSEL: {
        const intptr_t result = ui::ComboBox::DefWindowProc(message, wParam, lParam);
        // The result is the new index, or -1 when the selection is cleared, and FaceText then
        // shows the custom text.
        m_committed = static_cast<int32_t>(result);
        return result;
    }
    case ui::WM_KILLFOCUS:
        // The list must not stay open once the focus has gone elsewhere.
        if (IsDropped()) SendMessage(ui::CB_SHOWDROPDOWN, 0);
        m_focused = false;
        Invalidate(true);
        return 0;
    default: return KVLControl<ui::ComboBox>::WindowProc(message, wParam, lParam);
    }
}
