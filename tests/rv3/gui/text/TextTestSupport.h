#pragma once
// What the font and page tests share: the page tool's application (a null
// device, files from the build's data folder and tests/data, resource, shader
// and entity managers), the working folder set where a registry's font files are found
// (the game runs in its data folder; the shipped registry names its fonts from there),
// and a page of DejaVu Sans at 16 pixels whose markup comes from text.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PageApp.h"
#include "platform/gfx9/null/NullBackend.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/gui/RV3EntityGUIWindow.h"
#include "rv3/gui/text/RV3FontManager.h"
#include "rv3/gui/text/RV3PageLayoutTexture.h"
#include "rv3/gui/text/RV3SizedFont.h"
#include "rv3/resources/RV3DynamicTextureResource.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

namespace texttest {

// Runs the test in a folder and puts the working folder back after.
class WorkingFolder {
public:
    explicit WorkingFolder(const char* path) : previous(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ~WorkingFolder() { std::filesystem::current_path(previous); }

private:
    std::filesystem::path previous;
};

// The page tool's application over the build's data folder, then tests/data;
// the registry is left to each test.
class TextTestApp : public pagetool::PageApp {
public:
    // powerOfTwo: the device reports that it needs power-of-two textures.
    explicit TextTestApp(bool powerOfTwo = false) : PageApp((SetDeviceCaps(powerOfTwo), KESTRION_BUILD_DATA_DIR), false) {
        Mount(KESTRION_TEST_DATA_DIR);
        Mount(KESTRION_TEST_DATA_DIR "/../../data");  // the interface's shared shader, which sprite types name
        GetResourceManager()->CreateSharedVBForFVF(258, 256);
    }
    ~TextTestApp() override { gfx9::null::ResetSettings(); }

private:
    static bool SetDeviceCaps(bool powerOfTwo) {
        gfx9::null::ResetSettings();
        if (powerOfTwo) {
            gfx9::D3DCAPS9 caps = gfx9::null::DefaultCaps();
            caps.TextureCaps |= gfx9::D3DPTEXTURECAPS_POW2;
            caps.TextureCaps &= ~gfx9::D3DPTEXTURECAPS_NONPOW2CONDITIONAL;
            gfx9::null::SetCaps(gfx9::D3DDEVTYPE_HAL, caps);
        }
        return powerOfTwo;
    }
};

// Keeps the image windows a page hands over.
class TestImageHost : public RV3PageImageHost {
public:
    void AddInlineWindow(std::unique_ptr<RV3EntityGUIWindow> window) override { images.push_back(std::move(window)); }
    void RemoveInlineWindows() override {
        images.clear();
        ++removals;
    }

    std::vector<std::unique_ptr<RV3EntityGUIWindow>> images;
    int removals = 0;
};

// The message an action raises, or "(no exception)".
template <class Action>
std::string RaisedMessage(Action action) {
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(no exception)";
}

// An application, the shipped registry's fonts and a page over them.
class PageTest : public testing::Test {
protected:
    PageTest() : PageTest(false) {}
    explicit PageTest(bool powerOfTwo) : app(powerOfTwo) {
        app.GetFontManager().LoadRegistry("resources/fonts/fontregistry.xnt");
        page = std::make_unique<RV3PageLayoutTexture>(&app, &app.GetFontManager());
        page->defaultStyle.family = app.GetFontManager().GetFontFamily("Sans");
        page->defaultStyle.pixelSize = 16;
        page->SetSize({200, 100});
    }

    // Makes the text (one element, UTF-8) the page's markup.
    void SetMarkup(const std::string& text) {
        RV3XMLTree tree;
        tree.LoadTextFromMemory(text);
        page->TakeXML(tree);
    }
    // The first text node's string under the markup, depth first.
    std::wstring_view FirstText() { return TextAt(0); }
    std::wstring_view TextAt(std::size_t wanted) {
        RV3XMLElement::TreeWalker walker(page->GetXML());
        std::size_t seen = 0;
        for (; !walker.IsDone(); walker.Next())
            if (RV3XMLCData* data = walker.Current()->AsCData())
                if (seen++ == wanted) return data->GetString().Get();
        throw std::runtime_error("no such text");
    }
    // The view rectangle of character i of a text.
    RV3PageLayoutTexture::Rect RectOf(std::wstring_view text, std::size_t i) {
        return page->FindRectOfChar(text.data() + i);
    }
    RV3SizedFont& Face16() { return *page->defaultStyle.GetSizedFont(); }
    int32_t Advance(wchar_t c) { return Face16().GetGlyph(Face16().GetCharIndex(c))->GetAdvance(); }

    WorkingFolder folder{KESTRION_BUILD_DATA_DIR};
    TextTestApp app;
    std::unique_ptr<RV3PageLayoutTexture> page;
};

}  // namespace texttest
