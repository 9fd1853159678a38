// The buff kinds' icons in the interface's icon sheet as mkguiart draws it: every kind the data
// set defines names a cell of its own that holds a picture, unlike every other kind's, and no
// other picture of the sheet reaches into it (the title line's and the portraits' icons, and the
// world's buff billboards, are cut from that sheet by those rectangles).

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx9/ImageFile.h"

namespace {

namespace fs = std::filesystem;

struct BuffCell {
    std::string kind;
    float       left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    // In pixels of the sheet.
    uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Each "buff" entity's kind and icon rectangle, in the file's order.
std::vector<BuffCell> ReadBuffCells(const std::string& text) {
    std::vector<BuffCell> cells;
    for (std::size_t at = text.find("<class>buff</class>"); at != std::string::npos;
         at = text.find("<class>buff</class>", at + 1)) {
        const std::size_t end = text.find("</entity>", at);
        const std::string entity = text.substr(at, end - at);
        BuffCell cell;
        const std::size_t type = entity.find("<type>");
        if (type == std::string::npos) continue;
        cell.kind = entity.substr(type + 6, entity.find("</type>") - type - 6);
        const std::size_t rect = entity.find("<texturerect");
        if (rect == std::string::npos ||
            std::sscanf(entity.c_str() + entity.find('>', rect) + 1, "%f, %f, %f, %f", &cell.left, &cell.top,
                        &cell.right, &cell.bottom) != 4)
            continue;
        cells.push_back(cell);
    }
    return cells;
}

uint32_t AlphaOf(gfx9::D3DCOLOR c) { return c >> 24; }

TEST(MkguiartBuffIcons, EveryBuffKindHasAPictureOfItsOwnInACellNothingElseReaches) {
    const fs::path data(KESTRION_BUILD_DATA_DIR);
    std::vector<BuffCell> cells = ReadBuffCells(ReadText(fs::path(KESTRION_DATA_DIR) / "resources" / "data" / "effects.xnt"));
    // The four of the brigades and the seven the game gives its own objects.
    for (const char* kind : {"routing", "nosupply", "camping", "fire", "traderoutebuilding", "traderouteblocked",
                             "ruined", "truce", "truceviolator", "rebellion", "aicontrol"}) {
        bool found = false;
        for (const BuffCell& cell : cells) found = found || cell.kind == kind;
        EXPECT_TRUE(found) << kind << " has no icon rectangle";
    }

    const std::string png = ReadText(data / "resources" / "images" / "gui" / "minimapicons.png");
    std::optional<gfx9::ImageFile> file;
    ASSERT_EQ(gfx9::ImageFile::Decode(reinterpret_cast<const uint8_t*>(png.data()), png.size(), &file), gfx9::D3D_OK);
    const gfx9::ImageBgra sheet = file->DecodeLevel(0, 0, 1);
    const auto w = static_cast<float>(sheet.Width()), h = static_cast<float>(sheet.Height());
    for (BuffCell& cell : cells) {
        cell.x0 = static_cast<uint32_t>(cell.left * w + 0.5f);
        cell.x1 = static_cast<uint32_t>(cell.right * w + 0.5f);
        cell.y0 = static_cast<uint32_t>(cell.top * h + 0.5f);
        cell.y1 = static_cast<uint32_t>(cell.bottom * h + 0.5f);
    }

    for (std::size_t i = 0; i < cells.size(); ++i) {
        const BuffCell& cell = cells[i];
        SCOPED_TRACE(cell.kind);
        ASSERT_TRUE(cell.x1 > cell.x0 + 4 && cell.y1 > cell.y0 + 4 && cell.x1 <= sheet.Width() && cell.y1 <= sheet.Height());
        // A picture fills most of the cell; its two-pixel rim stays clear, so that no neighbour
        // reaches in and filtering takes in nothing from outside.
        uint32_t opaque = 0, rim = 0;
        for (uint32_t y = cell.y0; y < cell.y1; ++y)
            for (uint32_t x = cell.x0; x < cell.x1; ++x) {
                const bool edge = x < cell.x0 + 2 || y < cell.y0 + 2 || x + 2 >= cell.x1 || y + 2 >= cell.y1;
                if (AlphaOf(sheet.At(x, y)) > 128) ++(edge ? rim : opaque);
            }
        const uint32_t area = (cell.x1 - cell.x0) * (cell.y1 - cell.y0);
        EXPECT_GT(opaque, area / 3) << "the cell is (nearly) empty";
        EXPECT_EQ(rim, 0u) << "another picture reaches into the cell";

        for (std::size_t j = i + 1; j < cells.size(); ++j) {
            const BuffCell& other = cells[j];
            const bool overlap = cell.x0 < other.x1 && other.x0 < cell.x1 && cell.y0 < other.y1 && other.y0 < cell.y1;
            EXPECT_FALSE(overlap) << "shares its cell with " << other.kind;
            if (overlap || other.x1 - other.x0 != cell.x1 - cell.x0 || other.y1 - other.y0 != cell.y1 - cell.y0) continue;
            uint32_t differ = 0;
            for (uint32_t y = 0; y < cell.y1 - cell.y0; ++y)
                for (uint32_t x = 0; x < cell.x1 - cell.x0; ++x)
                    differ += sheet.At(cell.x0 + x, cell.y0 + y) != sheet.At(other.x0 + x, other.y0 + y);
            EXPECT_GT(differ, area / 20) << "looks like " << other.kind;
        }
    }
}

// The 16-pixel cells the game's objects name for their details rows (the skills, men, morale,
// supplies, sprint, trade, natives, unrest, walls, garrison, level, cargo, stockpile, hull and
// siege icons, the gauges and the skill pips): each holds a picture, and no buff icon lies on it.
TEST(MkguiartPanelIcons, EveryCellTheDetailsRowsNameHoldsAPictureOfItsOwn) {
    const fs::path data(KESTRION_BUILD_DATA_DIR);
    const std::vector<BuffCell> buffs =
        ReadBuffCells(ReadText(fs::path(KESTRION_DATA_DIR) / "resources" / "data" / "effects.xnt"));
    const std::string png = ReadText(data / "resources" / "images" / "gui" / "minimapicons.png");
    std::optional<gfx9::ImageFile> file;
    ASSERT_EQ(gfx9::ImageFile::Decode(reinterpret_cast<const uint8_t*>(png.data()), png.size(), &file), gfx9::D3D_OK);
    const gfx9::ImageBgra sheet = file->DecodeLevel(0, 0, 1);
    ASSERT_EQ(sheet.Width(), 256u);
    for (const uint32_t cell : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 10u, 11u, 12u, 13u, 19u, 26u, 27u, 29u, 43u, 48u, 49u, 62u,
                                63u, 71u, 72u, 73u, 74u, 77u, 115u, 146u}) {
        SCOPED_TRACE(cell);
        const uint32_t x0 = (cell % 16) * 16, y0 = (cell / 16) * 16;
        uint32_t opaque = 0;
        for (uint32_t y = y0; y < y0 + 16; ++y)
            for (uint32_t x = x0; x < x0 + 16; ++x) opaque += AlphaOf(sheet.At(x, y)) > 128;
        EXPECT_GT(opaque, 64u) << "the cell is (nearly) empty";
        for (const BuffCell& buff : buffs) {
            const float u0 = static_cast<float>(x0) / 256.0f, v0 = static_cast<float>(y0) / 256.0f;
            const bool overlap = buff.left < u0 + 0.0625f && u0 < buff.right && buff.top < v0 + 0.0625f && v0 < buff.bottom;
            EXPECT_FALSE(overlap) << "the buff icon of " << buff.kind << " lies on it";
        }
    }
}

}  // namespace
