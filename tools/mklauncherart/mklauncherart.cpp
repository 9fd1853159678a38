// mklauncherart FOLDER: draws the launcher's pictures into FOLDER (made when
// missing), named by their resource ids: the check boxes (1001-1008), the
// drop-down pieces (1009-1019), the slider pieces (1020-1031) and the button
// ovals (1032-1035) as PNG with alpha, the two backgrounds (1036 the title page,
// 1037 a compass rose over a dark sea) as 640 x 480 JPEG, and the window's
// icon (102) as PNG. Every file replaces the old one whole.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <functional>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <stb_image_write.h>

#include "platform/fs/FileSystem.h"
#include "platform/gfx9/ImageBgra.h"
#include "platform/gfx9/PngWriter.h"

namespace {

// Draws small pictures from distance functions and writes them out as image files. A shape is a
// function giving the signed distance from a pixel centre to its edge; the canvas turns that into
// a soft-edged coverage and blends the shape's colour over what is already there, so the order of
// the paint calls is the order of the layers. The drawing functions each return a finished canvas,
// and main pairs it with a resource id and hands it to the PNG or JPEG writer. Colour channels run
// from 0 to 255 while alpha runs from 0 to 1, and alpha is not multiplied into the channels until
// two colours are blended.
struct Colour {
    float r, g, b, a;
};

// Clamping t lets callers pass raw gradient positions: past either end the end colour simply
// holds. Alpha is mixed along with the channels.
Colour Mix(Colour a, Colour b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Source over destination, straight alpha.
Colour Over(Colour top, Colour below) {
    // With half-transparent paint over an opaque pixel, a is 0.5 + 1 * 0.5 = 1 and each channel
    // becomes the plain average of the two. Dividing by a undoes the weighting so that the result
    // is straight alpha again; two fully transparent colours would divide by zero, hence the early
    // return.
    const float a = top.a + below.a * (1 - top.a);
    if (a <= 0) return {0, 0, 0, 0};
    auto channel = [&](float t, float b) { return (t * top.a + b * below.a * (1 - top.a)) / a; };
    return {channel(top.r, below.r), channel(top.g, below.g), channel(top.b, below.b), a};
}

constexpr Colour kBronze{176, 124, 58, 1};
constexpr Colour kBronzeDark{90, 56, 22, 1};
constexpr Colour kBronzeLight{230, 190, 118, 1};
constexpr Colour kGreen{60, 200, 70, 1};
constexpr Colour kCream{255, 236, 190, 1};

// The weights add up to 1, so white stays at 255 and black at 0. Alpha is kept, which leaves soft
// edges and see-through parts as they were.
Colour Grey(Colour c) {
    const float y = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    return {y, y, y, c.a};
}
// The white it mixes towards takes c's own alpha, so only the channels move and the opacity does
// not.
Colour Lighter(Colour c, float by) { return Mix(c, Colour{255, 255, 255, c.a}, by); }

// The picture a state draws: its base colours and what it adds.
enum class State { Normal, Hovered, Focused, FocusedHovered, Disabled };

// Focused falls through to the plain colour; focus is shown by extra marks that the drawing
// functions add, not by a change of shade.
Colour Tint(Colour c, State state) {
    if (state == State::Disabled) return Grey(c);
    if (state == State::Hovered || state == State::FocusedHovered) return Lighter(c, 0.25f);
    return c;
}
bool Framed(State state) { return state == State::Focused || state == State::FocusedHovered; }

// Coverage of a shape at a pixel centre from its signed distance (negative inside).
float Cover(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

class Picture {
public:
    // The canvas starts fully transparent, so whatever no shape covers stays see-through in the
    // PNG. Widening before the multiplication keeps the pixel count from being computed in 32
    // bits.
    Picture(uint32_t width, uint32_t height) : w(width), h(height), pixels(static_cast<std::size_t>(width) * height, {0, 0, 0, 0}) {}
    // Paints colour over every pixel where the distance function covers it.
    void Paint(const std::function<float(float, float)>& distance, const std::function<Colour(float, float)>& colour) {
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                // Distances are measured at pixel centres, so pixel 0 is sampled at 0.5. A shape
                // whose edge lies at 1.0 therefore fills pixel 1 completely: the distance there is
                // -0.5 and the coverage 1.
                const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
                const float cover = Cover(distance(px, py));
                if (cover <= 0) continue;
                // The colour function runs only for covered pixels. Coverage scales its alpha,
                // which is what softens the edge: an opaque colour at distance 0 goes on with
                // alpha 0.5.
                Colour c = colour(px, py);
                c.a *= cover;
                Colour& at = pixels[static_cast<std::size_t>(y) * w + x];
                at = Over(c, at);
            }
    }
    void Fill(const std::function<Colour(float, float)>& colour) {
        // A distance of -1 everywhere gives full coverage, so the colour's own alpha alone decides
        // how much of the old picture shows through.
        Paint([](float, float) { return -1.0f; }, colour);
    }
    gfx9::ImageBgra Image() const {
        gfx9::ImageBgra image(w, h);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            const Colour& c = pixels[i];
            // The target holds four bytes a pixel in the order blue, green, red, alpha, in the
            // same row order as pixels. Adding 0.5 rounds to nearest, and clamping first keeps the
            // largest value at 255.5, which still truncates to 255.
            uint8_t* p = image.Data() + i * 4;
            p[0] = static_cast<uint8_t>(std::clamp(c.b, 0.0f, 255.0f) + 0.5f);
            p[1] = static_cast<uint8_t>(std::clamp(c.g, 0.0f, 255.0f) + 0.5f);
            p[2] = static_cast<uint8_t>(std::clamp(c.r, 0.0f, 255.0f) + 0.5f);
            p[3] = static_cast<uint8_t>(std::clamp(c.a, 0.0f, 1.0f) * 255.0f + 0.5f);
        }
        return image;
    }
    // Pixels are stored row by row, so (x, y) is at y * w + x and the vector must keep w * h
    // entries. DottedFrame and Letter write into it directly with that formula.
    uint32_t w, h;
    std::vector<Colour> pixels;
};

// Signed distance to a box with centre (cx, cy), half sizes hw and hh and corner radius r. For the
// check box (centre 10, half size 9, radius 3) the point (1, 10) gives qx = 3 and qy = -6, so 3 +
// 0 - 3 = 0, on the edge; the centre gives 0 - 6 - 3 = -9.
float RoundedBox(float x, float y, float cx, float cy, float hw, float hh, float r) {
    const float qx = std::abs(x - cx) - hw + r, qy = std::abs(y - cy) - hh + r;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}
// Exact for a circle and an approximation otherwise: k is 1 on the edge, and the excess is scaled
// by the shorter radius. One pixel beyond the long end of the button's 49.5 by 24.5 oval reads as
// about 0.5, so the edge is softer there than at the top.
float Ellipse(float x, float y, float cx, float cy, float rx, float ry) {
    const float k = std::hypot((x - cx) / rx, (y - cy) / ry);
    return (k - 1.0f) * std::min(rx, ry);
}
float Segment(float x, float y, float ax, float ay, float bx, float by, float width) {
    const float dx = bx - ax, dy = by - ay;
    // t is the nearest point's position along the line, and clamping it to the ends gives the
    // stroke round caps. The two end points must differ, because the squared length is the
    // divisor.
    const float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(x - ax - t * dx, y - ay - t * dy) - width / 2;
}
// A dotted outline: covered on every other pixel along the box's edge.
void DottedFrame(Picture& p, float left, float top, float right, float bottom, Colour c) {
    for (uint32_t y = 0; y < p.h; ++y)
        for (uint32_t x = 0; x < p.w; ++x) {
            // Whole pixel indices are used here, not centres, so the exact comparisons need
            // whole-number bounds. A bound outside the picture matches no pixel, which drops that
            // side of the frame.
            const float px = static_cast<float>(x), py = static_cast<float>(y);
            const bool edge = ((px == left || px == right) && py >= top && py <= bottom) ||
                              ((py == top || py == bottom) && px >= left && px <= right);
            if (edge && (x + y) % 2 == 0) {
                Colour& at = p.pixels[static_cast<std::size_t>(y) * p.w + x];
                at = Over(c, at);
            }
        }
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    if (plat::fs::WriteFileReplacing(plat::fs::Current(), path, bytes)) return true;
    std::fprintf(stderr, "mklauncherart: could not write %s\n", path.c_str());
    return false;
}
// An empty encoding counts as a failure and is never written, so it cannot replace an existing
// picture.
bool WritePng(const std::string& folder, uint32_t id, const Picture& picture) {
    const std::vector<uint8_t> png = gfx9::WritePng(picture.Image(), true);
    return !png.empty() && WriteFile(folder + "/" + std::to_string(id) + ".png", std::string(png.begin(), png.end()));
}
// The JPEG encoder delivers its output in pieces through this callback; context is the string that
// collects them in order.
void AppendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}
// Alpha is dropped here, which suits pictures that begin with an opaque Fill: painting over an
// opaque pixel leaves it opaque. The encoder takes three bytes a pixel in red, green, blue order,
// unlike Image, and 90 is its quality setting.
bool WriteJpeg(const std::string& folder, uint32_t id, const Picture& picture) {
    std::vector<uint8_t> rgb;
    for (const Colour& c : picture.pixels)
        for (float v : {c.r, c.g, c.b}) rgb.push_back(static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f));
    std::string bytes;
    if (!stbi_write_jpg_to_func(AppendBytes, &bytes, static_cast<int>(picture.w), static_cast<int>(picture.h), 3,
                                rgb.data(), 90))
        return false;
    return WriteFile(folder + "/" + std::to_string(id) + ".jpg", bytes);
}

