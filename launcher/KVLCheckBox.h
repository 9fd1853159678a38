#pragma once
// An owner-drawn check box: one of the eight shared pictures by its state,
// never changing its own state (the dialog does, on BN_CLICKED). A double
// click counts as a second click.

#include <string>

#include "KVLControl.h"
#include "ui/Button.h"

class KVLDialogue;
struct KVLResources;

class KVLCheckBox : public KVLControl<ui::Button> {
public:
    // The window is as large as the largest shared picture, hidden; the
    // text is its window text only (the page's label says it).
    void Create(const std::wstring& text, int32_t x, int32_t y, KVLDialogue& parent, uint16_t id);
    void SetChecked(bool checked);
    bool IsChecked() const { return m_checked; }
    void DrawItem(const ui::DrawItemRecord& item) override;
    bool Reflect(uint32_t message, uintptr_t wParam, intptr_t lParam, intptr_t& result) override;

    // The picture shown: 2 * state + (0 checked, 1 unchecked), state 0
    // normal, 1 disabled, 2 hovered, 3 focused, in that precedence.
    int32_t PictureIndex() const;

    // Posts BN_CLICKED to the dialog, as if the second press were a click.
    virtual void OnDoubleClicked();

private:
    const KVLResources* m_pictures = nullptr;
    bool                m_checked = false;
};
