#pragma once
// What every control of the launcher's dialog draws with: the pictures the
// check boxes, drop-downs and sliders share, the drop-down font, and the
// font files that the faces the controls name stand for. The dialog owns
// one and loads it (the controls' pictures are its, not the program's).

#include <array>
#include <memory>
#include <string>

#include "KVLImage.h"
#include "ui/Font.h"

namespace ui {
class Dialog;
}

struct KVLResources {
    // The font file that stands for a face: "Times New Roman" is the data
    // set's DejaVu Serif, so every picture looks the same on every machine.
    std::string FontPath(const std::wstring& face) const;

    // Loads the check-box, drop-down and slider pictures (premultiplied)
    // and the drop-down font; boxes for pictures that fail are owned by `owner`.
    void Load(ui::Dialog* owner);

    std::string                          gameFolder;  // ends without a separator; empty: the current folder
    std::array<KVLImage, 8>              checkBox;    // index = 2 * state + (0 checked, 1 unchecked)
    std::array<std::array<KVLImage, 5>, 3> dropDown;  // [piece][state]
    std::array<std::array<KVLImage, 5>, 4> slider;    // [piece][state]
    std::unique_ptr<ui::Font>            dropDownFont;
};
