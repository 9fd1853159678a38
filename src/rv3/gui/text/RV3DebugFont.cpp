/*
 * Splits plain text into lines, rasterises them with one face into a texture and puts that texture
 * on the screen as a single quad. Measuring and rasterising use the same line splitter and the
 * same advance and kerning sums, so a measured rectangle fits what a later draw fills. The texture
 * is white and carries the glyphs in alpha alone; the text colour comes from the quad's vertices.
 * Without a face, measuring gives an empty extent and drawing returns early.
 */
#include "rv3/gui/text/RV3DebugFont.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/gui/text/RV3Font.h"
#include "rv3/gui/text/RV3FontManager.h"
#include "rv3/gui/text/RV3Glyph.h"
#include "rv3/gui/text/RV3SizedFont.h"

namespace {

// Field order and size have to match kVertexFormat: four floats of position, a 32-bit colour and
// two floats of texture coordinate. That makes 28 bytes, the stride DrawPrimitiveUP gets.
struct QuadVertex {
    float    x, y, z, rhw;
    uint32_t colour;
    float    u, v;
};

// The lines of a text; a final "\n" starts no further line.
template <class Each>
void ForEachLine(const std::string& text, Each each) {
    // "a\n\nb" gives "a", "" and "b"; "a\n" gives "a" alone, because start then equals the size
    // and the loop ends. An empty text gives no line.
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        each(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return;
        start = end + 1;
    }
}

std::size_t LineCount(const std::string& text) {
    std::size_t lines = 0;
    ForEachLine(text, [&](const std::string&) { ++lines; });
    return lines;
}

struct SpanTarget {
    uint8_t* bits;
    int32_t  pitch, width, height;
    int32_t  penX, baseline;
};

// FreeType calls this with spans of one scanline. Its y counts upwards from the baseline while
// texture rows count downwards: baseline 10 and y 3 mean row 7. What falls outside the target is
// cut here.
void WriteSpans(int y, int count, const FT_Span* spans, void* user) {
    const auto& t = *static_cast<const SpanTarget*>(user);
    const int32_t row = t.baseline - y;
    if (row < 0 || row >= t.height) return;
    uint8_t* line = t.bits + static_cast<std::ptrdiff_t>(row) * t.pitch;
    for (int i = 0; i < count; ++i) {
        const int32_t start = std::max(t.penX + spans[i].x, 0);
        const int32_t end = std::min(t.penX + spans[i].x + spans[i].len, t.width);
        for (int32_t px = start; px < end; ++px) {
            // Alpha is the fourth byte of a little-endian A8R8G8B8 pixel. The larger coverage
            // wins, so a glyph that overlaps its neighbour doesn't erase the neighbour's edge.
            uint8_t& alpha = line[px * 4 + 3];
            alpha = std::max(alpha, static_cast<uint8_t>(spans[i].coverage));
        }
    }
}

}  // namespace

RV3DebugFont::RV3DebugFont(gfx9::Device* device, RV3ShaderManager* shaders, RV3FontManager* fonts,
                           const std::string& family, int32_t pixelSize)
    : m_device(device), m_shaders(shaders) {
    if (!fonts) return;
    try {
        RV3Font font(fonts->GetFontFamily(family), pixelSize, RV3ColourRamp(), 1.0f, false, false, false, false);
        m_font = font.GetSizedFont();
    } catch (const std::exception&) {
        // A data set without the family gets no debug text rather than no game.
        m_font = nullptr;
    }
    if (!m_font) return;
    m_lineHeight = m_font->SetPixelSizes();
    m_ascent = m_font->ascender;
}

// Uses m_font unchecked, so the caller tests it first. Bytes are looked up one at a time as codes
// 0 to 255; the unsigned type keeps a byte above 127 from becoming a huge index. Rasterise repeats
// these sums, so the two have to change together.
int RV3DebugFont::LineWidth(const std::string& line) const {
    int width = 0;
    uint32_t previous = 0;
    for (unsigned char c : line) {
        const uint32_t index = m_font->GetCharIndex(c);
        // Index 0 on either side skips kerning, which also covers the first character of a line.
        if (previous && index) width += m_font->GetKerning(previous, index);
        if (const RV3Glyph* glyph = m_font->GetGlyph(index)) width += glyph->GetAdvance();
        previous = index;
    }
    return width;
}

int RV3DebugFont::Measure(const std::string& text, gfx9::RECT& rect) const {
    int width = 0;
    if (m_font) ForEachLine(text, [&](const std::string& line) { width = std::max(width, LineWidth(line)); });
    const int height = m_font ? static_cast<int>(LineCount(text)) * m_lineHeight : 0;
    rect.right = rect.left + width;
    rect.bottom = rect.top + height;
    return height;
}

bool RV3DebugFont::EnsureTexture(uint32_t width, uint32_t height) {
    // The texture grows but doesn't shrink: after 200 x 20, a request for 100 x 40 makes 200 x 40.
    // Texts of alternating shapes so settle on one texture.
    if (m_texture && m_textureWidth >= width && m_textureHeight >= height) return true;
    m_texture.Reset();
    const uint32_t w = std::max(width, m_textureWidth), h = std::max(height, m_textureHeight);
    if (gfx9::FAILED(m_device->CreateTexture(w, h, 1, gfx9::D3DUSAGE_DYNAMIC, gfx9::D3DFMT_A8R8G8B8,
                                             gfx9::D3DPOOL_DEFAULT, m_texture.Receive())))
        return false;
    m_textureWidth = w;
    m_textureHeight = h;
    return true;
}