// A bronze metal fill: lighter at the top, darker at the bottom.
std::function<Colour(float, float)> Metal(float height, State state) {
    // The values are captured by copy because the returned function outlives this call.
    return [height, state](float, float y) { return Tint(Mix(kBronzeLight, kBronzeDark, y / height), state); };
}

Picture CheckBox(bool checked, State state) {
    Picture p(20, 20);
    p.Paint([](float x, float y) { return RoundedBox(x, y, 10, 10, 9, 9, 3); },
            [state](float, float) { return Tint(kBronzeDark, state); });
    // The face's half size of 7.5 inside the outer 9 leaves a 1.5 pixel rim of the dark bronze
    // visible.
    p.Paint([](float x, float y) { return RoundedBox(x, y, 10, 10, 7.5f, 7.5f, 2); }, Metal(20, state));
    if (state == State::Hovered)
        p.Paint([](float x, float y) { return std::abs(RoundedBox(x, y, 10, 10, 9, 9, 3)) - 0.7f; },
                [](float, float) { return Colour{255, 240, 180, 0.9f}; });
    // The minimum of two distances is the union of the shapes; both strokes share the point (8.5,
    // 14.5), so they join without a gap. The tick is greyed when disabled but does not go through
    // Tint, so its green is the same under the pointer.
    if (checked) {
        const Colour tick = state == State::Disabled ? Grey(kGreen) : kGreen;
        p.Paint([](float x, float y) {
            return std::min(Segment(x, y, 5, 10, 8.5f, 14.5f, 2.6f), Segment(x, y, 8.5f, 14.5f, 15.5f, 5, 2.6f));
        }, [tick](float, float) { return tick; });
    }
    if (Framed(state)) DottedFrame(p, 1, 1, 18, 18, {255, 255, 255, 1});
    return p;
}

