/*
 * Draws a picture for each keyboard and mouse input into one atlas and writes, beside it, the
 * sprite definitions that say where each picture lies. The inputs are listed first; each is then
 * measured, placed in rows from left to right, drawn and given its definition in a single pass.
 * Measuring and drawing must agree on font and margins, or labels leave their cells. Both files
 * are written only after every input has found its place, so an earlier failure leaves the old
 * pair alone.
 */
#include "BindingArt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ArtPixels.h"
#include "ArtText.h"
#include "platform/fs/FileSystem.h"
#include "platform/gfx9/ImageBgra.h"

namespace mkguiart {
namespace {

// Both sizes also go into every definition, as the scale of its pixel coordinates.
constexpr uint32_t kAtlasWidth = 512;
constexpr uint32_t kAtlasHeight = 256;
// Height of every cell: a key cap fills it, and the 22 rows of the mouse leave one free above and
// below.
constexpr uint32_t kCellHeight = 24;

// What a cell shows of the mouse: nothing (a key), a button or the wheel lit,
// and the arrow beside it.
enum class Mouse { None, Left, Right, Middle, Wheel, Body };

struct Input {
    const char*    name;   // after "Binding"
    std::u32string label;  // a key's name, or the arrows beside the mouse
    Mouse          mouse;
};

// The order only decides where a picture lands, since the definitions carry the coordinates. An
// input needs a name of its own when its label is not plain ASCII or does not spell the name, such
// as the arrows and brackets.
std::vector<Input> Inputs() {
    std::vector<Input> inputs = {
        {"KeySpace", U"Space", Mouse::None},   {"KeyEscape", U"Esc", Mouse::None},
        {"KeyPause", U"Pause", Mouse::None},   {"KeyCtrl", U"Ctrl", Mouse::None},
        {"KeyTilde", U"~", Mouse::None},       {"KeyMinus", U"-", Mouse::None},
        {"KeyEquals", U"=", Mouse::None},      {"KeyShift", U"Shift", Mouse::None},
        {"KeyLeftBracket", U"[", Mouse::None}, {"KeyRightBracket", U"]", Mouse::None},
        {"KeyBackSlash", U"\\", Mouse::None},  {"KeyAlt", U"Alt", Mouse::None},
        {"KeySemiColon", U";", Mouse::None},   {"KeyApostrophe", U"'", Mouse::None},
        {"KeyEnter", U"Enter", Mouse::None},   {"KeyComma", U",", Mouse::None},
        {"KeyPeriod", U".", Mouse::None},      {"KeySlash", U"/", Mouse::None},
        {"KeyIns", U"Ins", Mouse::None},       {"KeyDel", U"Del", Mouse::None},
        {"KeyHome", U"Home", Mouse::None},     {"KeyEnd", U"End", Mouse::None},
        {"KeyPgUp", U"PgUp", Mouse::None},     {"KeyPgDn", U"PgDn", Mouse::None},
        {"KeyUp", U"\u2191", Mouse::None},     {"KeyDown", U"\u2193", Mouse::None},
        {"KeyLeft", U"\u2190", Mouse::None},   {"KeyRight", U"\u2192", Mouse::None},
        {"KeyTab", U"Tab", Mouse::None},       {"KeyBackspace", U"Back", Mouse::None},
        {"WASD", U"WASD", Mouse::None},
        {"MouseLeft", U"", Mouse::Left},       {"MouseRight", U"", Mouse::Right},
        {"MouseMiddle", U"", Mouse::Middle},   {"MouseBack", U"\u2190", Mouse::Body},
        {"MouseForward", U"\u2192", Mouse::Body}, {"MouseScrollUp", U"\u2191", Mouse::Wheel},
        {"MouseScrollDown", U"\u2193", Mouse::Wheel}, {"MouseZ", U"\u2195", Mouse::Wheel},
        {"MouseAxisUp", U"\u2191", Mouse::Body},   {"MouseAxisDown", U"\u2193", Mouse::Body},
        {"MouseAxisLeft", U"\u2190", Mouse::Body}, {"MouseAxisRight", U"\u2192", Mouse::Body},
        {"MouseXY", U"\u2194\u2195", Mouse::Body},
    };
    // The runs from here on have no name; NameOf builds it from the label.
    for (int f = 1; f <= 12; ++f) {
        const std::string n = std::to_string(f);
        inputs.push_back({nullptr, U"F" + std::u32string(n.begin(), n.end()), Mouse::None});
    }
    for (char c = '0'; c <= '9'; ++c) inputs.push_back({nullptr, std::u32string(1, c), Mouse::None});
    for (char c = 'A'; c <= 'Z'; ++c) inputs.push_back({nullptr, std::u32string(1, c), Mouse::None});
    // The "Num " prefix is also what NameOf looks for, so the two must change together.
    for (char c = '1'; c <= '9'; ++c) inputs.push_back({nullptr, U"Num " + std::u32string(1, c), Mouse::None});
    return inputs;
}

// The input's name after "Binding": the named ones as given, the runs from their labels
// (KeyF1, Key7, KeyQ, KeyNumPad3), as the game names its key images.
std::string NameOf(const Input& input) {
    if (input.name) return input.name;
    // Narrows each character to a byte, which is right only for ASCII labels; the arrows never get
    // here because they have names.
    std::string label(input.label.begin(), input.label.end());
    // "Num 3" becomes KeyNumPad3, while "F10" falls through to KeyF10.
    if (label.rfind("Num ", 0) == 0) return "KeyNumPad" + label.substr(4);
    return "Key" + label;
}

const Rgba kCapFace{236, 226, 204, 255};
const Rgba kCapShade{196, 182, 152, 255};
const Rgba kCapRim{70, 52, 30, 255};
const Rgba kInk{34, 26, 18, 255};
const Rgba kLit{222, 84, 40, 255};
const Rgba kLabel{246, 236, 214, 255};

// A rounded key cap filling the rectangle, lighter at the top.
void KeyCap(gfx9::ImageBgra& atlas, uint32_t left, uint32_t top, uint32_t width, uint32_t height) {
    const float radius = 4.0f;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
            // How far the pixel lies beyond the centres of the corner circles, 0 in the middle
            // part. Combined with dy it gives rounded corners and straight sides from one formula.
            const float dx = std::max({radius - fx, fx - (static_cast<float>(width) - radius), 0.0f});
            const float dy = std::max({radius - fy, fy - (static_cast<float>(height) - radius), 0.0f});
            // Negative inside the cap, 0 on its outline. The corner pixel has dx = dy = 3.5, a
            // distance of 4.95, so it lies 0.95 outside and is left out.
            const float outside = std::hypot(dx, dy) - radius;
            if (outside > 0.0f) continue;
            // On a straight side the first pixel is at -0.5 and the second at -1.5, so the rim is
            // one pixel wide there.
            const bool rim = outside > -1.2f;
            const bool lower = fy > static_cast<float>(height) - 4.0f;
            Put(atlas, left + x, top + y, rim ? kCapRim : lower ? kCapShade : kCapFace);
        }
}

// A mouse seen from above in a 16 x 22 box: two buttons over a wheel, the part lit.
void MouseBody(gfx9::ImageBgra& atlas, uint32_t left, uint32_t top, Mouse lit) {
    constexpr float kWidth = 16.0f, kHeight = 22.0f;
    for (uint32_t y = 0; y < 22; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / kWidth * 2.0f - 1.0f;
            const float v = (static_cast<float>(y) + 0.5f) / kHeight * 2.0f - 1.0f;
            // An exponent of 2.5 instead of 2 makes the outline squarer than an ellipse; 1 is the
            // edge, and the rim begins at 0.72.
            const float r = std::pow(std::fabs(u), 2.5f) + std::pow(std::fabs(v), 2.5f);
            if (r > 1.0f) continue;
            Rgba c = r > 0.72f ? kCapRim : kCapFace;
            const bool buttons = v < -0.15f && r <= 0.72f;
            // Columns 7 and 8, at u = -0.0625 and 0.0625: the line between the two buttons.
            const bool divide = buttons && std::fabs(u) < 0.08f;
            const bool wheel = std::fabs(u) < 0.2f && v > -0.7f && v < -0.25f;
            // From here each step may paint over the one before: lit button, line below the
            // buttons, line between them, wheel. The order keeps the lines and the wheel visible
            // on a lit button.
            if (buttons && ((lit == Mouse::Left && u < 0.0f) || (lit == Mouse::Right && u > 0.0f))) c = kLit;
            if (std::fabs(v + 0.15f) < 0.06f && r <= 0.72f) c = kCapRim;
            if (divide) c = kCapRim;
            // A press of the wheel and a turn of it light the same part; the arrow beside the
            // mouse tells them apart.
            if (wheel) c = (lit == Mouse::Middle || lit == Mouse::Wheel) ? kLit : kInk;
            Put(atlas, left + x, top + 1 + y, c);
        }
}

// A placed picture, with its top left corner in atlas pixels; the height is always kCellHeight.
struct Cell {
    std::string name;
    uint32_t    x, y, width;
};

// Draws one input into the cell of that width at (x, y).
void DrawInput(gfx9::ImageBgra& atlas, const Input& input, uint32_t x, uint32_t y, uint32_t width,
               const ArtFont& big, const ArtFont& small) {
    if (input.mouse == Mouse::None) {
        // One pixel narrower than the cell, which keeps a free column between neighbouring caps.
        KeyCap(atlas, x, y, width - 1, kCellHeight);
        // Labels of one or two characters take the large font, longer ones the small. CellWidth
        // repeats this choice and has to stay the same.
        const ArtFont& font = input.label.size() <= 2 ? big : small;
        font.DrawCentred(atlas, static_cast<int32_t>(x), static_cast<int32_t>(x + width - 1),
                         static_cast<int32_t>(y + kCellHeight / 2) - 1, input.label, kInk);
        return;
    }
    // The mouse takes columns 1 to 16 of the cell, and the label is centred in what remains from
    // column 17.
    MouseBody(atlas, x + 1, y, input.mouse);
    if (!input.label.empty())
        big.DrawCentred(atlas, static_cast<int32_t>(x + 17), static_cast<int32_t>(x + width),
                        static_cast<int32_t>(y + kCellHeight / 2), input.label, kLabel);
}

uint32_t CellWidth(const Input& input, const ArtFont& big, const ArtFont& small) {
    if (input.mouse != Mouse::None)
        return input.label.empty() ? 18u : 18u + static_cast<uint32_t>(big.Width(input.label)) + 2u;
    const ArtFont& font = input.label.size() <= 2 ? big : small;
    // Of the 9 extra pixels one is the gap after the cap, leaving 4 on each side of the label. The
    // minimum of 24 keeps narrow letters on a nearly square cap.
    return std::max<uint32_t>(24u, static_cast<uint32_t>(font.Width(input.label)) + 9u);
}

std::string Definition(const std::string& type, const Cell& cell) {
    // The coordinates are left, top, right and bottom, the last two just past the cell. The type
    // goes in without escaping, so names must stay free of markup characters; labels such as "<"
    // would not do.
    return "<entity>\n\t<class>guisprite</class>\n\t<type>" + type +
           "</type>\n\t<meshent>\n\t\t<class>spritemesh</class>\n\t\t<texturewidth>" + std::to_string(kAtlasWidth) +
           "</texturewidth>\n\t\t<textureheight>" + std::to_string(kAtlasHeight) +
           "</textureheight>\n\t\t<texturecoordpxl type=\"stringlist\">" + std::to_string(cell.x) + ", " +
           std::to_string(cell.y) + ", " + std::to_string(cell.x + cell.width) + ", " +
           std::to_string(cell.y + kCellHeight) +
           "</texturecoordpxl>\n\t\t<textureparam type=\"stringlist\">TexClr, resources\\images\\gui\\bindings.png"
           "</textureparam>\n\t</meshent>\n</entity>\n";
}

}  // namespace

