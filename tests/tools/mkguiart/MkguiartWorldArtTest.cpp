// The world's textures of the data set as mkguiart draws them: every file the scene and the unit
// types name is there and readable, and the marker atlas holds a picture in each rectangle the
// ground markers read, and nothing outside them (a sprite would show a stray neighbour's edge).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/scenes/KVMarkerAtlas.h"
#include "platform/gfx9/DdsReader.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFolder = fs::path(KESTRION_BUILD_DATA_DIR) / "resources" / "images" / "UV";

struct Picture {
    gfx9::DdsInfo                   info{};
    std::unique_ptr<gfx9::MemImage> pixels;
};

bool Read(const std::string& name, Picture& out, const fs::path& folder = kFolder) {
    std::ifstream in(folder / name, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty() || gfx9::FAILED(gfx9::ReadDdsInfo(bytes.data(), bytes.size(), &out.info))) return false;
    out.pixels = std::make_unique<gfx9::MemImage>(gfx9::ReadDdsPixels(bytes.data(), bytes.size(), out.info));
    return true;
}

uint8_t AlphaAt(const Picture& p, uint32_t x, uint32_t y) {
    return p.pixels->Data(0, 0)[p.pixels->Offset(0, x, y, 0) + 3];
}

TEST(MkguiartWorldArt, EveryNamedTextureIsThereAndReadable) {
    for (const char* name : {"shields.dds", "shieldbump.dds", "sails.dds", "sails_bump.dds", "faces.dds",
                             "Peltast06.dds", "hoplite.dds", "archer.dds", "cart.dds", "trireme.dds", "strategos.dds", "markers.dds", "props.dds",
                             "traderoutes.dds"}) {
        SCOPED_TRACE(name);
        Picture picture;
        ASSERT_TRUE(Read(name, picture));
        EXPECT_GT(picture.info.width, 0u);
        EXPECT_GT(picture.info.height, 0u);
    }
    // The brigade types' portrait atlas, in the interface's folder, shaped as the 1024 x 2048 they address.
    Picture portraits;
    ASSERT_TRUE(Read("portraits.dds", portraits, kFolder.parent_path() / "gui"));
    EXPECT_EQ(portraits.info.height, 2 * portraits.info.width);
}

// The factions' shields lie in the portraits' atlas where the faction grid (16 x 32 cells) puts
// cells 480 to 511, the brigade grid's last row: each an opaque shield whose corners are clear
// (its alpha is the portrait's mask), no two neighbours alike, and the faces above them end at
// that row.
TEST(MkguiartWorldArt, TheFactionShieldsFillTheirCellsOfThePortraitAtlas) {
    Picture atlas;
    ASSERT_TRUE(Read("portraits.dds", atlas, kFolder.parent_path() / "gui"));
    const uint32_t cellW = atlas.info.width / 16, cellH = atlas.info.height / 32;
    const auto colour = [&](uint32_t x, uint32_t y) {
        const uint8_t* at = atlas.pixels->Data(0, 0) + atlas.pixels->Offset(0, x, y, 0);
        return (uint32_t{at[2]} << 16) | (uint32_t{at[1]} << 8) | at[0];
    };
    for (uint32_t cell = 480; cell < 512; ++cell) {
        SCOPED_TRACE(cell);
        const uint32_t left = (cell % 16) * cellW, top = (cell / 16) * cellH;
        // Up and left of the middle, clear of every device and of the rim: the shield's field.
        const uint32_t fieldX = left + cellW * 3 / 10, fieldY = top + cellH / 4;
        EXPECT_EQ(AlphaAt(atlas, fieldX, fieldY), 255);
        EXPECT_EQ(AlphaAt(atlas, left + cellW / 2, top + cellH / 2), 255);
        for (const auto& [x, y] : {std::pair{left, top}, std::pair{left + cellW - 1, top},
                                   std::pair{left, top + cellH - 1}, std::pair{left + cellW - 1, top + cellH - 1}})
            EXPECT_EQ(AlphaAt(atlas, x, y), 0);
        if (cell % 16 != 0) {
            EXPECT_NE(colour(fieldX, fieldY), colour(fieldX - cellW, fieldY));
        }
    }
    // The last row of faces, just above the shields, is opaque to its bottom edge.
    for (uint32_t x = 0; x < atlas.info.width; x += cellW / 2)
        EXPECT_EQ(AlphaAt(atlas, x, 30 * cellH - 1), 255) << x;
}

