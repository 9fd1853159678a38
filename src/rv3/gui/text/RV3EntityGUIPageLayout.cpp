/*
 * Shows marked-up text as a page that can scroll inside a GUI window. Markup goes into
 * m_pageTexture, which measures and renders it; m_pageMesh puts the result on the screen, and an
 * optional pair of scroll bars and a container of inline windows sit around it. Most setters just
 * mark m_layoutDirty, and UpdateLayout later sizes the page, decides on the bars and fixes the
 * scroll offsets. Think runs layout, bars, hover and rendering in that order, and Draw then uses
 * what they left. Init has to run before inline windows can be added or inputs reach the page.
 */
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityHost.h"
#include "rv3/entities/RV3EntityManagerServices.h"
#include "rv3/gui/RV3EntityGUIButton.h"
#include "rv3/gui/RV3EntityGUIScrollBar.h"
#include "rv3/gui/RV3EntityGUIWindowType.h"
#include "rv3/gui/RV3GUIHost.h"
#include "rv3/gui/RV3RootWindow.h"
#include "rv3/gui/text/RV3EntityGUIPageLayoutType.h"
#include "rv3/resources/RV3DynamicTextureResource.h"
#include "rv3/resources/RV3ScreenResource.h"
#include "rv3/types/ParseTypedXMLValue.h"
#include "rv3/types/RV3ExpressionManager.h"
#include "rv3/types/RV3ExpressionNode.h"
#include "rv3/types/RV3ExpressionVar.h"
#include "rv3/types/RV3ValueKind.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// Built-in shader parameter of the texture the page quad samples.
constexpr int32_t kPageTextureParam = 19;

// Goes through the type because the constructor's initialiser list needs the fonts. A missing type
// or host gives null.
RV3FontManager* PageFontsOf(RV3EntityBaseType* type) {
    RV3GUIHost* host = type ? GUIHostOf(type->GetApp()) : nullptr;
    return host ? host->GetFonts() : nullptr;
}

RV3ScreenResource* PageScreenOf(RV3GUIHost* host) {
    RV3RootWindow* root = host ? host->GetRootWindow() : nullptr;
    return root ? root->GetScreenResource() : nullptr;
}

// Float to int as a cast truncates, with values no int holds (NaN, huge) kept in range.
int32_t PageTrunc(float value) {
    // NaN is the one value that differs from itself.
    if (!(value == value)) return 0;
    // The limit is the largest float below 2^31. Clamping to 2147483647 wouldn't do, as that
    // rounds up to 2147483648 in a float and no longer fits the int.
    return static_cast<int32_t>(std::clamp(value, -2147483520.0f, 2147483520.0f));
}

}  // namespace

// The order is tied to RegisterInputs: the name at index i is bound to specs[i], so index 5,
// GUIPageUp, gets the page-up handler. Both lists have to change together.
const wchar_t* const RV3EntityGUIPageLayout::kInputNames[kInputCount] = {
    L"GUI",       L"GUIUp",       L"GUIDown",     L"GUILeft",       L"GUIRight",
    L"GUIPageUp", L"GUIPageDown", L"GUIPageTop",  L"GUIPageBottom", L"GUIScroll"};

// Takes font, wrapping, bars and text from the type; a type of another class leaves a bare page.
// The em size, the button callbacks and the input bindings wait for Init.
RV3EntityGUIPageLayout::RV3EntityGUIPageLayout(RV3EntityBaseType* type)
    : RV3EntityGUIElement(type),
      m_pageTexture(type ? GUIHostOf(type->GetApp()) : nullptr, PageFontsOf(type)),
      m_pageMesh(std::make_unique<PageMesh>(type ? type->GetApp() : nullptr)) {
    anchorCallback = GetDefaultAnchorCallback();
    RV3EntityGUIPageLayoutType* pageType = GetPageType();
    if (!pageType) return;
    m_pageTexture.defaultStyle = pageType->GetFont();
    m_pageTexture.dirty = true;
    if (m_pageTexture.wrap != pageType->GetWrap()) m_pageTexture.wrap = pageType->GetWrap();

    RV3EntityManagerServices* entities = pageType->GetApp() ? pageType->GetApp()->GetEntityManager() : nullptr;
    const RV3EntityTypeKey* references[2] = {&pageType->GetVertBar(), &pageType->GetHorzBar()};
    RV3EntityGUIScrollBar** bars[2] = {&m_verticalBar, &m_horizontalBar};
    for (int i = 0; i < 2; ++i) {
        const RV3EntityTypeKey& reference = *references[i];
        // A type that names no bar leaves the pointer null, and the page works without bars.
        if (!entities || (reference.className.empty() && reference.typeName.empty())) continue;
        std::unique_ptr<RV3EntityBase> made = entities->CreateEntity(reference.className, reference.typeName, kRV3ClassGSCR);
        // Ownership moves after the cast has succeeded. An entity of another class is still held
        // by made and is deleted when the round ends; a scroll bar goes to the child list, and the
        // member keeps a plain pointer to it.
        auto* bar = dynamic_cast<RV3EntityGUIScrollBar*>(made.get());
        if (!bar) continue;
        (void)made.release();
        *bars[i] = bar;
        AddChild(std::unique_ptr<RV3EntityGUIWindow>(bar), std::string(), 0.0f);
    }
    // The bars count as a pair: with one of them missing, UpdateLayout, Think and Draw skip their
    // bar steps for both.
    m_hasBars = m_verticalBar && m_horizontalBar;
    if (m_hasBars) {
        m_verticalBar->SetVisible(false);
        m_horizontalBar->SetVisible(false);
    }
    if (!pageType->GetString().empty()) SetText(GetLanguageText(pageType->GetString()), true);
    m_pageTexture.firstLineCorrect = pageType->GetFirstLineCorrect();
}