// The drop-down's pieces: 0 the left cap, 1 the middle, 2 the right cap with the arrow.
Picture DropDownPiece(int piece, State state, bool arrowLit) {
    // The widths add up to the 46 pixel face: the pieces show its columns 0 to 15, 15 to 19 and 19
    // to 46. The offsets below move each piece to its place, so widths, offsets and faceWidth must
    // change together or the joins no longer meet.
    const uint32_t widths[3] = {15, 4, 27};
    Picture p(widths[piece], 30);
    const float w = static_cast<float>(p.w);
    // The face is one long rounded box cut into three: each piece draws its part.
    const float offset = piece == 0 ? 0.0f : (piece == 1 ? -15.0f : -(46.0f - 27.0f));
    const float faceWidth = 46.0f;
    p.Paint([offset, faceWidth](float x, float y) { return RoundedBox(x - offset, y, faceWidth / 2, 15, faceWidth / 2 - 0.5f, 14.5f, 8); },
            [state](float, float) { return Tint(kBronzeDark, state); });
    // The dark inner field leaves a 2 pixel bronze border at the sides and at the top and bottom.
    // It uses the same offset, so the border also runs on across the joins.
    p.Paint([offset, faceWidth](float x, float y) { return RoundedBox(x - offset, y, faceWidth / 2, 15, faceWidth / 2 - 2.0f, 13, 7); },
            [state](float, float y) { return Tint(Mix(Colour{60, 40, 20, 1}, Colour{30, 20, 10, 1}, y / 30), state); });
    if (piece == 2) {
        // arrowLit brightens only the button under the arrow, independently of state, which tints
        // the whole piece.
        const Colour button = arrowLit ? Lighter(kBronze, 0.35f) : kBronze;
        p.Paint([w](float x, float y) { return RoundedBox(x, y, w - 12, 15, 9, 10, 4); },
                [state, button](float, float y) { return Tint(Mix(Lighter(button, 0.2f), kBronzeDark, y / 30), state); });
        p.Paint([w](float x, float y) {
            // A triangle pointing down.
            const float cx = w - 12, top = 12, bottom = 19;
            // The half width shrinks from 5.6 at the top (7 * 0.8) to 0 at the tip. The maximum of
            // the three distances below is the intersection of the half planes, so a pixel counts
            // only when it is inside each of them.
            const float half = (bottom - y) * 0.8f;
            const float inside = std::max({top - y, y - bottom, std::abs(x - cx) - half});
            return inside;
        }, [state](float, float) { return Tint(kCream, state); });
    }
    if (Framed(state)) {
        // The frame has to run on through the pieces, so its sides at a join are put at -1 or w,
        // where no pixel lies. Only the outer ends, 4 in the left cap and w - 5 in the right, get
        // a vertical line.
        const float left = piece == 0 ? 4.0f : -1.0f, right = piece == 2 ? w - 5 : w;
        DottedFrame(p, left, 4, right, 25, {255, 255, 255, 0.9f});
    }
    return p;
}