bool WriteBindingArt(const std::string& folder) {
    // Letters as large as the cap holds: a page shows the picture only as high as its text.
    const ArtFont big(19);
    const ArtFont small(14);
    // Without both fonts no width can be measured, so nothing is drawn or written.
    if (!big.Ok() || !small.Ok()) return false;
    gfx9::ImageBgra atlas(kAtlasWidth, kAtlasHeight);
    std::vector<Input> inputs = Inputs();
    // The double press's mark, and the picture of a picture that is missing.
    inputs.push_back({"X2", U"\u00D72", Mouse::None});
    inputs.push_back({"brokenimage", U"?", Mouse::None});
    std::string definitions =
        "<!-- Written by mkguiart (tools/mkguiart/BindingArt.cpp) with bindings.png: the pictures of the player's\n"
        "     inputs that the game's binding texts name, and the picture of a missing picture. -->\n";
    uint32_t x = 0, y = 0;
    for (const Input& input : inputs) {
        const uint32_t width = CellWidth(input, big, small);
        // A cell may end exactly at 512. At x = 500 a width of 24 would reach 524, so it starts
        // the next row.
        if (x + width > kAtlasWidth) {
            x = 0;
            y += kCellHeight;
        }
        // Ten rows of 24 fit into 256; an eleventh would end at 264. More inputs than that need a
        // larger atlas.
        if (y + kCellHeight > kAtlasHeight) {
            std::fprintf(stderr, "mkguiart: the inputs' pictures do not fit bindings.png\n");
            return false;
        }
        DrawInput(atlas, input, x, y, width, big, small);
        const std::string name = NameOf(input);
        // The missing picture's type goes without the prefix that all other inputs get.
        const std::string type = name == "brokenimage" ? name : "Binding" + name;
        definitions += Definition(type, {name, x, y, width});
        x += width;
    }
    bool ok = WriteArt(folder, "bindings.png", atlas);
    const std::string path = folder + "/bindings.xnt";
    // Attempted even when the atlas failed; either failure makes the result false.
    if (!plat::fs::WriteFileReplacing(plat::fs::Current(), path, definitions)) {
        std::fprintf(stderr, "mkguiart: could not write %s\n", path.c_str());
        ok = false;
    }
    return ok;
}

}  // namespace mkguiart
