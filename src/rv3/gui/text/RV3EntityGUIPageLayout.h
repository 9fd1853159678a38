#pragma once
// The interface's rich-text view: a page texture sized to the element in
// whole screen pixels, shown on one textured quad, with optional vertical and
// horizontal scroll bars (children), scrolling by keys, wheel and bar arrows
// through named input callbacks, the markup's inline images as child windows,
// and link clicks reported to anchorCallback.
//
// Units: the window's size and position are interface units; the page
// texture's size, the scroll offset and contentSize are page pixels.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "platform/gfx9/D3DXMath.h"
#include "rv3/3d/mesh/RV3EntitySpriteMesh.h"
#include "rv3/3d/mesh/RV3EntitySpriteMeshType.h"
#include "rv3/core/RV3VRect.h"
#include "rv3/gui/RV3EntityGUIElement.h"
#include "rv3/gui/RV3GUIBinding.h"
#include "rv3/gui/RV3RuntimeEntity.h"
#include "rv3/gui/text/RV3PageLayoutTexture.h"

class RV3EntityGUIPageLayoutType;
class RV3EntityGUIScrollBar;
class RV3EntityGUIWindowType;
class RV3XMLTree;

class RV3EntityGUIPageLayout : public RV3EntityGUIElement, public RV3PageImageHost {
public:
    // What anchorCallback is told: the page and the link's markup element (its attributes say which link).
    struct AnchorCallbackStruct {
        RV3EntityGUIPageLayout* page = nullptr;
        RV3XMLTree*             anchor = nullptr;
    };
    using AnchorCallback = std::function<void(const AnchorCallbackStruct&)>;

    // The input callbacks, in registration order.
    static constexpr int kInputCount = 10;
    static const wchar_t* const kInputNames[kInputCount];
    // The hover point that means "no point".
    static constexpr int32_t kNoHover = std::numeric_limits<int32_t>::min();

    // Builds the page from its type: font, wrap, the bars (hidden), the
    // type's string; raises the entity manager's error for a bad bar type and
    // the language error for a string name no table holds.
    explicit RV3EntityGUIPageLayout(RV3EntityBaseType* type);
    // Deletes the inline images, ends the input callbacks, then the rest.
    ~RV3EntityGUIPageLayout() override;

    // "Text" (write: markup), "TextWidth" and "TextHeight" (read: the content in interface units); others the element's.
    bool ResolveVariable(const RV3ExpressionVar* var, void* value, int32_t kind, bool write) override;
    RV3EntityBaseType* GetType() const override;
    // Lays out when needed, syncs the bars, follows the hovered link, renders while visible.
    void Think(float frameMs) override;
    // The quad inside the text area's scissor, the inline images, then the bars; answers 1.
    int Draw() override;
    // The inline container, the bars' buttons, the em size and the ten input callbacks; 1 (once).
    bool Init() override;
    // Places the quad over the text area.
    void UpdateTransform(bool scaled) override;
    // A change lays the page out again.
    void SetSize(float width, float height) override;
    void SetRect(float x, float y, float width, float height) override;
    void SetPos(float x, float y) override;

    // The "GUI" press on a hovered link: the page takes the focus; true.
    virtual bool OnGUIPressed();
    // The "GUI" release: tells anchorCallback of the hovered link.
    virtual void FireAnchorCallback();
    // The "GUI" question: the pointer is on the page over a link and a callback is set.
    virtual bool IsAnchorUnderCursor();
    // The wheel ("GUIScroll"): axis 1 scrolls down by value lines, axis 2 up; others nothing.
    void OnGUIScroll(int32_t axisId, float value);

    // Makes a copy of markup the page's content when it differs; resetScroll puts the view back at the top.
    void SetXML(const RV3XMLTree& markup, bool resetScroll);
    // The same, moving markup's content into the page.
    void TakeXML(RV3XMLTree& markup, bool resetScroll);
    // Shows "<text>" + text + "</text>" parsed as markup; raises the XML reader's error for bad markup.
    void SetText(const std::wstring& text, bool resetScroll = true);
    const RV3XMLTree& GetXML() { return m_pageTexture.GetXML(); }
    // The markup is edited in place through the page texture; then call InvalidateLayout.
    RV3PageLayoutTexture& GetPageTexture() { return m_pageTexture; }
    // After an edit of the markup: measure and draw again.
    void InvalidateLayout();