RV3EntityGUIPageLayout::~RV3EntityGUIPageLayout() {
    // The container's type goes with this page's members, before the window part deletes its children.
    if (m_inlineContainer) RemoveChild(m_inlineContainer);
    m_inlineContainer = nullptr;
    // The bound handlers capture this page, so their handles are let go before its members are
    // destroyed.
    for (int i = kInputCount - 1; i >= 0; --i) m_inputHandles[i].reset();
    // Init stored this page there; the texture must not be left pointing at a page that is being
    // taken apart.
    m_pageTexture.imageHost = nullptr;
}

RV3EntityGUIPageLayoutType* RV3EntityGUIPageLayout::GetPageType() const {
    return dynamic_cast<RV3EntityGUIPageLayoutType*>(GetType());
}

RV3EntityBaseType* RV3EntityGUIPageLayout::GetType() const { return RV3EntityGUIElement::GetType(); }

// Marks the layout and leaves the measuring to the next UpdateLayout, so several changes before it
// cost one pass. Markup that the texture reports as unchanged doesn't mark it.
void RV3EntityGUIPageLayout::AfterMarkupChange(bool changed, bool resetScroll) {
    if (changed) m_layoutDirty = true;
    if (resetScroll && (m_pageTexture.scrollX != 0 || m_pageTexture.scrollY != 0)) {
        m_pageTexture.scrollX = 0;
        m_pageTexture.scrollY = 0;
        m_pageTexture.dirty = true;
        m_layoutDirty = true;
    }
}

void RV3EntityGUIPageLayout::SetXML(const RV3XMLTree& markup, bool resetScroll) {
    AfterMarkupChange(m_pageTexture.SetXML(markup), resetScroll);
}

void RV3EntityGUIPageLayout::TakeXML(RV3XMLTree& markup, bool resetScroll) {
    AfterMarkupChange(m_pageTexture.TakeXML(markup), resetScroll);
}

// The text is placed between the tags as it is, so markup inside it takes effect, and a literal
// "<" or "&" has to arrive escaped. The tree is a local with no further use, hence TakeXML and not
// SetXML.
void RV3EntityGUIPageLayout::SetText(const std::wstring& text, bool resetScroll) {
    RV3XMLTree tree;
    tree.LoadTextFromMemory(ToUTF8(L"<text>" + text + L"</text>"));
    TakeXML(tree, resetScroll);
}

// Marks both levels: the page sizes and measures again in UpdateLayout, and the texture is told
// that what it holds is out of date.
void RV3EntityGUIPageLayout::InvalidateLayout() {
    m_layoutDirty = true;
    m_pageTexture.dirty = true;
    m_pageTexture.Invalidate();
}

void RV3EntityGUIPageLayout::SetSize(float width, float height) {
    // Callers may set the same size every frame; the early return keeps that from costing a new
    // layout.
    if (width == GetWidth() && height == GetHeight()) return;
    RV3EntityGUIElement::SetSize(width, height);
    m_layoutDirty = true;
}

void RV3EntityGUIPageLayout::SetRect(float x, float y, float width, float height) {
    RV3EntityGUIElement::SetRect(x, y, width, height);
}

void RV3EntityGUIPageLayout::SetPos(float x, float y) {
    if (x == GetPos().x && y == GetPos().y) return;
    RV3EntityGUIElement::SetPos(x, y);
    // The mark also leads to MarkTransformDirty at the end of UpdateLayout, which gets the page
    // matrix built for the new place.
    m_layoutDirty = true;
}

// The em is a fraction of the screen height: 0.02 on 1080 rows is 21.6, which truncates to a 21
// pixel font. Without a screen the size is 0.
void RV3EntityGUIPageLayout::SetEmSize(float em) {
    if (em == m_emSize) return;
    m_emSize = em;
    RV3ScreenResource* screen = PageScreenOf(GetHost());
    const float px = em * (screen ? static_cast<float>(screen->GetHeight()) : 0.0f);
    m_pageTexture.defaultStyle.pixelSize = PageTrunc(px);
    if (RV3EntityGUIPageLayoutType* type = GetPageType()) {
        auto pad = [this, type, px](RV3EntityGUIPageLayoutType::Padding side) {
            // Paddings are given in ems and scaled by the untruncated size: 0.5 at 21.6 pixels
            // gives 10.8, stored as 10. A side without an expression gets 0.
            const RV3ExpressionNode* expression = type->GetPadding(side);
            return PageTrunc((expression ? expression->Evaluate(this, nullptr) : 0.0f) * px);
        };
        const int32_t left = pad(RV3EntityGUIPageLayoutType::kPadLeft);
        const int32_t top = pad(RV3EntityGUIPageLayoutType::kPadTop);
        const int32_t right = pad(RV3EntityGUIPageLayoutType::kPadRight);
        const int32_t bottom = pad(RV3EntityGUIPageLayoutType::kPadBottom);
        if (left != m_pageTexture.paddingLeft || top != m_pageTexture.paddingTop ||
            right != m_pageTexture.paddingRight || bottom != m_pageTexture.paddingBottom) {
            m_pageTexture.paddingLeft = left;
            m_pageTexture.paddingTop = top;
            m_pageTexture.paddingRight = right;
            m_pageTexture.paddingBottom = bottom;
            m_pageTexture.dirty = true;
        }
    }
    m_layoutDirty = true;
    m_pageTexture.Invalidate();
}