// The slider's pieces: 0 the thumb, 1 the left cap, 2 the middle, 3 the right cap.
Picture SliderPiece(int piece, State state) {
    if (piece == 0) {
        Picture p(20, 20);
        p.Paint([](float x, float y) { return Ellipse(x, y, 10, 10, 9.5f, 9.5f); },
                [state](float, float) { return Tint(kBronzeDark, state); });
        // The gradient is centred on (7, 7), up and left of the thumb's middle, which makes the
        // ball look lit from that side.
        p.Paint([](float x, float y) { return Ellipse(x, y, 10, 10, 8, 8); },
                [state](float x, float y) { return Tint(Mix(kBronzeLight, kBronze, std::hypot(x - 7, y - 7) / 10), state); });
        return p;
    }
    // The thumb has returned by now, so entry 0 only keeps the indices in line with the piece
    // numbers.
    const uint32_t widths[4] = {0, 10, 1, 10};
    Picture p(widths[piece], 20);
    const float w = static_cast<float>(p.w);
    // An end that meets a neighbour is pushed 20 pixels outside the picture, so the bar reaches
    // the join at full strength instead of fading out. The real ends lie 5 pixels in from the
    // caps' outer sides.
    const float left = piece == 1 ? 5.0f : -20.0f, right = piece == 3 ? w - 5 : w + 20;
    p.Paint([left, right](float x, float y) { return std::max({left - x, x - right, std::abs(y - 10) - 3.0f}); },
            [state](float, float) { return Tint(Colour{40, 28, 14, 1}, state); });
    p.Paint([left, right](float x, float y) { return std::max({left + 1 - x, x - right + 1, std::abs(y - 10) - 1.5f}); },
            [state](float, float) { return Tint(kBronze, state); });
    // The two focus lines fall exactly on the centres of rows 1 and 18: the distance there is
    // -0.5, full coverage, and in the next row 0.5, none. They depend on y alone, so they run on
    // unbroken however often the middle piece is repeated.
    if (Framed(state))
        p.Paint([](float, float y) { return std::min(std::abs(y - 1.5f), std::abs(y - 18.5f)) - 0.5f; },
                [](float, float) { return Colour{255, 240, 200, 0.8f}; });
    return p;
}