    // The default style's pixel size as a part of the screen height; also scales the paddings.
    void SetEmSize(float em);
    float GetEmSize() const { return m_emSize; }
    // Scroll offset in page pixels, kept inside the content.
    void SetScroll(int32_t x, int32_t y);
    void ScrollToBottom();
    void ScrollLineUp();
    void ScrollLineDown();
    void ScrollLineLeft();
    void ScrollLineRight();
    int32_t GetScrollX() const { return m_pageTexture.scrollX; }
    int32_t GetScrollY() const { return m_pageTexture.scrollY; }

    // Measures the markup and places the bars when the layout is out of date.
    void UpdateLayout();
    // The window less the visible bars, in interface units (layout brought up to date).
    RV3Vector GetTextAreaSize();
    // Where the text area starts: right of a visible left bar.
    RV3Vector GetTextAreaOrigin() const;
    // Whether a local point lies in the text area, edges included.
    bool TextAreaContains(const RV3Vector& local);
    // The pointer in page pixels of the view.
    RV3PageLayoutTexture::Point GetMousePagePoint();
    // The link with that "id" in the parent's interface units, cut to the view; zero when there is none.
    RV3VRect GetAnchorRect(const std::wstring& id);
    // The world matrix that lays the unit quad over a rectangle of view pixels.
    gfx9::D3DXMATRIX GetRectTransform(int32_t left, int32_t top, int32_t right, int32_t bottom);

    // Keeps an inline image that overlaps the page, scaled from page units; deletes one outside.
    void AddInlineWindow(std::unique_ptr<RV3EntityGUIWindow> window) override;
    void RemoveInlineWindows() override;

    RV3EntityGUIScrollBar* GetVerticalBar() const { return m_verticalBar; }
    RV3EntityGUIScrollBar* GetHorizontalBar() const { return m_horizontalBar; }
    bool HasBars() const { return m_hasBars; }
    bool IsLayoutDirty() const { return m_layoutDirty; }
    const RV3Vector& GetPageSize() const { return m_pageSize; }
    RV3EntityGUIWindow* GetInlineContainer() const { return m_inlineContainer; }
    RV3EntityGUIPageLayoutType* GetPageType() const;
    // The quad that shows the page texture.
    RV3EntitySpriteMesh& GetPageMesh() { return *m_pageMesh; }

    // Width and height of the laid-out markup from the last measurement (page pixels).
    RV3PageLayoutTexture::Size contentSize;
    // Called when a hovered link is clicked; a new page starts with the
    // default callback, and owners may assign another.
    AnchorCallback anchorCallback;

    // The callback every page made from now on starts with (the game's link
    // handler while a game exists); empty: none.
    static void SetDefaultAnchorCallback(AnchorCallback callback) { DefaultAnchorCallback() = std::move(callback); }
    static const AnchorCallback& GetDefaultAnchorCallback() { return DefaultAnchorCallback(); }

private:
    using PageMesh = RV3RuntimeEntity<RV3EntitySpriteMesh, RV3EntitySpriteMeshType>;

    void SetPageSize(float width, float height);
    void MarkLayoutDirty() { m_layoutDirty = true; }
    void AfterMarkupChange(bool changed, bool resetScroll);
    // One line: the default style's pixel size.
    int32_t Line() const;
    bool CanScroll() const;
    void RegisterInputs();
    void SyncBar(RV3EntityGUIScrollBar& bar, bool vertical);
    void TakeBarMoves();
    // x of the text area: the left bar's width when it shows.
    float TextAreaX() const;
    void UpdateHover();

    bool                                    m_hasBars = false;
    RV3Vector                               m_pageSize{1.0f, 1.0f};
    RV3EntityGUIScrollBar*                  m_verticalBar = nullptr;    // child
    RV3EntityGUIScrollBar*                  m_horizontalBar = nullptr;  // child
    std::unique_ptr<RV3EntityGUIWindowType> m_inlineContainerType;
    RV3EntityGUIWindow*                     m_inlineContainer = nullptr;  // child
    RV3PageLayoutTexture                    m_pageTexture;
    bool                                    m_layoutDirty = true;
    float                                   m_emSize = std::numeric_limits<float>::quiet_NaN();
    std::unique_ptr<PageMesh>               m_pageMesh;
    std::unique_ptr<RV3GUIBindingRegistration> m_inputHandles[kInputCount];

private:
    static AnchorCallback& DefaultAnchorCallback() {
        static AnchorCallback callback;
        return callback;
    }
};
