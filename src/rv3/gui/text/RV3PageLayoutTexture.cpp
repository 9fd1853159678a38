/*
 * Keeps a page's markup, its texture and the links found by layout, and walks the markup anew for
 * each question asked of the page. Render, Measure, FindCharAtPos and FindRectOfChar each build a
 * short-lived policy and call Layout; the walk reports finished lines through ProcessElements, and
 * the hooks' answers decide whether it goes on. Changes of markup, size or hovered link only set
 * dirty, and the next Render redraws. Anchors point into the markup, so they are dropped before it
 * is replaced.
 */
#include "rv3/gui/text/RV3PageLayoutTexture.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "platform/gfx9/Gfx9Types.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/gui/RV3EntityGUIWindow.h"
#include "rv3/gui/RV3GUIHost.h"
#include "rv3/gui/text/RV3FontFace.h"
#include "rv3/gui/text/RV3PageLayoutWalk.h"
#include "rv3/resources/RV3BoundStateCache.h"
#include "rv3/resources/RV3DynamicTextureResource.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/xml/RV3XMLDataAny.h"

namespace {

// The next power of two at or above size, computed wide so that sizes above
// 2^30 give 2^31 instead of overflowing; 0 stays 0 (no texture).
uint32_t RoundUpToPowerOfTwo(int32_t size) {
    // Negative sizes give 0 as well; 600 gives 1024 and 512 stays 512.
    if (size <= 0) return 0;
    uint64_t power = 1;
    while (power < static_cast<uint64_t>(size)) power <<= 1;
    return static_cast<uint32_t>(power);
}

// True only for a device that demands powers of two without the conditional exemption. With no
// state cache to ask, sizes are left unrounded.
bool DeviceNeedsPowerOfTwo() {
    const RV3BoundStateCache* state = RV3ResourceManager::CurrentStateCache();
    if (!state) return false;
    const uint32_t caps = state->GetDeviceCaps().TextureCaps;
    return (caps & gfx9::D3DPTEXTURECAPS_POW2) != 0 && (caps & gfx9::D3DPTEXTURECAPS_NONPOW2CONDITIONAL) == 0;
}

// The edges themselves are outside, so an empty rectangle contains no point.
bool Contains(const RV3PageLayoutTexture::Rect& r, int32_t x, int32_t y) {
    return r.left < x && x < r.right && r.top < y && y < r.bottom;
}

}  // namespace

RV3PageLayoutTexture::RV3PageLayoutTexture(RV3GUIHost* application_, RV3FontManager* fonts_)
    : application(application_), fonts(fonts_) {}

RV3PageLayoutTexture::~RV3PageLayoutTexture() {
    anchors.clear();
    ReleaseTexture();
}

void RV3PageLayoutTexture::ReleaseTexture() {
    if (texture) texture->DecRef();
    texture = nullptr;
}

template <class Replace>
bool RV3PageLayoutTexture::ReplaceMarkup(const RV3XMLTree& tree, Replace replace) {
    // Equal markup keeps the hover, the anchors and the drawn texture, and TakeXML then leaves the
    // caller's tree as it was.
    if (markup.IsEqual(tree)) return false;
    hoveredAnchor = nullptr;
    anchors.clear();
    replace();
    dirty = true;
    return true;
}

bool RV3PageLayoutTexture::SetXML(const RV3XMLTree& tree) {
    return ReplaceMarkup(tree, [&] { markup.Assign(tree); });
}

bool RV3PageLayoutTexture::TakeXML(RV3XMLTree& tree) {
    return ReplaceMarkup(tree, [&] { markup.MoveFrom(tree); });
}

void RV3PageLayoutTexture::SetSize(const Size& size) {
    if (size.width == width && size.height == height) return;
    width = size.width;
    height = size.height;
    uint32_t newWidth = static_cast<uint32_t>(std::max(width, 0));
    uint32_t newHeight = static_cast<uint32_t>(std::max(height, 0));
    if (DeviceNeedsPowerOfTwo()) {
        newWidth = RoundUpToPowerOfTwo(width);
        newHeight = RoundUpToPowerOfTwo(height);
    }
    // Going from 600 to 700 pixels wide on a power-of-two device gives 1024 both times, so the
    // texture is kept and only redrawn.
    if (newWidth != textureWidth || newHeight != textureHeight) {
        textureWidth = newWidth;
        textureHeight = newHeight;
        ReleaseTexture();
    }
    dirty = true;
}