Picture Button(State state) {
    Picture p(100, 50);
    p.Paint([](float x, float y) { return Ellipse(x, y, 50, 25, 49.5f, 24.5f); },
            [state](float, float) { return Tint(kBronzeDark, state); });
    p.Paint([](float x, float y) { return Ellipse(x, y, 50, 25, 46.5f, 21.5f); }, Metal(50, state));
    p.Paint([](float x, float y) { return Ellipse(x, y, 50, 25, 40, 16); },
            [state](float, float y) { return Tint(Mix(Colour{120, 78, 30, 1}, Colour{70, 44, 16, 1}, y / 50), state); });
    // The ring lies midway in the bronze band between the outer oval and the dark centre.
    if (state == State::Focused) {
        p.Paint([](float x, float y) {
            const float ring = std::abs(Ellipse(x, y, 50, 25, 43.5f, 19)) - 0.6f;
            // Halving x undoes the oval's stretch, so the dashes are spread more evenly. Adding 10
            // keeps the angle positive, as fmod would otherwise return negative values; about half
            // of each 0.35 radian step is drawn, and the returned 1 means no coverage in the gaps.
            const float angle = std::atan2(y - 25, (x - 50) / 2.0f);
            return std::fmod(angle + 10.0f, 0.35f) < 0.18f ? ring : 1.0f;
        }, [](float, float) { return Colour{255, 236, 190, 1}; });
    }
    return p;
}

// Letters text centred on (cx, cy) in the data set's bold serif.
void Letter(Picture& p, const char* text, float cx, float cy, int pixels, Colour colour) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    const std::string path = std::string(KESTRION_ART_FONT_DIR) + "/DejaVuSerif-Bold.ttf";
    // Failure to load the font leaves the picture unlettered and is not passed on to the caller.
    // Releasing the library also releases a face opened from it, so the second failure path needs
    // no separate call.
    if (FT_Init_FreeType(&library) != 0) return;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0 || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) != 0) {
        std::fprintf(stderr, "mklauncherart: no font %s; the title is not lettered\n", path.c_str());
        FT_Done_FreeType(library);
        return;
    }
    // A first pass adds up the advances so that the text can be centred. Advances are in 64ths of
    // a pixel, and both passes cut them to whole pixels in the same way, so the measured width
    // matches the drawn one. Each char is taken as a character code, so the text must be plain
    // ASCII.
    int width = 0;
    for (const char* c = text; *c; ++c)
        if (FT_Load_Char(face, static_cast<FT_ULong>(*c), FT_LOAD_DEFAULT) == 0) width += static_cast<int>(face->glyph->advance.x >> 6);
    int x = static_cast<int>(cx) - width / 2;
    // The baseline goes a third of the letter size below the centre, which puts capitals roughly
    // around cy: for size 44 and cy 60 it is 60 + 14 = 74.
    const int baseline = static_cast<int>(cy) + pixels / 3;
    for (const char* c = text; *c; ++c) {
        if (FT_Load_Char(face, static_cast<FT_ULong>(*c), FT_LOAD_RENDER) != 0) continue;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row)
            for (unsigned column = 0; column < bitmap.width; ++column) {
                // bitmap_left is counted from the pen position and bitmap_top upwards from the
                // baseline, hence the subtraction while rows run down. Pixels beyond the picture
                // are skipped, so long text is cut off rather than written out of bounds.
                const int px = x + face->glyph->bitmap_left + static_cast<int>(column);
                const int py = baseline - face->glyph->bitmap_top + static_cast<int>(row);
                if (px < 0 || py < 0 || px >= static_cast<int>(p.w) || py >= static_cast<int>(p.h)) continue;
                Colour c2 = colour;
                // The rendered glyph holds one coverage byte a pixel. Rows are pitch bytes apart,
                // which may be more than the glyph's width.
                c2.a *= bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + column] / 255.0f;
                Colour& at = p.pixels[static_cast<std::size_t>(py) * p.w + static_cast<std::size_t>(px)];
                at = Over(c2, at);
            }
        x += static_cast<int>(face->glyph->advance.x >> 6);
    }
    // The face must go before the library that owns it.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

