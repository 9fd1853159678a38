/*
 * Paints a page into a locked 32-bit texture: glyphs, underline and strikethrough rules, and
 * inline images as windows given to the image host. Layout prepares the FreeType raster
 * parameters, locks and clears the surface, then runs the layout pass while the surface fields are
 * valid. The drawing methods rely on those fields and on the current pen position, face and line
 * metrics. FreeType hands a glyph's coverage back through WriteSpans, which finds the policy in
 * the raster's user pointer. Pen positions are page coordinates, so the scroll offset is taken off
 * before a pixel is written or an image is placed.
 */
#include <algorithm>
#include <cstring>

#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/gui/RV3EntityGUIWindow.h"
#include "rv3/gui/RV3GUIHost.h"
#include "rv3/gui/text/RV3FontFace.h"
#include "rv3/gui/text/RV3PageLayoutTexture.h"
#include "rv3/gui/text/RV3SizedFont.h"
#include "rv3/resources/RV3DynamicTextureResource.h"

namespace {

// Unlocks the page texture on every way out of a render, an exception included.
struct UnlockPageTexture {
    // Not owned; it must be a texture whose lock has succeeded.
    RV3DynamicTextureResource* texture;
    ~UnlockPageTexture() { texture->UnlockRect(0); }
};

// Scaled by the size's vertical scale (16.16), in whole pixels.
int32_t ScaledPixels(FT_Face face, FT_Long designUnits) {
    // FT_MulFix gives 26.6 pixels and the shift rounds down: -100 (about -1.56 pixels) becomes -2,
    // and 40 becomes 0.
    return static_cast<int32_t>(FT_MulFix(designUnits, face->size->metrics.y_scale) >> 6);
}

}  // namespace

bool RV3PageLayoutTexture::RenderPolicy::Layout(bool cullToView) {
    // In direct mode FreeType draws into no bitmap of its own but reports runs of covered pixels
    // to gray_spans, passing user along.
    raster.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT;
    raster.gray_spans = &RenderPolicy::WriteSpans;
    raster.user = this;
    raster.clip_box = FT_BBox{0, 0, page.width - 1, page.height - 1};

    if (RV3ShaderManager* shaders = page.application ? page.application->GetShaderManager() : nullptr) {
        float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // Maps texture pixels to clip space with y turned over, the translation in the last row.
        // On a 512 wide texture x = 0 gives -1, 256 gives 0 and 512 gives 1.
        float projection[16] = {2.0f / static_cast<float>(page.textureWidth), 0, 0, 0,
                                0, -2.0f / static_cast<float>(page.textureHeight), 0, 0,
                                0, 0, 1, 0,
                                -1, 1, 0, 1};
        shaders->SetMatrixParam(1, identity);
        shaders->SetMatrixParam(2, projection);
        shaders->SetMatrixParam(3, projection);
    }

    RV3LockedSurface locked;
    // Without a lock nothing is touched: the inline windows and anchors of the previous render
    // stay, and the result is still true.
    if (!page.texture || !page.texture->LockRect(0, locked, 0, nullptr)) return true;
    // Built only after the lock has succeeded, so a failed lock is not paired with an unlock.
    UnlockPageTexture unlock{page.texture};
    surfaceWidth = locked.width;
    surfaceHeight = locked.height;
    surfacePitch = locked.pitch;
    surfaceBits = locked.bits;
    // Cleared row by row because the pitch may be wider than the visible pixels. WriteSpans ORs
    // its alpha onto what is there, so old text would otherwise show through.
    for (uint32_t row = 0; row < surfaceHeight; ++row)
        std::memset(surfaceBits + static_cast<std::ptrdiff_t>(row) * surfacePitch, 0, std::size_t{surfaceWidth} * 4);
    // AddImage adds a new window for each image it places, so the earlier ones must go before the
    // pass or they would pile up.
    if (page.imageHost) page.imageHost->RemoveInlineWindows();
    page.anchors.clear();

    LayoutPolicy::Layout(cullToView);
    return true;
}

bool RV3PageLayoutTexture::RenderPolicy::DrawGlyph(const Placed& placed) {
    if (x > page.scrollX + page.width || x + placed.glyph->GetAdvance() < page.scrollX) return true;
    // Tests the whole line's extent, not the glyph's own. With scrollY 100, height 50, y 180 and
    // maxAscent 20, the line's top is at 160, below the view's end at 150, so the glyph is
    // skipped.
    if (y - maxAscent > page.scrollY + page.height || y - minDescent < page.scrollY) return true;
    placed.glyph->Render(raster);
    return true;
}