// Sets the page's size in GUI units, rounded up to whole screen pixels, and sizes the texture and
// its coordinates to match. UpdateLayout calls it up to five times in a pass while it tries out
// bars. Without a screen it changes nothing, so the former size stays.
void RV3EntityGUIPageLayout::SetPageSize(float width, float height) {
    RV3GUIHost* host = GetHost();
    RV3RootWindow* root = host ? host->GetRootWindow() : nullptr;
    RV3ScreenResource* screen = PageScreenOf(host);
    if (!screen) return;
    if (RV3EntityGUIPageLayoutType* type = GetPageType()) type->CacheResources(false);
    const float screenWidth = static_cast<float>(screen->GetWidth());
    const float screenHeight = static_cast<float>(screen->GetHeight());
    const float aspect = screenWidth / screenHeight;
    // Dividing by the aspect turns the screen width into the screen height, so both axes are
    // rounded in units of one screen row. On 1920 x 1080, a width of 0.5003 is 540.3 rows, rounded
    // up to 541 and stored as 541 / 1080. Rounding up keeps the page from losing a part pixel at
    // its edge.
    m_pageSize.x = std::ceil(width * screenWidth / aspect) * aspect / screenWidth;
    m_pageSize.y = std::ceil(height * screenHeight) / screenHeight;
    // The root window needs no check of its own, because PageScreenOf reached the screen through
    // it.
    const float rootWidth = root->GetWidth();
    const float rootHeight = root->GetHeight();
    const RV3PageLayoutTexture::Size pixels{PageTrunc(m_pageSize.x * screenWidth / rootWidth),
                                            PageTrunc(m_pageSize.y * screenHeight / rootHeight)};
    // The error is thrown again with the pixel size and the names of the type and the entity,
    // without which a failed texture couldn't be traced to its page.
    try {
        m_pageTexture.SetSize(pixels);
    } catch (const RV3Exception& error) {
        const RV3EntityBaseType* type = GetType();
        RV3_THROW(RV3Exception,
                  FormatString("Error creating textures for page layout. Size: %d, %d Ent: %s, Def: %s.\n\n%s",
                               pixels.width, pixels.height, type ? type->GetTypeName().c_str() : "",
                               GetName().c_str(), error.what()),
                  "GUI\\RV3EntityGUIPageLayout");
    }
    // False just while m_emSize is NaN, in which case the font keeps the size the type gave it.
    // Otherwise the pixel size follows the current screen height, which SetEmSize wouldn't do for
    // an unchanged em.
    if (m_emSize == m_emSize) m_pageTexture.defaultStyle.pixelSize = PageTrunc(m_emSize * screenHeight);

    const float textureWidth = static_cast<float>(m_pageTexture.textureWidth);
    const float textureHeight = static_cast<float>(m_pageTexture.textureHeight);
    // Guards the divisions below when the texture has no extent.
    if (textureWidth <= 0.0f || textureHeight <= 0.0f) return;
    RV3EntitySpriteMeshType& meshType = m_pageMesh->GetRuntimeType();
    // The coordinates are shifted by half a texel because Direct3D 9 puts pixel centres at whole
    // coordinates and texel centres at halves. A page 300 wide in a 512 texture runs from 0.5 /
    // 512 to 300.5 / 512, which is 300 texels for 300 pixels and so keeps the text sharp.
    meshType.SetVector2Property(RV3EntitySpriteMeshType::kPropertyTexCoordStart, 0.5f / textureWidth,
                                0.5f / textureHeight);
    meshType.SetVector2Property(RV3EntitySpriteMeshType::kPropertyTexCoordEnd,
                                (static_cast<float>(m_pageTexture.width) + 0.5f) / textureWidth,
                                (static_cast<float>(m_pageTexture.height) + 0.5f) / textureHeight);
    const float reciprocal[4] = {1.0f / textureWidth, 1.0f / textureHeight, 0.0f, 0.0f};
    SetShaderVectorParam("SizeReciprocal", reciprocal, GetExtraShaderParams());
}

// A scroll line is the pixel size of the default font, whatever the height of the lines on the
// page.
int32_t RV3EntityGUIPageLayout::Line() const {
    return static_cast<int32_t>(static_cast<uint32_t>(m_pageTexture.defaultStyle.pixelSize));
}