void RV3PageLayoutTexture::Invalidate() {
    hoveredAnchor = nullptr;
    anchors.clear();
    dirty = true;
}

void RV3PageLayoutTexture::Render(float /*frameTime*/) {
    if (textureWidth == 0 || textureHeight == 0) return;
    if (!texture || !texture->IsCached()) {
        RV3ResourceManager* resources = application ? application->GetResourceManager() : nullptr;
        if (!resources) return;
        RV3DynamicTextureResource* made =
            resources->CreateDynamicTexture(textureWidth, textureHeight, gfx9::D3DFMT_A8R8G8B8, 1, std::string());
        if (!made) return;
        // The old reference is dropped only once a replacement exists; a failed creation returned
        // above and is tried again at the next Render.
        ReleaseTexture();
        texture = made;
        dirty = true;
    }
    if (!dirty) return;
    RV3ProfileScope section("renderingtext", __LINE__);
    RenderPolicy policy(*this);
    policy.Layout(true);
    // Cleared after the walk, so an exception from it leaves the page due for another draw.
    dirty = false;
}

RV3PageLayoutTexture::Size RV3PageLayoutTexture::Measure(bool wrapLines) {
    const bool configured = wrap;
    if (!wrapLines) wrap = false;
    // The policy works on this page itself, so the setting is changed in place and has to be put
    // back even when the walk raises.
    struct RestoreWrap {
        bool& wrap;
        bool  value;
        ~RestoreWrap() { wrap = value; }
    } restore{wrap, configured};
    MeasurePolicy policy(*this);
    policy.Layout(false);
    return {policy.maxWidth, policy.maxHeight};
}

int32_t RV3PageLayoutTexture::FindCharAtPos(const Point& point, std::wstring_view text) {
    // The result starts as the text's length, which is the answer when no glyph of the text
    // changes it.
    FindCharAtPosPolicy policy(*this, point, text);
    policy.Layout(false);
    return policy.result;
}

RV3PageLayoutTexture::Rect RV3PageLayoutTexture::FindRectOfChar(const wchar_t* character) {
    FindRectOfCharPolicy policy(*this, character);
    policy.Layout(false);
    if (!policy.found)
        RV3_THROW(RV3XMLException, std::string("Could not find character with FindRectOfCharPolicy."),
                  "RV3PageLayoutTexture");
    return policy.result;
}

void RV3PageLayoutTexture::SetHoverPoint(const Point& point) {
    // The smallest int means "no point"; with a negative scroll offset it would not even be a sum.
    constexpr int32_t kNone = std::numeric_limits<int32_t>::min();
    const bool none = point.x == kNone || point.y == kNone;
    // Anchor rectangles are in page pixels: with scrollY 100, a view point at 20 is tested as 120.
    const int32_t px = none ? 0 : point.x + scrollX;
    const int32_t py = none ? 0 : point.y + scrollY;
    for (const AnchorRecord& anchor : anchors)
        for (const Rect& r : anchor.rects)
            if (!none && Contains(r, px, py)) {
                if (anchor.element != hoveredAnchor) {
                    hoveredAnchor = anchor.element;
                    dirty = true;
                }
                return;
            }
    if (hoveredAnchor) {
        hoveredAnchor = nullptr;
        dirty = true;
    }
}

bool RV3PageLayoutTexture::FindAnchor(const std::wstring& id, RV3XMLTree*& element, Rect& rect) const {
    for (const AnchorRecord& anchor : anchors) {
        const RV3XMLDataAny* value = anchor.element->FindAttribute(L"id");
        if (!value || value->GetString().Get() != id) continue;
        element = anchor.element;
        rect = Rect{};
        // A link without rectangles still counts as found, with an empty rectangle.
        if (anchor.rects.empty()) return true;
        rect = anchor.rects.front();
        for (auto r = std::next(anchor.rects.begin()); r != anchor.rects.end(); ++r) {
            // A union that is still empty (a link opened at a line's end) is replaced whole.
            if (rect.right == rect.left || rect.bottom == rect.top) {
                rect = *r;
            } else if (r->right - r->left > 0 && r->bottom - r->top > 0) {
                // Joining (10, 0, 50, 20) with (0, 20, 30, 40) gives (0, 0, 50, 40); empty
                // rectangles are left out so that they cannot stretch the union.
                rect.left = std::min(rect.left, r->left);
                rect.top = std::min(rect.top, r->top);
                rect.right = std::max(rect.right, r->right);
                rect.bottom = std::max(rect.bottom, r->bottom);
            }
        }
        return true;
    }
    return false;
}

