/*
 * Tests vertex maps, the named per-vertex value arrays of a mesh, from reading them out of text to
 * finding them for a shader's vertex element. LoadMap parses a "vertexmap" element and hands it to
 * Load, so those tests cover attributes, value types and failures. MakeMap builds maps without
 * data, which is enough for lookups, since these go by name, id and usage.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/gfx9/Gfx9Types.h"
#include "rv3/3d/shader/RV3ShaderVertexElement.h"
#include "rv3/3d/mesh/RV3VertexMap.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3ConfigNode.h"

namespace {

// Loads the first "vertexmap" child of the text; answers Load's result.
int32_t LoadMap(const std::string& text, RV3VertexMap& map) {
    RV3ConfigNode root(nullptr, std::string(), 0);
    root.ParseText(text.c_str(), text.size());
    root.Rewind();
    // FindChild selects the element that Load then reads. Load is given the parent node, so this
    // call has to come first.
    EXPECT_EQ(root.FindChild("vertexmap"), 1);
    return map.Load(root);
}

// Sets the fields directly and bypasses Load, so the name keeps its letter case and an id of 0
// stays 0.
std::unique_ptr<RV3VertexMap> MakeMap(std::string name, int32_t id, int32_t usage) {
    auto map = std::make_unique<RV3VertexMap>();
    map->name = std::move(name);
    map->id = id;
    map->usage = usage;
    return map;
}

TEST(mesh_vertexmap, LoadReadsNameIdUsageAndValueCount) {
    struct Case {
        const char* text;
        int32_t     loaded;
        const char* name;
        int32_t     id;
        int32_t     usage;
        int32_t     dimensions;
        int32_t     count;
        float       last = 0.0f;  // the last value read
    };
    // The last three cases show how far a load gets before it stops. Without dimensions, the usage
    // stays 0 although the text gives one; without usage, the dimensions are already 3; without
    // numvals, both are set and just the count is 0. Name and id are filled in all three.
    const Case cases[] = {
        // Lower-cased name, id from the name table.
        {R"(<vertexmap name="Normal" usage="normal" dimensions="3" type="float" numvals="6">1,2,3,4,5,6</vertexmap>)",
         1, "normal", 4, gfx9::D3DDECLUSAGE_NORMAL, 3, 2, 6.0f},
        // Names outside the table take the position id.
        {R"(<vertexmap name="wind" usage="texcoord" dimensions="1" type="float" numvals="2">1,2</vertexmap>)",
         1, "wind", 1, gfx9::D3DDECLUSAGE_TEXCOORD, 1, 2, 2.0f},
        // An explicit id stands; an unknown usage reads as texcoord.
        {R"(<vertexmap id="15" name="normal" usage="whatever" dimensions="3" type="float" numvals="3">0,0,1</vertexmap>)",
         1, "normal", 15, gfx9::D3DDECLUSAGE_TEXCOORD, 3, 1, 1.0f},
        // Whole vertices only: 10 values of 3 dimensions are 3 vertices.
        {R"(<vertexmap name="position" usage="position" dimensions="3" type="float" numvals="10">0,1,2,3,4,5,6,7,8,9</vertexmap>)",
         1, "position", 1, gfx9::D3DDECLUSAGE_POSITION, 3, 3, 8.0f},
        // Zero dimensions would divide by zero: read as one value a vertex.
        {R"(<vertexmap name="fog" usage="fog" dimensions="0" type="float" numvals="2">1,2</vertexmap>)",
         1, "fog", 12, gfx9::D3DDECLUSAGE_FOG, 1, 2, 2.0f},
        // A missing attribute leaves the map without data.
        {R"(<vertexmap name="normal" usage="normal" type="float" numvals="3">0,0,1</vertexmap>)", 0, "normal", 4, 0, 1, 0},
        {R"(<vertexmap name="normal" dimensions="3" type="float" numvals="3">0,0,1</vertexmap>)", 0, "normal", 4, 0, 3, 0},
        {R"(<vertexmap name="normal" usage="normal" dimensions="3" type="float">0,0,1</vertexmap>)", 0, "normal", 4,
         gfx9::D3DDECLUSAGE_NORMAL, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RV3VertexMap map;
        EXPECT_EQ(LoadMap(c.text, map), c.loaded);
        EXPECT_EQ(map.name, c.name);
        EXPECT_EQ(map.id, c.id);
        EXPECT_EQ(map.usage, c.usage);
        EXPECT_EQ(map.dimensions, c.dimensions);
        EXPECT_EQ(map.count, c.count);
        // Load's result and HasData must agree: 1 exactly when values were stored.
        EXPECT_EQ(map.HasData(), c.loaded == 1);
        if (map.HasData()) {
            // The last stored value sits at count * dimensions - 1. For the ten-value case that is
            // 3 * 3 - 1 = 8, so the tenth value, 9, is not part of a vertex.
            EXPECT_FLOAT_EQ(map.FloatData()[map.count * map.dimensions - 1], c.last);
        }
    }
}

TEST(mesh_vertexmap, ColourMapsHoldUnsignedPackedColoursOthersFloats) {
    RV3VertexMap colours;
    ASSERT_EQ(LoadMap(R"(<vertexmap name="color" usage="color" dimensions="1" type="uint" numvals="2">)"
                      R"(4278255360,16777215</vertexmap>)",
                      colours),
              1);
    EXPECT_EQ(colours.id, 11);
    // 4278255360 is 0xFF00FF00, which is too large for a signed 32-bit integer, so colours have to
    // be read as unsigned.
    EXPECT_EQ(colours.UintData()[0], 0xFF00FF00u);
    EXPECT_EQ(colours.UintData()[1], 0x00FFFFFFu);

    RV3VertexMap floats;
    ASSERT_EQ(LoadMap(R"(<vertexmap name="texcoord" usage="texcoord" dimensions="2" type="float" numvals="2">)"
                      R"(0.5,-2</vertexmap>)",
                      floats),
              1);
    EXPECT_FLOAT_EQ(floats.FloatData()[0], 0.5f);
    EXPECT_FLOAT_EQ(floats.FloatData()[1], -2.0f);
}

TEST(mesh_vertexmap, ValuesThatCannotBeReadRaiseAndLeaveTheMapEmpty) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Fewer values than "numvals" promises.
    const Case cases[] = {
        {R"(<vertexmap name="color" usage="color" dimensions="1" type="uint" numvals="4">1,2</vertexmap>)",
         "Error loading color vertex map data."},
        {R"(<vertexmap name="normal" usage="normal" dimensions="3" type="float" numvals="6">1,2,3</vertexmap>)",
         "Error loading vertex map data."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RV3VertexMap map;
        try {
            LoadMap(c.text, map);
            // Reached when LoadMap returns normally, which would otherwise let the case pass
            // unnoticed.
            ADD_FAILURE() << "no exception";
        } catch (const RV3Exception& e) {
            EXPECT_EQ(e.NarrowMessage(), c.message);
        }
        // The map was given its count and storage from numvals, so a failed read must leave
        // neither behind.
        EXPECT_FALSE(map.HasData());
        EXPECT_EQ(map.count, 0);
    }
}

TEST(mesh_vertexmap, SetValuesWritesFromTheVertexAndComponentWithinTheData) {
    RV3VertexMap map;
    // Dimensions come before Allocate, which is told just the number of vertices: 2 vertices of 3
    // values make 6 floats, all zero at first.
    map.dimensions = 3;
    map.Allocate(2);
    const float values[] = {7.0f, 8.0f, 9.0f};
    // Writing starts at 1 * 3 + 1 = 4, so 7 and 8 land in floats 4 and 5. The 9 would be float 6,
    // past the end, and is dropped.
    map.SetValues(1, 1, values, 3);  // the last value would pass the end
    const float expected[] = {0, 0, 0, 0, 7, 8};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(map.FloatData()[i], expected[i]) << i;
}

TEST(mesh_vertexmap, LookupsAnswerTheFirstMatchingMap) {
    RV3VertexMapList maps;
    maps.push_back(MakeMap("wind", 1, gfx9::D3DDECLUSAGE_TEXCOORD));  // takes the position id
    maps.push_back(MakeMap("position", 1, gfx9::D3DDECLUSAGE_POSITION));
    maps.push_back(MakeMap("Extra", 0, gfx9::D3DDECLUSAGE_BLENDWEIGHT));
    maps.push_back(MakeMap("other", 0, gfx9::D3DDECLUSAGE_TANGENT));

    // Two maps carry id 1, and the earlier one wins although its name is "wind". The order of the
    // list is therefore part of the result.
    EXPECT_EQ(FindVertexMap(maps, 1), maps[0].get());
    EXPECT_EQ(FindVertexMap(maps, 4), nullptr);

    struct Case {
        const char*   name;
        int32_t       kind;
        int32_t       usage;
        RV3VertexMap* expected;
    };
    // An element with a non-zero kind is matched by id alone, so its name and usage do not help
    // it. With kind 0 either a matching usage or a matching name is enough: "x" finds the blend
    // weight map by usage, and "other" finds its map by name although the usages differ.
    const Case cases[] = {
        {"position", 1, gfx9::D3DDECLUSAGE_POSITION, maps[0].get()},  // the stray map wins by id
        {"normal", 4, gfx9::D3DDECLUSAGE_NORMAL, nullptr},
        {"x", 0, gfx9::D3DDECLUSAGE_BLENDWEIGHT, maps[2].get()},      // id 0: by usage
        {"other", 0, gfx9::D3DDECLUSAGE_COLOR, maps[3].get()},        // id 0: by name
        {"OTHER", 0, gfx9::D3DDECLUSAGE_COLOR, nullptr},              // names compare with case
        {"Extra", 6, gfx9::D3DDECLUSAGE_BLENDWEIGHT, nullptr},        // id-0 maps serve id-0 elements only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RV3ShaderVertexElement element;
        element.name = c.name;
        element.kind = c.kind;
        element.usage = c.usage;
        // Compares addresses: the lookup must give the very map in the list, or null.
        EXPECT_EQ(FindVertexMapForElement(maps, element), c.expected);
    }
}

}  // namespace
