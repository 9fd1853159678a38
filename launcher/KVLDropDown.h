#pragma once
// An owner-drawn drop-down list: its closed face rendered once per state
// from the shared pieces, showing the committed choice (or the text for
// settings that match no entry), its items texts that a settings list owns.
// The first paint makes the closed control exactly as high as its face.

#include <array>
#include <string>

#include "KVLControl.h"
#include "KVLImage.h"
#include "ui/ComboBox.h"

class KVLDialogue;
struct KVLResources;

class KVLDropDown : public KVLControl<ui::ComboBox> {
public:
    // rect includes the dropped list.
    void Create(const ui::Rect& rect, KVLDialogue& parent, uint16_t id);
    void DrawItem(const ui::DrawItemRecord& item) override;
    void MeasureItem(ui::MeasureItemRecord& item) override;
    bool Reflect(uint32_t message, uintptr_t wParam, intptr_t lParam, intptr_t& result) override;

    int32_t CommittedSelection() const { return m_committed; }
    int32_t FaceHeight() const { return m_faceHeight; }
    bool FirstPaintPending() const { return m_firstPaint; }
    // 4 disabled, 3 focused and hovered, 2 focused, 1 hovered, else 0.
    int32_t StateIndex() const;
    // The text the face shows.
    std::wstring FaceText() const;

protected:
    intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

private:
    void Paint(ui::Canvas& dc);

    const KVLResources*     m_pictures = nullptr;
    std::array<KVLImage, 5> m_faces;
    int32_t                 m_committed = -1;
    bool                    m_firstPaint = true;
    int32_t                 m_faceHeight = 0;
};