Picture TitleBackground() {
    Picture p(640, 480);
    p.Fill([](float, float y) {
        // The horizon is at y = 300. Above it the mix runs from dark blue at the top to orange at
        // the horizon; below it the 180 remaining rows darken towards the bottom.
        if (y < 300) return Mix(Colour{250, 180, 100, 1}, Colour{40, 50, 110, 1}, 1 - y / 300);
        return Mix(Colour{30, 60, 90, 1}, Colour{8, 16, 32, 1}, (y - 300) / 180);
    });
    // The disc is centred on the horizon, so its upper half is the sun and its fainter lower half
    // reads as a reflection in the water.
    p.Paint([](float x, float y) { return Ellipse(x, y, 420, 300, 70, 70); },
            [](float, float y) { return Colour{255, 210, 120, y < 300 ? 1.0f : 0.35f}; });
    // Eight wavy lines start at y = 310 and follow 20 pixels apart. The distance is taken straight
    // up and down, which is close enough because the slope never exceeds 3 / 25.
    for (int band = 0; band < 8; ++band) {
        const float y0 = 310.0f + static_cast<float>(band) * 20.0f;
        p.Paint([y0](float x, float y) { return std::abs(y - y0 - 3.0f * std::sin(x / 25.0f)) - 1.0f; },
                [](float, float) { return Colour{200, 160, 90, 0.35f}; });
    }
    // A bird in flight, the game's mark.
    p.Paint([](float x, float y) {
        return std::min(Segment(x, y, 300, 170, 360, 140, 7), Segment(x, y, 360, 140, 420, 170, 7));
    }, [](float, float) { return Colour{40, 24, 10, 1}; });
    // A bronze plate behind the title text the buttons stand beside: it starts right of the Play
    // button (x 144 to 244), which would otherwise stand over its left end.
    p.Paint([](float x, float y) { return RoundedBox(x, y, 436, 60, 180, 32, 12); },
            [](float, float y) { return Mix(kBronzeLight, kBronzeDark, (y - 28) / 64); });
    // Drawn last and centred on the plate's own centre, so the letters lie on top of it.
    Letter(p, "KESTRION", 436, 60, 44, Colour{60, 36, 12, 1});
    return p;
}

Picture CompassBackground() {
    Picture p(640, 480);
    p.Fill([](float x, float y) {
        const float wave = 0.5f + 0.5f * std::sin(x / 37.0f + std::sin(y / 23.0f) * 2.0f);
        // wave stays within 0 and 1, and the second factor falls from 1 at the top to 0.5 at the
        // bottom, so the lighter blue fades with depth.
        return Mix(Colour{6, 18, 34, 1}, Colour{14, 34, 58, 1}, wave * (1 - y / 960));
    });
    const float cx = 320, cy = 240;
    p.Paint([cx, cy](float x, float y) { return std::abs(Ellipse(x, y, cx, cy, 170, 170)) - 2; },
            [](float, float) { return Colour{176, 124, 58, 0.6f}; });
    p.Paint([cx, cy](float x, float y) { return std::abs(Ellipse(x, y, cx, cy, 150, 150)) - 1; },
            [](float, float) { return Colour{176, 124, 58, 0.45f}; });
    for (int point = 0; point < 8; ++point) {
        // Steps of 45 degrees, clockwise from straight up, since y grows downwards: point 0 has
        // its tip at (320, 80) and point 2 at (480, 240). Even points are the long ones.
        const float angle = static_cast<float>(point) * 3.14159265f / 4;
        const float length = point % 2 == 0 ? 160.0f : 95.0f;
        const float tx = cx + length * std::sin(angle), ty = cy - length * std::cos(angle);
        // This offset is at right angles to the point's direction and gives the two base corners,
        // 18 pixels to either side of the centre.
        const float wx = 18 * std::cos(angle), wy = 18 * std::sin(angle);
        p.Paint([=](float x, float y) {
            // A kite from the centre to the tip, as two triangles' half planes.
            auto side = [&](float ax, float ay, float bx, float by) {
                const float ex = bx - ax, ey = by - ay;
                // The cross product divided by the edge's length is the signed distance to the
                // line through it; its sign tells the side.
                return ((x - ax) * ey - (y - ay) * ex) / std::hypot(ex, ey);
            };
            const float lx = cx + wx, ly = cy + wy, rx = cx - wx, ry = cy - wy;
            // For point 0 the pixel position (320, 200) gives about 13.4, 13.4 and 40. The signs
            // agree, so the negated maximum is -13.4 and the position is inside.
            const float a = side(lx, ly, tx, ty), b = side(tx, ty, rx, ry), c = side(rx, ry, lx, ly);
            // Inside is where all three agree, whichever way round the corners run.
            return std::min(std::max({a, b, c}), std::max({-a, -b, -c}));
        }, [point](float, float) { return point % 2 == 0 ? Colour{200, 150, 80, 0.55f} : Colour{140, 100, 50, 0.45f}; });
    }
    return p;
}