void RV3PageLayoutTexture::RenderPolicy::WriteSpans(int v, int count, const FT_Span* spans, void* user) {
    auto& self = *static_cast<RenderPolicy*>(user);
    // FreeType counts v upwards from the baseline while rows go down: y 120, scrollY 100 and v 5
    // give row 15.
    const int64_t row = static_cast<int64_t>(self.y - self.page.scrollY) - v;
    if (row < 0 || row >= self.surfaceHeight) return;
    // The colour is asked for by height within the line, so it can change from row to row. Its
    // alpha is dropped, as coverage supplies that.
    const uint32_t colour = self.TopStyle().colour.GetColour(self.maxAscent, self.minDescent, v) & 0x00FFFFFFu;
    uint8_t* line = self.surfaceBits + row * self.surfacePitch;
    const int64_t origin = static_cast<int64_t>(self.x) - self.page.scrollX;
    for (int i = 0; i < count; ++i) {
        // Cut to the surface itself, since the pixels are written straight into the locked memory.
        const int64_t start = std::max<int64_t>(origin + spans[i].x, 0);
        const int64_t end = std::min<int64_t>(origin + spans[i].x + spans[i].len, self.surfaceWidth);
        const uint32_t coverage = static_cast<uint32_t>(spans[i].coverage) << 24;
        for (int64_t px = start; px < end; ++px) {
            uint32_t pixel;
            std::memcpy(&pixel, line + px * 4, 4);
            // The colour replaces the old one, while the alpha is ORed, so a later glyph that
            // overlaps an earlier one cannot lower its coverage: 0x80 and 0x40 give 0xC0.
            pixel = colour | ((pixel | coverage) & 0xFF000000u);
            std::memcpy(line + px * 4, &pixel, 4);
        }
    }
}

// Fills rows downwards from start, a height above the baseline that is negative below it. Both
// ends are included: x 5 and advance 10 without scrolling cover pixels 5 to 15.
void RV3PageLayoutTexture::RenderPolicy::DrawRule(int32_t start, int32_t rows, int32_t advance) {
    const int64_t left = std::max<int64_t>(static_cast<int64_t>(x) - page.scrollX, 0);
    const int64_t right = std::min<int64_t>(static_cast<int64_t>(x) - page.scrollX + advance, int64_t{surfaceWidth} - 1);
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t height = start - i;
        const int64_t row = static_cast<int64_t>(y - page.scrollY) - height;
        if (row < 0 || row >= surfaceHeight) continue;
        const uint32_t colour = TopStyle().colour.GetColour(maxAscent, minDescent, height) | 0xFF000000u;
        uint8_t* line = surfaceBits + row * surfacePitch;
        for (int64_t px = left; px <= right; ++px) std::memcpy(line + px * 4, &colour, 4);
    }
}

void RV3PageLayoutTexture::RenderPolicy::DrawUnderline(int32_t advance) {
    FT_Face ft = face->Face().face;
    // The scale ScaledPixels reads belongs to the face's active size, which another sized font may
    // have changed.
    face->Face().SetPixelSize(face->pixelSize);
    // The extra row keeps a rule visible when its thickness scales to less than a pixel, that is
    // to 0.
    DrawRule(ScaledPixels(ft, ft->underline_position), ScaledPixels(ft, ft->underline_thickness) + 1, advance);
}

void RV3PageLayoutTexture::RenderPolicy::DrawStrikethrough(int32_t advance) {
    FT_Face ft = face->Face().face;
    face->Face().SetPixelSize(face->pixelSize);
    // Half the x-height, halved in design units before scaling, puts the line through the middle
    // of the small letters.
    DrawRule(ScaledPixels(ft, face->Face().xHeight / 2), ScaledPixels(ft, ft->underline_thickness) + 1, advance);
}

bool RV3PageLayoutTexture::RenderPolicy::AddImage(RV3EntityBaseType& spriteType, int32_t imageWidth,
                                                  int32_t imageHeight) {
    if (!page.imageHost || page.width <= 0 || page.height <= 0) return true;
    std::unique_ptr<RV3EntityBase> entity = RV3EntityManager::CreateEntityFromType(&spriteType);
    auto* window = dynamic_cast<RV3EntityGUIWindow*>(entity.get());
    // An entity of another kind is still owned by the pointer above and is destroyed here.
    // Ownership moves to the window pointer only once the cast has succeeded.
    if (!window) return true;
    (void)entity.release();
    std::unique_ptr<RV3EntityGUIWindow> image(window);
    const float pageWidth = static_cast<float>(page.width);
    const float pageHeight = static_cast<float>(page.height);
    // Size and position are fractions of the page: 64 pixels on a 256 wide page give 0.25.
    image->SetSize(static_cast<float>(imageWidth) / pageWidth, static_cast<float>(imageHeight) / pageHeight);
    // The top edge lies the face's ascender above the baseline, level with the top of the text.
    image->SetPos(static_cast<float>(x - page.scrollX) / pageWidth,
                  static_cast<float>(y - page.scrollY - face->ascender) / pageHeight);
    page.imageHost->AddInlineWindow(std::move(image));
    return true;
}