// Bars and content depend on each other: a bar takes room from the page, and a narrower page can
// wrap into more lines. The page is therefore measured at full size first and again as bars come
// in. A page without bars keeps the first measurement. Calls with nothing marked return at once,
// so other methods call this freely before they read contentSize.
void RV3EntityGUIPageLayout::UpdateLayout() {
    if (!m_layoutDirty) return;
    const float width = GetWidth();
    const float height = GetHeight();
    SetPageSize(std::max(width, 0.0f), std::max(height, 0.0f));
    contentSize = m_pageTexture.Measure(m_pageTexture.wrap);
    // An axis whose bar isn't shown stays at 0, so a layout pass puts that axis back to its start.
    int32_t x = 0;
    int32_t y = 0;
    if (m_hasBars) {
        const RV3EntityGUIPageLayoutType* type = GetPageType();
        const float scale = type ? type->GetScale() : 1.0f;
        const int32_t vertMode = type ? type->GetVertBarMode() : RV3EntityGUIPageLayoutType::kBarNormal;
        const int32_t horzMode = type ? type->GetHorzBarMode() : RV3EntityGUIPageLayoutType::kBarNormal;
        // These look at the current page and content sizes at the moment of the call, so the same
        // test can give another answer after SetPageSize and Measure. The always-off mode wins
        // over any overflow.
        auto vNeeded = [&] {
            return (contentSize.height > m_pageTexture.height || vertMode == RV3EntityGUIPageLayoutType::kBarAlwaysOn) &&
                   vertMode != RV3EntityGUIPageLayoutType::kBarAlwaysOff;
        };
        auto hNeeded = [&] {
            return (contentSize.width > m_pageTexture.width || horzMode == RV3EntityGUIPageLayoutType::kBarAlwaysOn) &&
                   horzMode != RV3EntityGUIPageLayoutType::kBarAlwaysOff;
        };
        bool showV = false;
        bool showH = false;
        // Example with bars 20 thick, wrapping off and content 390 x 500 on a page of 400 x 300,
        // all in pixels: 500 > 300 brings the vertical bar, and the page shrinks to 380. Now 390 >
        // 380 calls for the horizontal bar as well, and the page ends at 380 x 280.
        if (vNeeded()) {
            showV = true;
            SetPageSize(width - scale, height);
            contentSize = m_pageTexture.Measure(m_pageTexture.wrap);
            if (hNeeded()) {
                SetPageSize(width - scale, height - scale);
                showH = true;
            }
        }
        if (hNeeded()) {
            showH = true;
            SetPageSize(width, height - scale);
            contentSize = m_pageTexture.Measure(m_pageTexture.wrap);
            if (vNeeded()) {
                SetPageSize(width - scale, height - scale);
                showV = true;
            }
        }
        const float line = static_cast<float>(Line());
        if (!showV) {
            m_verticalBar->SetVisible(false);
        } else {
            m_verticalBar->SetPos(type && type->GetVertBarLeft() ? 0.0f : width - scale, 0.0f);
            // The vertical bar stops above the horizontal one, so the two don't overlap in the
            // corner.
            m_verticalBar->SetSize(scale, height - (showH ? scale : 0.0f));
            // Steps and positions are fractions of the content, not pixels: a 20 pixel line in
            // content 1000 high is a step of 0.02. Empty content gives a step of 0 instead of a
            // division by zero.
            m_verticalBar->SetStep(contentSize.height > 0 ? line / static_cast<float>(contentSize.height) : 0.0f);
            m_verticalBar->SetVisible(true);
            // The offset comes from the bar, so the same fraction of the text stays in view when
            // its height changes: position 0.25 is pixel 200 of 800 and pixel 300 of 1200.
            y = PageTrunc(m_verticalBar->GetPosition() * static_cast<float>(contentSize.height));
        }
        if (!showH) {
            m_horizontalBar->SetVisible(false);
        } else {
            m_horizontalBar->SetPos(0.0f, height - scale);
            m_horizontalBar->SetSize(width - (showV ? scale : 0.0f), scale);
            m_horizontalBar->SetStep(contentSize.width > 0 ? line / static_cast<float>(contentSize.width) : 0.0f);
            m_horizontalBar->SetVisible(true);
            x = PageTrunc(m_horizontalBar->GetPosition() * static_cast<float>(contentSize.width));
        }
    }
    if (x != m_pageTexture.scrollX || y != m_pageTexture.scrollY) {
        m_pageTexture.scrollX = x;
        m_pageTexture.scrollY = y;
        m_pageTexture.dirty = true;
    }
    // The page size goes into the world matrix, so a new layout needs a new matrix.
    MarkTransformDirty();
    // Cleared last: if SetPageSize throws, the layout is still marked and is tried again.
    m_layoutDirty = false;
}

// Lays out first, since the limits come from contentSize. The bars aren't touched here; SyncBar
// moves them to the new offset in the next Think.
void RV3EntityGUIPageLayout::SetScroll(int32_t x, int32_t y) {
    UpdateLayout();
    // The max has to come after the min. Content 1000 on a page of 300 allows offsets up to 700;
    // content 200 would allow -100, which the max lifts to 0.
    y = std::max(std::min(y, contentSize.height - m_pageTexture.height), 0);
    x = std::max(std::min(x, contentSize.width - m_pageTexture.width), 0);
    if (x == m_pageTexture.scrollX && y == m_pageTexture.scrollY) return;
    m_pageTexture.scrollX = x;
    m_pageTexture.scrollY = y;
    m_pageTexture.dirty = true;
}

// Also goes back to the left edge. Content that fits on the page gives offset 0.
void RV3EntityGUIPageLayout::ScrollToBottom() {
    UpdateLayout();
    const int32_t y = m_pageTexture.height < contentSize.height ? contentSize.height - m_pageTexture.height : 0;
    if (y == m_pageTexture.scrollY && m_pageTexture.scrollX == 0) return;
    m_pageTexture.scrollX = 0;
    m_pageTexture.scrollY = y;
    m_pageTexture.dirty = true;
}

void RV3EntityGUIPageLayout::ScrollLineUp() { SetScroll(m_pageTexture.scrollX, m_pageTexture.scrollY - Line()); }
void RV3EntityGUIPageLayout::ScrollLineDown() { SetScroll(m_pageTexture.scrollX, m_pageTexture.scrollY + Line()); }
void RV3EntityGUIPageLayout::ScrollLineLeft() { SetScroll(m_pageTexture.scrollX - Line(), m_pageTexture.scrollY); }
void RV3EntityGUIPageLayout::ScrollLineRight() { SetScroll(m_pageTexture.scrollX + Line(), m_pageTexture.scrollY); }