void RV3DebugFont::Rasterise(const std::string& text, uint8_t* bits, int32_t pitch, int32_t width, int32_t height) {
    // A discarding lock leaves the contents undefined, so the used area is first set to white with
    // zero alpha.
    for (int32_t row = 0; row < height; ++row) {
        uint32_t* line = reinterpret_cast<uint32_t*>(bits + static_cast<std::ptrdiff_t>(row) * pitch);
        std::fill(line, line + width, 0x00FFFFFFu);
    }
    SpanTarget target{bits, pitch, width, height, 0, m_ascent};
    FT_Raster_Params params{};
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
    params.gray_spans = &WriteSpans;
    params.user = &target;
    ForEachLine(text, [&](const std::string& line) {
        target.penX = 0;
        uint32_t previous = 0;
        for (unsigned char c : line) {
            const uint32_t index = m_font->GetCharIndex(c);
            if (previous && index) target.penX += m_font->GetKerning(previous, index);
            if (const RV3Glyph* glyph = m_font->GetGlyph(index)) {
                // The glyph's spans come relative to its pen position: clip around it.
                params.clip_box = FT_BBox{-target.penX, target.baseline - height, width - target.penX, target.baseline};
                glyph->Render(params);
                target.penX += glyph->GetAdvance();
            }
            previous = index;
        }
        target.baseline += m_lineHeight;
    });
}

int RV3DebugFont::Draw(const std::string& text, const gfx9::RECT& rect, uint32_t colour) {
    // The request is recorded before the checks, so the getters report it even when nothing is
    // drawn.
    m_lastText = text;
    m_lastRect = rect;
    m_lastColour = colour;
    if (!m_font || !m_device) return 0;
    const int32_t width = std::max(rect.right - rect.left, 0), height = std::max(rect.bottom - rect.top, 0);
    if (width == 0 || height == 0 || text.empty()) return 0;
    if (!EnsureTexture(static_cast<uint32_t>(width), static_cast<uint32_t>(height))) return 0;
    gfx9::D3DLOCKED_RECT locked{};
    if (gfx9::FAILED(m_texture->LockRect(0, &locked, nullptr, gfx9::D3DLOCK_DISCARD)) || !locked.pBits) return 0;
    Rasterise(text, static_cast<uint8_t*>(locked.pBits), locked.Pitch, width, height);
    m_texture->UnlockRect(0);

    // The fixed pipeline draws the quad: no shader of the scene stays bound.
    if (m_shaders) {
        m_shaders->SetVertexShader(nullptr);
        m_shaders->SetPixelShader(nullptr);
        m_shaders->SetTexture(0, m_texture.Get());
    } else {
        m_device->SetVertexShader(nullptr);
        m_device->SetPixelShader(nullptr);
        m_device->SetTexture(0, m_texture.Get());
    }
    m_device->SetRenderState(gfx9::D3DRS_ALPHABLENDENABLE, 1);
    m_device->SetRenderState(gfx9::D3DRS_SRCBLEND, gfx9::D3DBLEND_SRCALPHA);
    m_device->SetRenderState(gfx9::D3DRS_DESTBLEND, gfx9::D3DBLEND_INVSRCALPHA);
    m_device->SetRenderState(gfx9::D3DRS_ZENABLE, 0);
    m_device->SetTextureStageState(0, gfx9::D3DTSS_COLOROP, gfx9::D3DTOP_MODULATE);
    m_device->SetTextureStageState(0, gfx9::D3DTSS_ALPHAOP, gfx9::D3DTOP_MODULATE);
    m_device->SetFVF(kVertexFormat);
    // Pixel centres sit half a pixel in.
    const float l = static_cast<float>(rect.left) - 0.5f, t = static_cast<float>(rect.top) - 0.5f;
    const float r = l + static_cast<float>(width), b = t + static_cast<float>(height);
    // The texture can be larger than the rectangle, so the coordinates end with the used part: 100
    // of 200 texels give u = 0.5.
    const float u = static_cast<float>(width) / static_cast<float>(m_textureWidth);
    const float v = static_cast<float>(height) / static_cast<float>(m_textureHeight);
    const QuadVertex quad[4] = {{l, t, 0, 1, colour, 0, 0}, {r, t, 0, 1, colour, u, 0},
                                {l, b, 0, 1, colour, 0, v}, {r, b, 0, 1, colour, u, v}};
    m_device->DrawPrimitiveUP(gfx9::D3DPT_TRIANGLESTRIP, 2, quad, sizeof(QuadVertex));
    m_device->SetRenderState(gfx9::D3DRS_ZENABLE, 1);
    return height;
}

void RV3DebugFont::OnLostDevice() {
    m_texture.Reset();
    m_textureWidth = m_textureHeight = 0;
}
