#pragma once
// A rich-text page: markup laid out into lines of glyphs and inline images
// and drawn into a dynamic texture of its own (32-bit, alpha, BGRA bytes).
// The page is laid out anew for every render, measurement and search.
//
// Markup (element names exact; "visible"="false" hides any element with its
// content):
//   b i u s                    bold, italic, underline, strikethrough
//   br                         ends the line, even an empty one
//   p  align=justify style     a paragraph; "margin-bottom: f" in style adds f
//                              line heights below it (0.5 without)
//   h1..h5 align=left style    bold headings at 2.0, 1.8, 1.6, 1.4, 1.2 times the size
//   font | size em face        em replaces the scale, face names a family
//   colour | color value       a colour or a colour ramp (RV3ColourRamp.h)
//   a id underline over up     a link; over colours it while hovered, up otherwise
//   ul marker | dl             lists, indented; li | dd align=left are their items
//   img src oversrc            an inline "guisprite" type, one character wide
//   move fromleft              moves the pen to a percentage of the content width
// align: left, right, centre or center, justify, justifyall.

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "rv3/gui/text/RV3Font.h"
#include "rv3/xml/RV3XMLTree.h"

class RV3DynamicTextureResource;
class RV3EntityBaseType;
class RV3EntityGUIWindow;
class RV3FontManager;
class RV3GUIHost;
class RV3Glyph;
class RV3SizedFont;

// What shows a page's inline images: the page layout element. It keeps the
// image windows the page hands it while rendering and drops them when the
// page renders again.
class RV3PageImageHost {
public:
    // Takes an image window placed in page units (0..1 of the page's width
    // and height); the host scales it to its own area and keeps it as a
    // child only when it falls inside that area.
    virtual void AddInlineWindow(std::unique_ptr<RV3EntityGUIWindow> window) = 0;
    // Drops every image window the page gave it.
    virtual void RemoveInlineWindows() = 0;

protected:
    ~RV3PageImageHost() = default;
};

class RV3PageLayoutTexture {
public:
    struct Size {
        int32_t width = 0;
        int32_t height = 0;
        bool operator==(const Size&) const = default;
    };
    struct Point {
        int32_t x = 0;
        int32_t y = 0;
    };
    struct Rect {
        int32_t left = 0;
        int32_t top = 0;
        int32_t right = 0;
        int32_t bottom = 0;
        bool operator==(const Rect&) const = default;
    };
    // A link met by the last walk that ran the line pass: its element and one
    // rectangle per line it touches, in page pixels (before scrolling).
    struct AnchorRecord {
        RV3XMLTree*       element = nullptr;
        std::vector<Rect> rects;
        bool              closed = false;
    };

    class LayoutPolicy;
    class RenderPolicy;
    class MeasurePolicy;
    class FindCharAtPosPolicy;
    class FindRectOfCharPolicy;

    // The host gives the entity manager (inline images), the resource and
    // shader managers (the texture); fonts resolves the families "face" names.
    RV3PageLayoutTexture(RV3GUIHost* application, RV3FontManager* fonts);
    // Drops the anchors and releases the texture.
    ~RV3PageLayoutTexture();
    RV3PageLayoutTexture(const RV3PageLayoutTexture&) = delete;
    RV3PageLayoutTexture& operator=(const RV3PageLayoutTexture&) = delete;

    // Replaces the markup by a copy of tree, unless they are equal: true when replaced.
    bool SetXML(const RV3XMLTree& tree);
    // Replaces the markup by tree's content, leaving tree empty, unless they are equal.
    bool TakeXML(RV3XMLTree& tree);
    RV3XMLTree& GetXML() { return markup; }

    // Sets the layout size; the texture follows it (rounded up to powers of
    // two when the device needs them) and is made again when its size changes.
    void SetSize(const Size& size);
    // Forgets the hovered link and the anchors and asks for a redraw.
    void Invalidate();
    // Draws the page into its texture when it changed or the texture was lost.
    void Render(float frameTime);
    // The laid-out extent, paddings included; with wrapLines false lines end only at blocks.
    Size Measure(bool wrapLines);
    Size MeasureAsConfigured() { return Measure(wrap); }
    // The caret index in text (a text node's string of the markup) nearest the view point.
    int32_t FindCharAtPos(const Point& point, std::wstring_view text);
    // The view rectangle of a character inside a text node's string; raises
    // RV3XMLException when the character is not laid out.
    Rect FindRectOfChar(const wchar_t* character);
    // Follows the mouse over the links (view point); a change of link redraws.
    void SetHoverPoint(const Point& point);
    // The first laid-out link whose "id" is id: its element and the union of its rectangles.
    bool FindAnchor(const std::wstring& id, RV3XMLTree*& element, Rect& rect) const;

    RV3DynamicTextureResource* GetTexture() const { return texture; }
    const std::list<AnchorRecord>& GetAnchors() const { return anchors; }
    RV3FontManager* GetFonts() const { return fonts; }
    RV3GUIHost* GetApplication() const { return application; }

    // Page settings; after changing one that moves the layout, call Invalidate.
    int32_t width = 0;
    int32_t height = 0;
    // Unsigned: rounded up to a power of two, a width above 2^30 becomes 2^31.
    uint32_t textureWidth = 0;
    uint32_t textureHeight = 0;
    int32_t scrollX = 0;
    int32_t scrollY = 0;
    int32_t paddingLeft = 0;
    int32_t paddingTop = 0;
    int32_t paddingRight = 0;
    int32_t paddingBottom = 0;
    bool    dirty = false;
    bool    wrap = true;
    bool    collapseWhitespace = true;
    bool    firstLineCorrect = false;
    RV3Font defaultStyle;
    RV3XMLTree*        hoveredAnchor = nullptr;  // an "a" element of the markup
    RV3PageImageHost*  imageHost = nullptr;      // not owned

private:
    // Replaces the markup through replace when it differs from tree.
    template <class Replace>
    bool ReplaceMarkup(const RV3XMLTree& tree, Replace replace);
    void ReleaseTexture();