// With no bar visible there is nothing to scroll, so the scroll bindings refuse their input.
bool RV3EntityGUIPageLayout::CanScroll() const {
    const RV3EntityGUIPageLayoutType* type = GetPageType();
    if (!type || !type->GetScroll()) return false;
    return (m_verticalBar && m_verticalBar->IsVisible()) || (m_horizontalBar && m_horizontalBar->IsVisible());
}

// The two axes run in opposite directions: with a line of 20 pixels, a value of 1.5 moves 30
// pixels down the page on axis 1 and 30 up on axis 2. Other axes are ignored, and a step below one
// pixel truncates to nothing.
void RV3EntityGUIPageLayout::OnGUIScroll(int32_t axisId, float value) {
    const int32_t step = PageTrunc(static_cast<float>(Line()) * value);
    if (axisId == 1)
        SetScroll(m_pageTexture.scrollX, m_pageTexture.scrollY + step);
    else if (axisId == 2)
        SetScroll(m_pageTexture.scrollX, m_pageTexture.scrollY - step);
}

bool RV3EntityGUIPageLayout::Init() {
    if (!RV3EntityGUIElement::Init()) return false;
    // The container's type doubles as the mark that this has run. A second call returns here, so
    // the container, callbacks and bindings aren't made twice.
    if (m_inlineContainerType) return true;
    RV3EntityHost* app = GetType() ? GetType()->GetApp() : nullptr;
    m_inlineContainerType = std::make_unique<RV3EntityGUIWindowType>(app, nullptr);
    m_inlineContainerType->AddInstance();
    auto container = std::make_unique<RV3EntityGUIWindow>(m_inlineContainerType.get());
    m_inlineContainer = container.get();
    AddChild(std::move(container), std::string(), 0.0f);
    m_inlineContainer->SetDisabled(true);

    RV3EntityGUIPageLayoutType* type = GetPageType();
    if (m_hasBars) {
        const float scale = type ? type->GetScale() : 1.0f;
        m_verticalBar->Init();
        m_horizontalBar->Init();
        // A starting size only; UpdateLayout gives a shown bar its length.
        m_verticalBar->SetSize(scale, scale);
        m_horizontalBar->SetSize(scale, scale);
        auto bind = [](RV3EntityGUIButton* button, std::function<void()> action) {
            // A bar may lack a button, and the other one still works. The callback ignores the
            // button it gets, as the action already knows its direction.
            if (button) button->SetClickCallback([action = std::move(action)](const RV3EntityGUIButton&) { action(); });
        };
        bind(m_verticalBar->GetAdvanceButton(), [this] { ScrollLineDown(); });
        bind(m_verticalBar->GetRecedeButton(), [this] { ScrollLineUp(); });
        bind(m_horizontalBar->GetAdvanceButton(), [this] { ScrollLineRight(); });
        bind(m_horizontalBar->GetRecedeButton(), [this] { ScrollLineLeft(); });
    }
    const RV3ExpressionNode* em = type ? type->GetEmSize() : nullptr;
    // A type without an em expression ends up with an em of 0, which gives a font of 0 pixels.
    SetEmSize(em ? em->Evaluate(this, nullptr) : 0.0f);
    m_pageTexture.imageHost = this;
    // Comes last, so that a handler can't be called before the container, the bars and the em size
    // are in place.
    RegisterInputs();
    return true;
}

// Binds the page's ten inputs, with ids one above their index. The handlers capture this page, so
// m_inputHandles must be reset before it goes, as the destructor does.
void RV3EntityGUIPageLayout::RegisterInputs() {
    RV3GUIHost* host = GetHost();
    if (!host) return;
    auto scrollKey = [this](int32_t id, std::function<void()> action) {
        RV3GUIBindingHandlers handlers;
        handlers.owner = this;
        handlers.id = id;
        handlers.release = std::move(action);
        // Asked at the time of the input, so the keys follow the bars as these appear and vanish.
        handlers.accepts = [this](int32_t) { return CanScroll(); };
        return handlers;
    };
    RV3GUIBindingHandlers specs[kInputCount];
    specs[0].owner = this;
    specs[0].id = 1;
    specs[0].cursorDriven = true;
    // The press takes the focus, and the link itself fires on release. Both depend on an anchor
    // being under the cursor.
    specs[0].press = [this] { return OnGUIPressed(); };
    specs[0].release = [this] { FireAnchorCallback(); };
    specs[0].accepts = [this](int32_t) { return IsAnchorUnderCursor(); };
    specs[1] = scrollKey(2, [this] { ScrollLineUp(); });
    specs[2] = scrollKey(3, [this] { ScrollLineDown(); });
    specs[3] = scrollKey(4, [this] { ScrollLineLeft(); });
    specs[4] = scrollKey(5, [this] { ScrollLineRight(); });
    // May ask for an offset beyond the text; SetScroll brings it back into range.
    specs[5] = scrollKey(6, [this] { SetScroll(m_pageTexture.scrollX, m_pageTexture.scrollY - m_pageTexture.height); });
    specs[6] = scrollKey(7, [this] { SetScroll(m_pageTexture.scrollX, m_pageTexture.scrollY + m_pageTexture.height); });
    specs[7] = scrollKey(8, [this] { SetScroll(m_pageTexture.scrollX, 0); });
    specs[8] = scrollKey(9, [this] { ScrollToBottom(); });
    // This binding has no release action: it works through the axis handler, which gets an amount
    // rather than a single press.
    specs[9] = scrollKey(10, nullptr);
    specs[9].cursorDriven = true;
    specs[9].axis = [this](int32_t axisId, float value) { OnGUIScroll(axisId, value); };
    for (int i = 0; i < kInputCount; ++i) host->RegisterBinding(m_inputHandles[i], kInputNames[i], specs[i]);
}

