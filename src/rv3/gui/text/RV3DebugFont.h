#pragma once
// A small text drawer for developer read-outs over the 3-D view: one face
// of the font registry at one pixel size, left-aligned lines ("\n" starts
// one) measured into a rectangle and drawn there in one colour. The text is
// rasterised into a texture of its own and drawn as one screen quad with
// the fixed pipeline, so nothing of the interface's page machinery is
// involved. The texture lives in the device's default pool: it goes with a
// lost device and is made again by the next draw.

#include <cstdint>
#include <string>

#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/Gfx9Ref.h"
#include "platform/gfx9/Gfx9Types.h"

class RV3FontManager;
class RV3ShaderManager;
class RV3SizedFont;

class RV3DebugFont {
public:
    static constexpr int32_t kPixelSize = 12;
    static constexpr const char* kFamily = "Mono";
    // The fixed-function vertex the quad is drawn with: screen position, colour, one texture coordinate.
    static constexpr uint32_t kVertexFormat = gfx9::D3DFVF_XYZRHW | gfx9::D3DFVF_DIFFUSE | gfx9::D3DFVF_TEX1;

    // The family's regular face at that size, drawn on the device (not owned;
    // the shader manager, when given, is told of the shaders the draw
    // unbinds). A registry without the family leaves a font that measures
    // every text as empty and draws nothing.
    RV3DebugFont(gfx9::Device* device, RV3ShaderManager* shaders, RV3FontManager* fonts,
                 const std::string& family = kFamily, int32_t pixelSize = kPixelSize);
    RV3DebugFont(const RV3DebugFont&) = delete;
    RV3DebugFont& operator=(const RV3DebugFont&) = delete;

    // Whether a face was found.
    bool IsUsable() const { return m_font != nullptr; }
    // The text's extent from the rectangle's top left corner: right and
    // bottom are set to enclose it (the widest line, a line height a line).
    // Answers the height.
    int Measure(const std::string& text, gfx9::RECT& rect) const;
    // Draws the text from the rectangle's top left corner, clipped to the
    // rectangle, in colour (ARGB). Answers the height drawn; 0 when nothing was.
    int Draw(const std::string& text, const gfx9::RECT& rect, uint32_t colour);
    // The texture goes with the device; the next draw makes it again.
    void OnLostDevice();
    void OnResetDevice() {}

    int GetLineHeight() const { return m_lineHeight; }
    // What the last Draw drew: its text, rectangle and colour.
    const std::string& GetLastText() const { return m_lastText; }
    const gfx9::RECT& GetLastRect() const { return m_lastRect; }
    uint32_t GetLastColour() const { return m_lastColour; }

private:
    // The pen advance of one line, kerning included.
    int LineWidth(const std::string& line) const;
    bool EnsureTexture(uint32_t width, uint32_t height);
    void Rasterise(const std::string& text, uint8_t* bits, int32_t pitch, int32_t width, int32_t height);

    gfx9::Device*            m_device = nullptr;
    RV3ShaderManager*        m_shaders = nullptr;
    RV3SizedFont*            m_font = nullptr;  // the registry's
    int                      m_lineHeight = 0;
    int                      m_ascent = 0;
    gfx9::Ref<gfx9::Texture> m_texture;
    uint32_t                 m_textureWidth = 0;
    uint32_t                 m_textureHeight = 0;
    std::string              m_lastText;
    gfx9::RECT               m_lastRect{};
    uint32_t                 m_lastColour = 0;
};