    RV3XMLTree                 markup;
    RV3DynamicTextureResource* texture = nullptr;  // one reference held
    RV3GUIHost*                application;        // not owned
    RV3FontManager*            fonts;              // not owned
    std::list<AnchorRecord>    anchors;
};

// The layout walk and the line pass; subclasses hook into the pass (glyphs,
// images, lines) or replace the line callback. A policy lives for one walk.
class RV3PageLayoutTexture::LayoutPolicy {
public:
    explicit LayoutPolicy(RV3PageLayoutTexture& page);
    virtual ~LayoutPolicy();
    LayoutPolicy(const LayoutPolicy&) = delete;
    LayoutPolicy& operator=(const LayoutPolicy&) = delete;

    // The measuring walk: false when the line callback stopped it.
    virtual bool Layout(bool cullToView);
    // Called once per finished line: the line pass; false stops the walk.
    virtual bool ProcessElements();

    // Position in the flattened markup: an event, and inside a text the character.
    struct Position {
        std::size_t event = 0;
        std::size_t character = 0;
        bool operator==(const Position&) const = default;
    };
    // A glyph or image the line pass places, as the hooks see it.
    struct Placed {
        const RV3Glyph*     glyph = nullptr;      // null for an image
        std::wstring_view   text;                 // the text node's string (empty, no data, for markers, images)
        std::size_t         index = 0;            // the character's index in it
        int32_t             advance = 0;          // the pen's step, justification included
    };

protected:
    // Hooks of the line pass; each answers false to stop the walk.
    virtual bool DrawGlyph(const Placed& placed);
    virtual bool AddImage(RV3EntityBaseType& spriteType, int32_t imageWidth, int32_t imageHeight);
    virtual void DrawUnderline(int32_t advance);
    virtual void DrawStrikethrough(int32_t advance);
    // Runs before the line pass of each line: false skips the line (true: walk on).
    virtual bool BeforeLinePass(bool& stopWalk);

    struct Saved;
    struct StyleNode;

    // The line state that the policies read.
    RV3PageLayoutTexture& page;
    int32_t  x = 0;
    int32_t  y = 0;
    int32_t  lineStartX = 0;
    int32_t  charCount = 0;
    int32_t  breakCount = 0;
    int32_t  lineWidth = 0;
    int32_t  maxAscent = 0;
    int32_t  minDescent = 0;
    int32_t  maxLineHeight = 0;
    bool     wrapped = false;
    int      alignment = 0;
    RV3SizedFont*   face = nullptr;
    AnchorRecord*   currentAnchor = nullptr;
    // The style at the top of the stack.
    const RV3Font& TopStyle() const;

private:
    friend class RV3PageLayoutTexture;
    class Walk;
    std::unique_ptr<Walk> walk;
};

class RV3PageLayoutTexture::RenderPolicy : public LayoutPolicy {
public:
    explicit RenderPolicy(RV3PageLayoutTexture& page) : LayoutPolicy(page) {}
    // Prepares the texture (locked, cleared), then the walk; true.
    bool Layout(bool cullToView) override;

    // The rasteriser's span callback: one pixel row of the glyph being drawn.
    static void WriteSpans(int v, int count, const FT_Span* spans, void* user);

protected:
    bool DrawGlyph(const Placed& placed) override;
    bool AddImage(RV3EntityBaseType& spriteType, int32_t imageWidth, int32_t imageHeight) override;
    void DrawUnderline(int32_t advance) override;
    void DrawStrikethrough(int32_t advance) override;

private:
    // Rows of a line from height start down, each in the ramp's colour at its height.
    void DrawRule(int32_t start, int32_t rows, int32_t advance);

    uint32_t surfaceWidth = 0;
    uint32_t surfaceHeight = 0;
    int32_t  surfacePitch = 0;
    uint8_t* surfaceBits = nullptr;
    FT_Raster_Params raster{};
};

class RV3PageLayoutTexture::MeasurePolicy : public LayoutPolicy {
public:
    explicit MeasurePolicy(RV3PageLayoutTexture& page) : LayoutPolicy(page) {}
    // Records the line's extent; no line pass.
    bool ProcessElements() override;

    int32_t maxWidth = 0;
    int32_t maxHeight = 0;
};

class RV3PageLayoutTexture::FindCharAtPosPolicy : public LayoutPolicy {
public:
    FindCharAtPosPolicy(RV3PageLayoutTexture& page, const Point& point_, std::wstring_view text_)
        : LayoutPolicy(page), point(point_), text(text_), result(static_cast<int32_t>(text_.size())) {}

    Point               point;
    std::wstring_view   text;
    int32_t             result;

protected:
    bool BeforeLinePass(bool& stopWalk) override;
    bool DrawGlyph(const Placed& placed) override;
};

class RV3PageLayoutTexture::FindRectOfCharPolicy : public LayoutPolicy {
public:
    FindRectOfCharPolicy(RV3PageLayoutTexture& page, const wchar_t* character_)
        : LayoutPolicy(page), character(character_) {}

    const wchar_t* character;
    Rect           result;
    bool           found = false;

protected:
    bool DrawGlyph(const Placed& placed) override;
};