bool RV3EntityGUIPageLayout::OnGUIPressed() {
    SetFocus();
    return true;
}

void RV3EntityGUIPageLayout::FireAnchorCallback() {
    // Uses the anchor hovered at the release, which needn't be the one hovered at the press. It
    // can also be null by then, hence the test.
    if (anchorCallback && m_pageTexture.hoveredAnchor) anchorCallback({this, m_pageTexture.hoveredAnchor});
}

// hoveredAnchor is no newer than the last hover update, so the present cursor position is tested
// too. A cursor that has since left the page is refused.
bool RV3EntityGUIPageLayout::IsAnchorUnderCursor() {
    RV3GUIHost* host = GetHost();
    if (!host) return false;
    RV3Vector local;
    ScreenToLocal(local, host->GetCursorClipPosition());
    return ContainsPoint(local) && anchorCallback && m_pageTexture.hoveredAnchor;
}

// Links one bar and one scroll offset in both directions. A bar the user has moved sets the
// offset; otherwise the bar follows the offset, which is how keys and SetScroll reach it. offset
// is a reference into the texture, so the assignment below scrolls the page directly.
void RV3EntityGUIPageLayout::SyncBar(RV3EntityGUIScrollBar& bar, bool vertical) {
    const int32_t content = vertical ? contentSize.height : contentSize.width;
    int32_t& offset = vertical ? m_pageTexture.scrollY : m_pageTexture.scrollX;
    if (bar.IsMoved()) {
        bar.ClearMoved();
        const int32_t taken = PageTrunc(bar.GetPosition() * static_cast<float>(content));
        if (taken != offset) {
            offset = taken;
            m_pageTexture.dirty = true;
        }
        // The truncated offset isn't written back to the bar, which would nudge it: position
        // 0.3335 of 1000 gives 333, and that would return as 0.333.
        return;
    }
    // Empty content: the whole track is the thumb and nothing scrolls.
    if (content <= 0) {
        bar.SetThumbSize(1.0f);
        bar.SetPosition(0.0f);
        bar.SetStep(0.0f);
        return;
    }
    const int32_t page = vertical ? m_pageTexture.height : m_pageTexture.width;
    // Thumb and position are fractions of the content: page 250, content 1000 and offset 500 give
    // a thumb of 0.25 at 0.5.
    bar.SetThumbSize(static_cast<float>(page) / static_cast<float>(content));
    bar.SetPosition(static_cast<float>(offset) / static_cast<float>(content));
}

// Uses both bars unchecked, so it may be called only when m_hasBars is set.
void RV3EntityGUIPageLayout::TakeBarMoves() {
    SyncBar(*m_verticalBar, true);
    SyncBar(*m_horizontalBar, false);
}

void RV3EntityGUIPageLayout::UpdateHover() {
    RV3GUIHost* host = GetHost();
    RV3RootWindow* root = host ? host->GetRootWindow() : nullptr;
    // Starts as no hover and is passed on in any case, so leaving the page clears the former
    // anchor.
    RV3PageLayoutTexture::Point point{kNoHover, kNoHover};
    if (root) {
        const RV3Vector cursor = host->GetCursorClipPosition();
        RV3Vector local;
        ScreenToLocal(local, cursor);
        // Being inside the text area isn't enough: the hit test also has to answer this page, so a
        // window lying over it gets no hover effects from below.
        if (!IsBlockedByModal() && TextAreaContains(local) && root->HitTest(cursor) == this) point = GetMousePagePoint();
    }
    m_pageTexture.SetHoverPoint(point);
}

void RV3EntityGUIPageLayout::Think(float frameMs) {
    RV3ProfileScope section("RV3EntityGUIPageLayout::Think", __LINE__);
    if (RV3Profiler::Instance().IsRecording() && GetType()) RV3Profiler::Instance().TagFrame(GetType()->GetTypeName());
    RV3EntityGUIElement::Think(frameMs);
    // Has to come before the bars, which need the new contentSize and their visibility.
    UpdateLayout();
    RV3EntityGUIPageLayoutType* type = GetPageType();
    m_pageMesh->GetRuntimeType().CacheResources(false, type ? type->GetDrawShader() : nullptr);
    if (m_hasBars) {
        // Runs on both sides of the bars' own Think. The first call passes on offsets set since
        // the last frame; the second picks up a move made during this Think, so the text is
        // rendered at the new place in the same frame.
        TakeBarMoves();
        m_verticalBar->Think(frameMs);
        m_horizontalBar->Think(frameMs);
        TakeBarMoves();
    }
    // Follows the bars, so that the hover is set after the scroll offset has settled, and precedes
    // Render, which comes next.
    UpdateHover();
    // A fully transparent page skips the rendering but still keeps its layout, bars and hover up
    // to date.
    if (GetAlpha() > 0.0f) m_pageTexture.Render(frameMs);
    m_pageMesh->Think(frameMs);
    if (m_inlineContainer) m_inlineContainer->Think(frameMs);
}

// The text starts further right only when a visible vertical bar stands on the left.
float RV3EntityGUIPageLayout::TextAreaX() const {
    const RV3EntityGUIPageLayoutType* type = GetPageType();
    if (!type || !type->GetVertBarLeft() || !m_verticalBar || !m_verticalBar->IsVisible()) return 0.0f;
    return m_verticalBar->GetWidth();
}