Picture Icon() {
    Picture p(32, 32);
    p.Paint([](float x, float y) { return Ellipse(x, y, 16, 16, 15, 15); }, Metal(32, State::Normal));
    p.Paint([](float x, float y) { return std::min(Segment(x, y, 16, 4, 16, 28, 3), Segment(x, y, 4, 16, 28, 16, 3)); },
            [](float, float) { return Colour{60, 36, 12, 1}; });
    return p;
}

}  // namespace

// Returns 0 when every picture was written, 1 when at least one failed and 2 for wrong arguments.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mklauncherart FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::error_code made;
    // The error_code form reports failure without throwing; the exit code rests on the writes that
    // follow.
    std::filesystem::create_directories(folder, made);
    bool ok = true;
    // Check boxes: checked and unchecked of normal, disabled, hovered, focused.
    const State checkStates[4] = {State::Normal, State::Disabled, State::Hovered, State::Focused};
    // Each state takes two ids, unchecked first: s = 1, disabled, gives 1003 and 1004. As &= does
    // not short-circuit, one failed picture does not stop the ones after it.
    for (int s = 0; s < 4; ++s) {
        ok &= WritePng(folder, static_cast<uint32_t>(1001 + 2 * s), CheckBox(false, checkStates[s]));
        ok &= WritePng(folder, static_cast<uint32_t>(1002 + 2 * s), CheckBox(true, checkStates[s]));
    }
    // The ids run by piece, then normal, focused, disabled; the right cap has an extra picture
    // with the lit arrow after normal and after focused.
    ok &= WritePng(folder, 1009, DropDownPiece(0, State::Normal, false));
    ok &= WritePng(folder, 1010, DropDownPiece(0, State::Focused, false));
    ok &= WritePng(folder, 1011, DropDownPiece(0, State::Disabled, false));
    ok &= WritePng(folder, 1012, DropDownPiece(1, State::Normal, false));
    ok &= WritePng(folder, 1013, DropDownPiece(1, State::Focused, false));
    ok &= WritePng(folder, 1014, DropDownPiece(1, State::Disabled, false));
    ok &= WritePng(folder, 1015, DropDownPiece(2, State::Normal, false));
    ok &= WritePng(folder, 1016, DropDownPiece(2, State::Normal, true));
    ok &= WritePng(folder, 1017, DropDownPiece(2, State::Focused, false));
    ok &= WritePng(folder, 1018, DropDownPiece(2, State::Focused, true));
    ok &= WritePng(folder, 1019, DropDownPiece(2, State::Disabled, false));
    for (int piece = 1; piece <= 3; ++piece) {
        // The left cap starts at 1020, the middle at 1023 and the right cap at 1026. The thumb
        // follows at 1029, with hovered where the other pieces have focused.
        const uint32_t first = static_cast<uint32_t>(1020 + 3 * (piece - 1));
        ok &= WritePng(folder, first, SliderPiece(piece, State::Normal));
        ok &= WritePng(folder, first + 1, SliderPiece(piece, State::Focused));
        ok &= WritePng(folder, first + 2, SliderPiece(piece, State::Disabled));
    }
    ok &= WritePng(folder, 1029, SliderPiece(0, State::Normal));
    ok &= WritePng(folder, 1030, SliderPiece(0, State::Hovered));
    ok &= WritePng(folder, 1031, SliderPiece(0, State::Disabled));
    ok &= WritePng(folder, 1032, Button(State::Normal));
    ok &= WritePng(folder, 1033, Button(State::Hovered));
    ok &= WritePng(folder, 1034, Button(State::Focused));
    ok &= WritePng(folder, 1035, Button(State::Disabled));
    ok &= WriteJpeg(folder, 1036, TitleBackground());
    ok &= WriteJpeg(folder, 1037, CompassBackground());
    ok &= WritePng(folder, 102, Icon());
    return ok ? 0 : 1;
}
