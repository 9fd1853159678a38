#pragma once
// The window test application with the data set's fonts (the registry names
// its font files from the build's data folder, so the working folder is
// that folder while it is read) and the page and text-input types of
// tests/data/guitext/textwidgets.xnt over the bars of tests/data/gui/widgets.xnt.
// They stand apart from tests/data/gui, which programs without fonts load whole.

#include <filesystem>
#include <string>

#include "GuiTestSupport.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/gui/text/RV3FontManager.h"

namespace guitest {

class TextWidgetApp : public GuiTestApp {
public:
    TextWidgetApp() {
        const RV3LanguageEntry* entry = nullptr;
        // Loading appends to the texts already there: once a process.
        if (!GetLanguage(kLanguageRV3).TryGetString(1, entry) || !entry || entry->text.empty()) {
            static const RV3LanguageModule* const modules[] = {&RV3EngineLanguageModule()};
            LoadStringTables(KESTRION_BUILD_DATA_DIR, "English", modules);
        }
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(KESTRION_BUILD_DATA_DIR);
        GetFontManager().LoadRegistry("resources/fonts/fontregistry.xnt");
        std::filesystem::current_path(previous);
        LoadTypes("widgets.xnt");
        GetFileManager()->Mount(std::make_unique<RV3Win32FileSystem>(ToWide(KESTRION_TEST_DATA_DIR "/guitext")),
                                RV3MakeId("GTXT"));
        Entities().LoadEntityFile(RV3FileReference("textwidgets.xnt", RV3MakeId("GTXT")));
    }

    // Adds a new window of the class and type under the root, placed and sized in root units.
    template <class T>
    T* Add(const std::string& className, const std::string& typeName, float x, float y, float width, float height) {
        std::unique_ptr<T> window = Make<T>(className, typeName);
        window->SetPos(x, y);
        window->SetSize(width, height);
        T* added = window.get();
        Root().AddChild(std::move(window), typeName, 0.0f);
        return added;
    }
    // Points at a place given in root units (one unit is 900 pixels).
    void PointAtUnits(float x, float y) { PointAt(x * 900.0f, y * 900.0f); }
};

}  // namespace guitest