void RV3EntityGUIPageLayout::UpdateTransform(bool scaled) {
    if (IsTransformDirty()) {
        RV3GUIHost* host = GetHost();
        RV3RootWindow* root = host ? host->GetRootWindow() : nullptr;
        const RV3EntityGUIPageLayoutType* type = GetPageType();
        const float x0 = type && type->GetVertBarLeft() && m_hasBars && m_verticalBar->IsVisible() ? type->GetScale() : 0.0f;
        if (root && root->GetWidth() != 0.0f && root->GetHeight() != 0.0f) {
            gfx9::D3DXMATRIX world;
            gfx9::D3DXMatrixIdentity(&world);
            // Clip space is 2 units wide and high, hence the factor 2. The y scale is negative
            // because page coordinates grow downwards and clip space upwards.
            world._11 = 2.0f * m_pageSize.x / root->GetWidth();
            world._22 = -(2.0f * m_pageSize.y / root->GetHeight());
            RV3Vector origin;
            LocalToScreen(origin, RV3Vector(x0, 0.0f));
            // The matrix places the centre of the mesh, so half the scaled size is added to the
            // top left corner. A page 0.5 wide in a root 2 wide has a scale of 0.5; with its left
            // edge at -1, the centre is at -0.75.
            world._41 = origin.x + world._11 * 0.5f;
            world._42 = origin.y + world._22 * 0.5f;
            m_pageMesh->SetWorldMatrix(&world._11);
        }
        if (m_inlineContainer) m_inlineContainer->SetPos(x0, 0.0f);
    }
    RV3EntityGUIElement::UpdateTransform(scaled);
}

int RV3EntityGUIPageLayout::Draw() {
    if (!IsVisible()) return 1;
    UpdateTransform(true);
    RV3EntityGUIPageLayoutType* type = GetPageType();
    RV3ShaderManager* shaders = GetShaderManager();
    if (shaders) {
        ApplyShaderParams();
        // The page shader samples this texture, so it has to be set before the mesh is drawn.
        shaders->SetTextureParam(kPageTextureParam, m_pageTexture.GetTexture());
    }
    const RV3Vector area = GetTextAreaSize();
    const float x0 = GetTextAreaOrigin().x;
    const RV3VRect rect{x0, 0.0f, x0 + area.x, area.y};
    ScissorState saved;
    // Text and inline windows are cut to the text area. The bars lie outside it, so the old
    // scissor has to be restored before they are drawn.
    SetScissor(saved, true, &rect);
    RV3EntityGUIElement::Draw();
    m_pageMesh->DrawWithShader(type ? type->GetDrawShader() : nullptr, -1);
    if (m_inlineContainer) m_inlineContainer->Draw();
    RestoreScissor(saved);
    if (m_hasBars) {
        m_verticalBar->Draw();
        m_horizontalBar->Draw();
    }
    return 1;
}

// Runs the layout first, because bar visibility is decided there. Hidden bars take no room.
RV3Vector RV3EntityGUIPageLayout::GetTextAreaSize() {
    UpdateLayout();
    RV3Vector size = GetSize();
    if (m_verticalBar && m_verticalBar->IsVisible()) size.x -= m_verticalBar->GetWidth();
    if (m_horizontalBar && m_horizontalBar->IsVisible()) size.y -= m_horizontalBar->GetHeight();
    return size;
}

RV3Vector RV3EntityGUIPageLayout::GetTextAreaOrigin() const { return RV3Vector(TextAreaX(), 0.0f); }

// All four edges count as inside.
bool RV3EntityGUIPageLayout::TextAreaContains(const RV3Vector& local) {
    const float x0 = TextAreaX();
    const RV3Vector area = GetTextAreaSize();
    return local.x >= x0 && local.x <= x0 + area.x && local.y >= 0.0f && local.y <= area.y;
}

// Gives the cursor in screen pixels from the top left corner of the text area, without the scroll
// offset. With no host or screen the point is a default one.
RV3PageLayoutTexture::Point RV3EntityGUIPageLayout::GetMousePagePoint() {
    RV3GUIHost* host = GetHost();
    RV3ScreenResource* screen = PageScreenOf(host);
    if (!host || !screen) return {};
    const RV3EntityGUIPageLayoutType* type = GetPageType();
    const float x0 = type && type->GetVertBarLeft() && m_verticalBar && m_verticalBar->IsVisible() ? type->GetScale() : 0.0f;
    RV3Vector origin(GetPos().x + x0, GetPos().y);
    // The position is relative to the parent, so the parent converts it; without a parent it is
    // used as it stands.
    if (const RV3EntityGUIWindow* parent = GetParent()) parent->LocalToScreen(origin, RV3Vector(GetPos().x + x0, GetPos().y));
    const RV3Vector cursor = host->GetCursorClipPosition();
    const float w = static_cast<float>(screen->GetWidth());
    const float h = static_cast<float>(screen->GetHeight());
    // Clip coordinates run from -1 to 1, with y upwards. On a screen 1920 wide, a cursor at 0.25
    // is pixel 1200 and an origin at -0.5 is pixel 480, so the result is 720.
    auto px = [w](float x) { return (w + w * x) * 0.5f; };
    auto py = [h](float y) { return (h - h * y) * 0.5f; };
    return {PageTrunc(px(cursor.x) - px(origin.x)), PageTrunc(py(cursor.y) - py(origin.y))};
}