// Policies.

RV3PageLayoutTexture::LayoutPolicy::LayoutPolicy(RV3PageLayoutTexture& page_)
    : page(page_), walk(std::make_unique<Walk>(*this, page_)) {}

RV3PageLayoutTexture::LayoutPolicy::~LayoutPolicy() = default;

bool RV3PageLayoutTexture::LayoutPolicy::Layout(bool cullToView) { return walk->Run(cullToView); }

bool RV3PageLayoutTexture::LayoutPolicy::ProcessElements() {
    bool stopWalk = false;
    // Skipping and stopping are separate answers: a false hook passes over this line, and the walk
    // ends only if stopWalk was set too.
    if (!BeforeLinePass(stopWalk)) return !stopWalk;
    return walk->LinePass();
}

const RV3Font& RV3PageLayoutTexture::LayoutPolicy::TopStyle() const { return walk->Top(); }

bool RV3PageLayoutTexture::LayoutPolicy::DrawGlyph(const Placed&) { return true; }
bool RV3PageLayoutTexture::LayoutPolicy::AddImage(RV3EntityBaseType&, int32_t, int32_t) { return true; }
void RV3PageLayoutTexture::LayoutPolicy::DrawUnderline(int32_t) {}
void RV3PageLayoutTexture::LayoutPolicy::DrawStrikethrough(int32_t) {}
bool RV3PageLayoutTexture::LayoutPolicy::BeforeLinePass(bool&) { return true; }

bool RV3PageLayoutTexture::MeasurePolicy::ProcessElements() {
    maxWidth = std::max(maxWidth, lineStartX + lineWidth + page.paddingRight);
    // y is the baseline and minDescent is negative below it: y 30, descent -6 and padding 4 give
    // 40.
    maxHeight = std::max(maxHeight, y - minDescent + page.paddingBottom);
    return true;
}

bool RV3PageLayoutTexture::FindCharAtPosPolicy::BeforeLinePass(bool& stopWalk) {
    // Lines come from top to bottom, so a point above this one cannot be in a later one. With
    // baseline 30, ascent 20, descent -6 and no scroll, the line spans 10 to 36: a point at 5
    // stops the walk, 25 runs the line pass and 40 skips the line.
    if (point.y < y - page.scrollY - maxAscent) {
        stopWalk = true;
        return false;
    }
    return point.y <= y - page.scrollY - minDescent;
}

bool RV3PageLayoutTexture::FindCharAtPosPolicy::DrawGlyph(const Placed& placed) {
    // Texts are matched by address, so the caller has to pass a view of the markup's own string;
    // an equal copy matches nothing.
    if (placed.text.data() != text.data()) return true;
    const int32_t left = x - page.scrollX;
    if (point.x < left) return true;
    // For character 4 at left 100 with advance 10, a point at 104 gives 4 and one at 106 gives 5,
    // both ending the walk. A point at 120 also gives 5 but goes on, so later glyphs can move the
    // caret further.
    result = static_cast<int32_t>(placed.index) + (point.x > left + placed.advance / 2 ? 1 : 0);
    return point.x >= left + placed.advance;
}

bool RV3PageLayoutTexture::FindRectOfCharPolicy::DrawGlyph(const Placed& placed) {
    // The character is found by its address in the markup. Markers and images have no text data
    // and are passed over.
    if (!placed.text.data() || placed.text.data() + placed.index != character) return true;
    result.left = x - page.scrollX;
    result.top = y - page.scrollY - maxAscent;
    result.right = result.left + placed.advance;
    // The height is the whole line's, not the glyph's, so characters on one line share top and
    // bottom.
    result.bottom = result.top + maxAscent - minDescent;
    found = true;
    return false;
}
