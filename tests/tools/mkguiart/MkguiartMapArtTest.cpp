// The strategy map's painted background as mkguiart draws it, against the map file that places
// it: the map stretches the image over the square its background size and offset name, and draws
// its coast line at true coordinates, so the lake painted in the image must lie inside that line
// (painted with a margin of its own, the lake came out up to 9 units off its coast and the
// painted city beside its icon).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>

#include "platform/gfx9/ImageFile.h"

namespace {

namespace fs = std::filesystem;

std::string ReadWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A float attribute of the map's root, or its default.
float MapAttribute(const std::string& map, const std::string& name, float fallback) {
    std::smatch match;
    if (!std::regex_search(map, match, std::regex("kestrion:" + name + "=\"([-0-9.]+)\""))) return fallback;
    return std::stof(match[1].str());
}

uint32_t RedOf(gfx9::D3DCOLOR c) { return (c >> 16) & 0xFF; }
uint32_t BlueOf(gfx9::D3DCOLOR c) { return c & 0xFF; }
bool IsLakeBlue(gfx9::D3DCOLOR c) { return BlueOf(c) > RedOf(c) + 60; }

TEST(MkguiartMapArt, ThePaintedLakeLiesInsideTheMapsCoastLine) {
    const std::string map = ReadWhole(fs::path(KESTRION_DATA_DIR) / "resources" / "data" / "strategymap.xml");
    ASSERT_FALSE(map.empty());
    const float sizeX = MapAttribute(map, "backgroundsizex", 1300.0f), sizeY = MapAttribute(map, "backgroundsizey", 1300.0f);
    const float offsetX = MapAttribute(map, "backgroundoffsetx", 0.0f), offsetY = MapAttribute(map, "backgroundoffsety", 0.0f);
    // The coast: an ellipse round (96, 108), 30 across the first axis and 17 along the second.
    ASSERT_NE(map.find("M 66 108 C 66 98 80 91 96 91"), std::string::npos) << "the coast line changed: update the test";

    const std::string png = ReadWhole(fs::path(KESTRION_BUILD_DATA_DIR) / "resources" / "images" / "gui" / "strategymap.png");
    std::optional<gfx9::ImageFile> file;
    ASSERT_EQ(gfx9::ImageFile::Decode(reinterpret_cast<const uint8_t*>(png.data()), png.size(), &file), gfx9::D3D_OK);
    const gfx9::ImageBgra image = file->DecodeLevel(0, 0, 1);
    // The image's columns run along the map's first axis, its rows along the second.
    const auto at = [&](float first, float second) {
        const auto x = static_cast<uint32_t>(std::floor((first - offsetX) / sizeX * static_cast<float>(image.Width())));
        const auto y = static_cast<uint32_t>(std::floor((second - offsetY) / sizeY * static_cast<float>(image.Height())));
        return image.At(x, y);
    };

    struct Edge {
        const char* name;
        float       first, second, towardsFirst, towardsSecond;  // the coast's point and the way inland
    };
    for (const Edge& edge : {Edge{"west", 66.0f, 108.0f, 1.0f, 0.0f}, Edge{"east", 126.0f, 108.0f, -1.0f, 0.0f},
                             Edge{"north", 96.0f, 91.0f, 0.0f, 1.0f}, Edge{"south", 96.0f, 125.0f, 0.0f, -1.0f}}) {
        SCOPED_TRACE(edge.name);
        EXPECT_TRUE(IsLakeBlue(at(edge.first + 2.5f * edge.towardsFirst, edge.second + 2.5f * edge.towardsSecond)))
            << "the water just inside the coast line";
        EXPECT_FALSE(IsLakeBlue(at(edge.first - 2.0f * edge.towardsFirst, edge.second - 2.0f * edge.towardsSecond)))
            << "the land just outside it";
    }
}

}  // namespace
