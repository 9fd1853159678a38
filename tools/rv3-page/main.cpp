// rv3-page: lays out a rich-text markup file with the data set's fonts, draws
// it on the null device and writes the page texture as a PNG.
//
//   rv3-page [--strings FOLDER] IN.xml --out OUT.png [--size WxH] [--em PX] [--family NAME] [--controls FILE]
//
// With --controls, the "key-placeholder" elements are filled with the texts
// of the bindings of that controls file before the layout.
// Prints "content W x H", the laid-out size with wrapped lines. The fonts come
// from the build's data folder (beside the tools folder). The PNG keeps alpha:
// text is drawn over transparent black.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "PageApp.h"
#include "ToolStrings.h"
#include "platform/fs/FileSystem.h"
#include "platform/gfx9/ImageBgra.h"
#include "platform/gfx9/PngWriter.h"
#include "rv3/resources/RV3DynamicTextureResource.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

struct Options {
    std::string in;
    std::string out;
    int32_t     width = 480;
    int32_t     height = 320;
    int32_t     em = 14;
    std::string family = "Sans";
    std::string controls;
};

int Usage() {
    std::fputs("usage: rv3-page [--strings FOLDER] IN.xml --out OUT.png [--size WxH] [--em PX] [--family NAME] "
               "[--controls FILE]\n",
               stderr);
    return 2;
}

bool ParseOptions(const std::vector<std::string>& args, Options& options) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--out" && hasValue) {
            options.out = args[++i];
        } else if (arg == "--size" && hasValue) {
            if (std::sscanf(args[++i].c_str(), "%dx%d", &options.width, &options.height) != 2) return false;
            if (options.width <= 0 || options.height <= 0 || options.width > 8192 || options.height > 8192) return false;
        } else if (arg == "--em" && hasValue) {
            options.em = std::atoi(args[++i].c_str());
            if (options.em <= 0) return false;
        } else if (arg == "--family" && hasValue) {
            options.family = args[++i];
        } else if (arg == "--controls" && hasValue) {
            options.controls = args[++i];
        } else if (!arg.empty() && arg[0] != '-' && options.in.empty()) {
            options.in = arg;
        } else {
            return false;
        }
    }
    return !options.in.empty() && !options.out.empty();
}

// The page's own size cut from its texture.
gfx9::ImageBgra PageImage(RV3PageLayoutTexture& page) {
    gfx9::ImageBgra image(static_cast<uint32_t>(page.width), static_cast<uint32_t>(page.height));
    RV3LockedSurface locked;
    RV3DynamicTextureResource* texture = page.GetTexture();
    if (!texture || !texture->LockRect(0, locked, 0, nullptr)) return image;
    for (uint32_t row = 0; row < image.Height() && row < locked.height; ++row)
        std::memcpy(image.Data() + row * image.RowBytes(), locked.bits + static_cast<std::ptrdiff_t>(row) * locked.pitch,
                    std::min<std::size_t>(image.RowBytes(), std::size_t{locked.width} * 4));
    texture->UnlockRect(0);
    return image;
}

int Run(std::vector<std::string>& args) {
    toolsupport::LoadStringTables(args);
    Options options;
    if (!ParseOptions(args, options)) return Usage();
    std::ifstream in(options.in, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "rv3-page: cannot open %s\n", options.in.c_str());
        return 1;
    }
    RV3XMLTree markup;
    markup.Load(in);

    const std::string data = toolsupport::BuiltStringTablesFolder();
    pagetool::PageApp app(data.empty() ? std::string(".") : data);
    if (!options.controls.empty()) {
        std::ifstream controlsFile(options.controls, std::ios::binary);
        if (!controlsFile) {
            std::fprintf(stderr, "rv3-page: cannot open %s\n", options.controls.c_str());
            return 1;
        }
        RV3XMLTree controls;
        controls.Load(controlsFile);
        app.GetInputManager().LoadSettings(controls);
        app.GetInputManager().FillKeyPlaceholders(markup);
    }
    auto page = pagetool::MakePage(app, options.family, options.em, options.width, options.height);
    page->TakeXML(markup);
    page->Render(0);
    const RV3PageLayoutTexture::Size content = page->MeasureAsConfigured();

    const std::vector<uint8_t> png = gfx9::WritePng(PageImage(*page), true);
    if (png.empty() || !plat::fs::WriteFileReplacing(plat::fs::Current(), options.out,
                                                     std::string(png.begin(), png.end()))) {
        std::fprintf(stderr, "rv3-page: cannot write %s\n", options.out.c_str());
        return 1;
    }
    std::printf("content %d x %d\n", content.width, content.height);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return toolsupport::RunReportingErrors("rv3-page", [&] { return Run(args); });
}