// The anchor's rectangle is in pixels of the whole content. It is moved by the scroll offset, cut
// to the visible page and turned into GUI units, with the page's own position added. An unknown
// anchor or a page without size gives an empty rectangle.
RV3VRect RV3EntityGUIPageLayout::GetAnchorRect(const std::wstring& id) {
    RV3XMLTree* element = nullptr;
    RV3PageLayoutTexture::Rect rect;
    if (!m_pageTexture.FindAnchor(id, element, rect) || m_pageTexture.width <= 0 || m_pageTexture.height <= 0)
        return RV3VRect{};
    const float width = static_cast<float>(m_pageTexture.width);
    const float height = static_cast<float>(m_pageTexture.height);
    // An anchor scrolled out of view collapses onto the nearest edge. This also keeps the results
    // within the page.
    auto clampX = [&](int32_t v) { return std::clamp(static_cast<float>(v - m_pageTexture.scrollX), 0.0f, width); };
    auto clampY = [&](int32_t v) { return std::clamp(static_cast<float>(v - m_pageTexture.scrollY), 0.0f, height); };
    const RV3Vector& pos = GetPos();
    // For example, pixel 100 of a page 400 pixels and 0.5 units wide, placed at 0.2, gives 100 /
    // 400 * 0.5 + 0.2 = 0.325.
    return RV3VRect{clampX(rect.left) / width * m_pageSize.x + pos.x, pos.y + clampY(rect.top) / height * m_pageSize.y,
                    clampX(rect.right) / width * m_pageSize.x + pos.x, pos.y + clampY(rect.bottom) / height * m_pageSize.y};
}

// Builds a matrix that lays a quad over a rectangle given in page pixels. A page without pixels,
// or without a root window, gives the identity.
gfx9::D3DXMATRIX RV3EntityGUIPageLayout::GetRectTransform(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    gfx9::D3DXMATRIX result;
    gfx9::D3DXMatrixIdentity(&result);
    RV3GUIHost* host = GetHost();
    RV3RootWindow* root = host ? host->GetRootWindow() : nullptr;
    if (m_pageTexture.width == 0 || m_pageTexture.height == 0 || !root) return result;
    const float pageWidth = static_cast<float>(m_pageTexture.width);
    const float pageHeight = static_cast<float>(m_pageTexture.height);
    const float l = static_cast<float>(left) / pageWidth * GetWidth();
    const float r = static_cast<float>(right) / pageWidth * GetWidth();
    const float t = static_cast<float>(top) / pageHeight * GetHeight();
    const float b = static_cast<float>(bottom) / pageHeight * GetHeight();
    // Unlike in UpdateTransform the x scale is negative too, which mirrors the quad. The centre is
    // therefore reckoned from the right edge: with a scale of -0.5 and the right edge at 0, it
    // lies at -0.25.
    result._11 = -(2.0f * (r - l) / root->GetWidth());
    result._22 = -(2.0f * (b - t) / root->GetHeight());
    RV3Vector corner;
    LocalToScreen(corner, RV3Vector(r, t));
    result._41 = corner.x + result._11 * 0.5f;
    result._42 = corner.y + result._22 * 0.5f;
    return result;
}

void RV3EntityGUIPageLayout::AddInlineWindow(std::unique_ptr<RV3EntityGUIWindow> window) {
    if (!window || !m_inlineContainer) return;
    // Size and position arrive as fractions of the page: a width of 0.5 on a page 0.8 wide becomes
    // 0.4.
    const RV3Vector size(window->GetWidth() * m_pageSize.x, window->GetHeight() * m_pageSize.y);
    const RV3Vector pos(window->GetPos().x * m_pageSize.x, window->GetPos().y * m_pageSize.y);
    window->SetSize(size.x, size.y);
    window->SetPos(pos.x, pos.y);
    // A window wholly outside the page isn't added and is deleted on return. Written as a negated
    // test, it also turns away NaN values.
    if (!(pos.x + size.x >= 0.0f && pos.x < m_pageSize.x && pos.y + size.y >= 0.0f && pos.y < m_pageSize.y)) return;
    // The pointer is taken before the move, which leaves window empty.
    RV3EntityGUIWindow* added = window.get();
    m_inlineContainer->AddChild(std::move(window), std::string(), 0.0f);
    added->Think(0.0f);
}

void RV3EntityGUIPageLayout::RemoveInlineWindows() {
    if (m_inlineContainer) m_inlineContainer->RemoveAllChildren();
}

// Text can be written but not read, the two extents can be read but not written, and other
// variables go to the base class. False means that the access wasn't served.
bool RV3EntityGUIPageLayout::ResolveVariable(const RV3ExpressionVar* var, void* value, int32_t kind, bool write) {
    if (!var || !value) return false;
    switch (var->GetScopeId()) {
    case RV3ExpressionManager::Text: {
        if (!write) return false;
        RV3XMLTree tree;
        if (!ParseTypedXMLValue(&tree, RV3ValueXMLTree, value, kind)) return false;
        SetXML(tree, true);
        return true;
    }
    case RV3ExpressionManager::TextWidth:
    case RV3ExpressionManager::TextHeight: {
        if (write) return false;
        // The extent has to belong to the current markup, which may have changed since the last
        // layout.
        UpdateLayout();
        const RV3Vector scale = GetScreenScale(contentSize.width, contentSize.height);
        const float result = var->GetScopeId() == RV3ExpressionManager::TextWidth ? scale.x : scale.y;
        // The extent is computed as a float and converted here to the kind the caller asked for.
        return ParseTypedXMLValue(value, kind, &result, RV3ValueFloat);
    }
    default:
        return RV3EntityGUIElement::ResolveVariable(var, value, kind, write);
    }
}
