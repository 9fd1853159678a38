// Rich-text markup, which game data and mods give the interface's pages:
// read as text XML, laid out on a page of the data set's fonts, measured both
// ways, drawn into the page's texture twice (the second time over a hovered
// link), and searched by point and by character. Markup fails only with the
// engine's errors or "Bad lexical cast."; the page keeps to its texture.

#include <string>
#include <typeinfo>

#include "FuzzEngine.h"
#include "FuzzTargets.h"
#include "platform/gfx9/ImageBgra.h"
#include "platform/gfx9/PngWriter.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/gui/RV3EntityGUISpriteType.h"
#include "rv3/gui/RV3EntityGUIWindow.h"
#include "rv3/gui/text/RV3FontManager.h"
#include "rv3/gui/text/RV3PageLayoutTexture.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

class PageImages : public RV3PageImageHost {
public:
    void AddInlineWindow(std::unique_ptr<RV3EntityGUIWindow> window) override { windows.push_back(std::move(window)); }
    void RemoveInlineWindows() override { windows.clear(); }
    std::vector<std::unique_ptr<RV3EntityGUIWindow>> windows;
};

// The first text of the markup, or none. Character data lends its own text,
// so the view outlives the reference it came through.
std::optional<std::wstring_view> FirstPageText(RV3XMLTree& markup) {
    for (RV3XMLElement::TreeWalker walker(markup); !walker.IsDone(); walker.Next())
        if (const RV3XMLCData* data = walker.Current()->AsCData()) return data->GetString().Get();
    return std::nullopt;
}

void ExercisePage(RV3PageLayoutTexture& page) {
    page.Measure(false);
    page.MeasureAsConfigured();
    page.Render(0);
    if (!page.GetAnchors().empty() && !page.GetAnchors().front().rects.empty()) {
        const RV3PageLayoutTexture::Rect r = page.GetAnchors().front().rects.front();
        page.SetHoverPoint({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        page.Render(0);
        RV3XMLTree* element = nullptr;
        RV3PageLayoutTexture::Rect united;
        page.FindAnchor(L"a", element, united);
    }
    if (const auto text = FirstPageText(page.GetXML())) {
        page.FindCharAtPos({20, 20}, *text);
        try {
            page.FindRectOfChar(text->data() + text->size() / 2);
        } catch (const RV3XMLException&) {
            // The character is hidden or past the view.
        }
    }
}

}  // namespace

int FuzzPageMarkup(const uint8_t* data, std::size_t size) {
    fuzz::LoadStrings();
    RV3FontManager& fonts = fuzz::DejaVuFonts();
    fuzz::Session session;
    static const std::vector<uint8_t> picture = gfx9::WritePng(gfx9::ImageBgra(6, 4), true);
    session.PutFile("emblem.png", std::string(picture.begin(), picture.end()));
    session.Entities().DefineEntityType("guisprite", "brokenimage");
    session.Entities().DefineEntityType("guisprite", "emblem");
    if (auto* emblem = dynamic_cast<RV3EntityGUISpriteType*>(
            session.Entities().FindEntityType("guisprite", "emblem", kRV3ClassGSPR)))
        emblem->SetTexture({0.0f, 0.0f, 1.0f, 1.0f}, "emblem.png", 6, 4);
    PageImages images;
    RV3PageLayoutTexture page(&session.App(), &fonts);
    page.imageHost = &images;
    page.defaultStyle.family = fonts.GetFontFamily("Sans");
    page.defaultStyle.pixelSize = 14;
    page.paddingLeft = page.paddingTop = page.paddingRight = page.paddingBottom = 3;
    page.SetSize({120, 90});
    try {
        RV3XMLTree tree;
        tree.LoadTextFromMemory(std::string(reinterpret_cast<const char*>(data), size));
        page.TakeXML(tree);
        ExercisePage(page);
        page.wrap = false;
        page.collapseWhitespace = false;
        page.scrollX = 7;
        page.scrollY = 11;
        page.Invalidate();
        ExercisePage(page);
    } catch (const RV3Exception&) {
    } catch (const std::bad_cast&) {
        // A number or switch attribute that is not one.
    }
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzPageMarkup(data, size); }
#endif
