// A font registry ("resources\fonts\fontregistry.xnt"), which a mod may
// replace: read as at start-up with the build's DejaVu fonts in the working
// folder, then every family it made sized, and a few glyphs of each style
// loaded, kerned and rasterised. Damaged registries fail with the engine's
// errors or "Bad lexical cast." only.

#include <string>
#include <typeinfo>

#include "FuzzEngine.h"
#include "FuzzTargets.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/gui/text/RV3Font.h"
#include "rv3/gui/text/RV3FontManager.h"

namespace {

void CountSpans(int, int, const FT_Span*, void* user) { ++*static_cast<int*>(user); }

void UseFamily(RV3FontFamily& family) {
    for (int style = 0; style < 4; ++style) {
        RV3Font font;
        font.family = &family;
        font.bold = (style & 1) != 0;
        font.italic = (style & 2) != 0;
        for (int32_t size : {1, 12, 40}) {
            font.pixelSize = size;
            RV3SizedFont* sized = font.GetSizedFont();
            sized->SetPixelSizes();
            uint32_t previous = 0;
            for (wchar_t c : std::wstring(L"AVg\u00b7")) {
                const uint32_t index = sized->GetCharIndex(c);
                int spans = 0;
                FT_Raster_Params params{};
                params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT;
                params.gray_spans = &CountSpans;
                params.user = &spans;
                sized->GetGlyph(index)->Render(params);
                sized->GetKerning(previous, index);
                previous = index;
            }
        }
    }
}

}  // namespace

int FuzzFontRegistry(const uint8_t* data, std::size_t size) {
    fuzz::LoadStrings();
    fuzz::WriteScratchFile("registry.xnt", std::string(reinterpret_cast<const char*>(data), size));
    fuzz::FontFolder folder;
    RV3FontManager fonts(&fuzz::DiskApp());
    try {
        fonts.LoadRegistry("registry.xnt");
    } catch (const RV3Exception&) {
    } catch (const std::bad_cast&) {
        // A face index that is not a number: the conversion's own error.
    }
    for (const auto& [name, family] : fonts.Families()) {
        try {
            UseFamily(*fonts.GetFontFamily(name));
        } catch (const RV3Exception&) {
            // A glyph the face cannot load or render.
        }
    }
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzFontRegistry(data, size); }
#endif