TEST(MkguiartWorldArt, TheMarkerAtlasHasAPictureInEachRectangleAndNoneOutside) {
    Picture atlas;
    ASSERT_TRUE(Read("markers.dds", atlas));
    const uint32_t w = atlas.info.width;
    const uint32_t h = atlas.info.height;
    using namespace KVMarkerAtlas;
    struct Rect {
        const char* name;
        float       u0, u1, v0, v1;
    };
    std::vector<Rect> rects;
    const struct {
        const char* name;
        Entry       entry;
    } entries[] = {{"footprint", kFootprint},         {"general", kGeneralFootprint}, {"selection", kSelectionRing},
                   {"supply", kSupplyRing},           {"buff", kBuffRing},            {"missile", kMissileRing}};
    for (const auto& e : entries) {
        const KVMarkerAtlasRect& r = kEntries[e.entry];
        rects.push_back({e.name, r.U0(), r.U1(), r.V0(), r.V1()});
    }
    rects.push_back({"bracket", kBracketU0, kBracketU1, kBracketV0, kBracketV1});
    rects.push_back({"handle", kBracketU0, kBracketU1, kBracketV1, kHandleV1});
    for (const auto& [name, r] : {std::pair{"outline frame", kOutlineFrame}, std::pair{"group frame", kGroupFrame},
                                  std::pair{"unit place", kPlaceMarker}, std::pair{"drop strip", kDropStrip}})
        rects.push_back({name, r.U0(), r.U1(), r.V0(), r.V1()});

    std::vector<int> drawn(rects.size(), 0);
    int stray = 0;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
            const uint8_t alpha = AlphaAt(atlas, x, y);
            bool inside = false;
            for (std::size_t i = 0; i < rects.size(); ++i)
                if (u >= rects[i].u0 && u < rects[i].u1 && v >= rects[i].v0 && v < rects[i].v1) {
                    inside = true;
                    if (alpha > 128) ++drawn[i];
                }
            if (!inside && alpha != 0) ++stray;
        }
    for (std::size_t i = 0; i < rects.size(); ++i) EXPECT_GT(drawn[i], 8) << rects[i].name;
    EXPECT_EQ(stray, 0);
}

// A quarter ring is mirrored into the four quadrants about the rectangle's top-left corner, which
// the scene puts at the ring's centre: the ring must reach both that corner's row and its
// column, or the mirrored ring shows gaps where the quarters meet.
TEST(MkguiartWorldArt, QuarterRingsReachBothEdgesTheyAreMirroredAbout) {
    Picture atlas;
    ASSERT_TRUE(Read("markers.dds", atlas));
    const float w = static_cast<float>(atlas.info.width);
    const float h = static_cast<float>(atlas.info.height);
    using namespace KVMarkerAtlas;
    for (Entry entry : {kSelectionRing, kSupplyRing, kBuffRing, kMissileRing}) {
        SCOPED_TRACE(static_cast<int>(entry));
        const KVMarkerAtlasRect& r = kEntries[entry];
        const auto x1 = static_cast<uint32_t>(r.U1() * w) - 1;
        const auto y1 = static_cast<uint32_t>(r.V1() * h) - 1;
        // The first pixels whose centres lie inside the rectangle.
        const auto x0 = static_cast<uint32_t>(std::ceil(r.U0() * w - 0.5f));
        const auto y0 = static_cast<uint32_t>(std::ceil(r.V0() * h - 0.5f));
        int onRow = 0, onColumn = 0;
        for (uint32_t x = x0; x <= x1; ++x) onRow += AlphaAt(atlas, x, y0) > 128;
        for (uint32_t y = y0; y <= y1; ++y) onColumn += AlphaAt(atlas, x0, y) > 128;
        EXPECT_GT(onRow, 0);
        EXPECT_GT(onColumn, 0);
    }
}

// The outline frames as the builders lay them: between a cell's outer edge and its inner column
// (or row) the line shows; past the inner ones lies the formation, clear in the group cell (hollow
// frames and target ribbons) and only faint in the formation's own cell. Read along the middle
// row and the middle column of each cell.
TEST(MkguiartWorldArt, OutlineFramesDrawTheirLineInTheBorderAndLeaveTheMiddleClear) {
    Picture atlas;
    ASSERT_TRUE(Read("markers.dds", atlas));
    const float w = static_cast<float>(atlas.info.width);
    const float h = static_cast<float>(atlas.info.height);
    const auto alpha = [&](float u, float v) {
        return AlphaAt(atlas, static_cast<uint32_t>(u * w), static_cast<uint32_t>(v * h));
    };
    using namespace KVMarkerAtlas;
    for (const auto& [cell, middleAtMost] : {std::pair{kOutlineFrame, 64}, std::pair{kGroupFrame, 0}}) {
        SCOPED_TRACE(cell.U0());
        const float um = (cell.U0() + cell.U1()) / 2.0f, vm = (cell.V0() + cell.V1()) / 2.0f;
        // The strongest texel of each border strip, sampled at texel steps.
        const auto strongest = [&](float u0, float u1, float v0, float v1) {
            uint8_t best = 0;
            for (float u = u0; u < u1; u += 1.0f / w)
                for (float v = v0; v < v1; v += 1.0f / h) best = std::max(best, alpha(u, v));
            return best;
        };
        EXPECT_GT(strongest(cell.U0(), cell.U0() + kFrameBorderU, vm, vm + 0.5f / h), 200) << "left";
        EXPECT_GT(strongest(cell.U1() - kFrameBorderU, cell.U1(), vm, vm + 0.5f / h), 200) << "right";
        EXPECT_GT(strongest(um, um + 0.5f / w, cell.V0(), cell.V0() + kFrameBorderV), 200) << "front";
        EXPECT_GT(strongest(um, um + 0.5f / w, cell.V1() - kFrameBorderV, cell.V1()), 200) << "back";
        EXPECT_LE(strongest(cell.U0() + kFrameBorderU + 1.0f / w, cell.U1() - kFrameBorderU - 1.0f / w,
                            cell.V0() + kFrameBorderV + 1.0f / h, cell.V1() - kFrameBorderV - 1.0f / h),
                  middleAtMost)
            << "middle";
    }
    // The drop strip rises from its clear outer side to the line.
    const float vm = (kDropStrip.V0() + kDropStrip.V1()) / 2.0f;
    EXPECT_LT(alpha(kDropStrip.U0() + 0.5f / w, vm), 16);
    EXPECT_GT(alpha(kDropStrip.U1() - 1.5f / w, vm), 200);
}

}  // namespace
