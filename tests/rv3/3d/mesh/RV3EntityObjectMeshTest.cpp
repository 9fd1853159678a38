/*
 * Checks object mesh types and the meshes made from them: reading definition text, clamping layer
 * ranges, computing bounds and writing a definition back as text. Types are either parsed from an
 * entity text or filled in by hand, and their counts, indices, layers and vertex maps are then
 * read directly. The bounds tests change a type's data between calls to tell stored results from
 * computed ones. The writing tests compare output with a fixed text, then reload written text
 * under another name and compare the geometry.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "RV3EntityObjectMeshTestSupport.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/files/RV3Buffer.h"
#include "rv3/files/RV3FileReference.h"

namespace {

using objectmesh_type = ObjectMeshTest;
using objectmesh_bounds = ObjectMeshTest;
using objectmesh_write = ObjectMeshTest;

using Box = std::vector<float>;
// Bounds run min x, max x, min y, max y, min z, max z. Each minimum starts at the largest float
// and each maximum at the lowest, so the first point merged in sets both ends.
const Box kEmptyBox = {FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX};

// "name:id:usage:dimensions:count" of each map, comma separated.
std::string DescribeMaps(const RV3VertexMapList& maps) {
    // One string covers order, number and properties of the maps, and no maps give an empty
    // string. For example position:1:0:3:20 has id 1, usage 0 and three values for each of 20
    // vertices.
    std::string out;
    for (const auto& map : maps) {
        if (!out.empty()) out += ",";
        out += map->name + ":" + std::to_string(map->id) + ":" + std::to_string(map->usage) + ":" +
               std::to_string(map->dimensions) + ":" + std::to_string(map->count);
    }
    return out;
}

std::string TextOf(RV3Buffer& buffer) {
    return std::string(reinterpret_cast<const char*>(buffer.GetBuffer()), static_cast<std::size_t>(buffer.GetSize()));
}

std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const RV3Exception& error) {
        return error.NarrowMessage();
    }
    // Only reached when nothing was thrown; the text matches no expected message, so a missing
    // exception fails the comparison and shows why.
    return "no exception";
}

TEST_F(objectmesh_type, ReadsTheShadowFixture) {
    RV3EntityObjectMeshType& type = ShadowCrate();
    EXPECT_TRUE(type.IsA(kRV3ClassOBJM));
    EXPECT_TRUE(type.IsA(kRV3ClassMESH));
    EXPECT_EQ(type.faceCount, 100);
    EXPECT_EQ(type.shadowPolyCount, 10);
    EXPECT_EQ(type.vertexCount, 20);
    EXPECT_EQ(DescribeMaps(type.vertexMaps), "position:1:0:3:20,texcoord:6:5:2:20");
    // Each vertex takes three floats, so float 21 is the x of vertex 7. With five vertices to a
    // layer, that is 10 * 1 + 2 = 12.
    EXPECT_EQ(type.vertexMaps[0]->FloatData()[3 * 7], 12.0f);  // layer 1, vertex 2

    ASSERT_TRUE(type.indices);
    EXPECT_EQ((std::vector<uint16_t>(type.indices.get(), type.indices.get() + 3)), (std::vector<uint16_t>{0, 1, 2}));
    // The 90 ordinary faces use indices 0 to 269 and the shadow faces follow. Layer 0 has three of
    // them, nine indices from 270 on, so the next layer's begin at 279.
    EXPECT_EQ((std::vector<uint16_t>(type.indices.get() + 279, type.indices.get() + 282)),
              (std::vector<uint16_t>{7, 6, 5}));  // layer 1's first shadow face

    ASSERT_EQ(type.layers.size(), 4u);
    const RV3MeshLayer& layer = *type.layers[1];
    EXPECT_EQ((std::vector<int32_t>{layer.firstIndex, layer.triangleCount, layer.shadowFirstIndex,
                                    layer.shadowTriangleCount, layer.firstBone, layer.lastBone}),
              (std::vector<int32_t>{90, 20, 279, 4, 1, 2}));

    auto mesh = Make(type);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->firstLayer, 0u);
    EXPECT_EQ(mesh->lastLayer, 3u);
    EXPECT_EQ(mesh->GetLayer(3), type.layers[3].get());
    EXPECT_EQ(mesh->GetLayer(4), nullptr);
}

TEST_F(objectmesh_type, DefinitionVariants) {
    const std::string threeVertices = "<numvertices>3</numvertices>";
    // Six indices make two triangles and the highest index is 2, so they fit only with at least
    // three vertices and at most two faces.
    const std::string indices = "<indices type=\"short\" numvals=\"6\">0,1,2,2,1,0</indices>";
    const std::string vertices = "<vertices type=\"float\" numvals=\"9\">0,0,0,1,0,0,0,1,0</vertices>";
    const std::string normalMap =
        "<vertexmap name=\"Normal\" usage=\"normal\" dimensions=\"3\" type=\"float\" numvals=\"9\">"
        "0,0,1,0,0,1,0,0,1</vertexmap>";
    struct Case {
        const char* what;
        std::string body;
        int32_t     faces;
        int32_t     shadows;
        bool        hasIndices;
        const char* maps;
    };
    // The dropped normal map holds nine floats, three vertices, against a count of 2. The older
    // lists then give two vertices each and come out as position, normal, texcoord, though uv1
    // stands first in the text. In the short list six floats cover two of three vertices, and
    // three faces would need nine indices where six are given.
    const Case cases[] = {
        {"numpolys stands in for numfaces", "<numpolys>2</numpolys>" + threeVertices + indices + vertices, 2, 0, true,
         "position:1:3:3:3"},
        {"numfaces wins over numpolys", "<numpolys>1</numpolys><numfaces>2</numfaces>" + threeVertices + indices, 2,
         0, true, ""},
        {"single keys are found in any order", indices + vertices + "<numfaces>2</numfaces>" + threeVertices, 2, 0,
         true, "position:1:3:3:3"},
        {"a kept vertex map shuts out the older lists",
         "<numfaces>2</numfaces>" + threeVertices + vertices + normalMap + indices, 2, 0, true, "normal:4:3:3:3"},
        {"a map of another count is dropped and the older lists apply",
         "<numvertices>2</numvertices>" + normalMap +
             "<uv1 type=\"float\" numvals=\"4\">0,0,1,1</uv1>"
             "<vertices type=\"float\" numvals=\"6\">0,0,0,1,1,1</vertices>"
             "<normals type=\"float\" numvals=\"6\">0,0,1,0,0,1</normals>",
         0, 0, false, "position:1:3:3:2,normal:4:3:3:2,texcoord:6:5:2:2"},
        {"an older list too short for the vertices is skipped",
         threeVertices + "<vertices type=\"float\" numvals=\"6\">0,0,0,1,0,0</vertices>", 0, 0, false, ""},
        {"an index past the vertices leaves the type without indices",
         "<numfaces>2</numfaces><numvertices>2</numvertices>" + indices, 2, 0, false, ""},
        {"fewer indices than the faces need are not read", "<numfaces>3</numfaces>" + threeVertices + indices, 3, 0,
         false, ""},
        {"the shadow count cannot pass the face count",
         "<numfaces>2</numfaces><numshadowpolys>5</numshadowpolys>" + threeVertices + indices, 2, 2, true, ""},
        {"negative counts count as none", "<numfaces>-2</numfaces><numshadowpolys>-1</numshadowpolys>" + indices, 0,
         0, false, ""},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The types of all cases stay defined together during the test, so each needs its own name
        // for Define to find the right one.
        const std::string name = "variant" + std::to_string(index++);
        RV3EntityObjectMeshType& type =
            Define("<entity><class>objectmesh</class><type>" + name + "</type>" + c.body + "</entity>");
        EXPECT_EQ(type.faceCount, c.faces);
        EXPECT_EQ(type.shadowPolyCount, c.shadows);
        EXPECT_EQ(static_cast<bool>(type.indices), c.hasIndices);
        EXPECT_EQ(DescribeMaps(type.vertexMaps), c.maps);
    }
}

TEST_F(objectmesh_type, LayerRangeIsClampedToTheLayersThatExist) {
    auto mesh = Make(ShadowCrate());
    struct Case {
        uint32_t first, last, wantFirst, wantLast;
        bool     all;
    };
    // The last layer is cut to 3, and a first layer above the last is lowered to it: 5..2 becomes
    // 2..2 and 3..0 becomes 0..0. Passing UINT32_MAX as the last layer therefore means up to the
    // end.
    const Case cases[] = {
        {5, 2, 2, 2, false}, {1, 9, 1, 3, false}, {0, 3, 0, 3, true}, {3, 0, 0, 0, false}, {0, UINT32_MAX, 0, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
        mesh->SetLayerRange(c.first, c.last);
        EXPECT_EQ(mesh->firstLayer, c.wantFirst);
        EXPECT_EQ(mesh->lastLayer, c.wantLast);
        EXPECT_EQ(mesh->DrawsAllLayers(), c.all);
    }

    // Without layers the last layer wraps round and the mesh still draws everything.
    auto plain = Make(Define("<entity><class>objectmesh</class><type>plain</type></entity>"));
    EXPECT_EQ(plain->lastLayer, UINT32_MAX);
    // With no layers there is no end to clamp to, so 4..7 is kept as given, and the range has no
    // effect on whether everything is drawn.
    plain->SetLayerRange(4, 7);
    EXPECT_EQ(plain->firstLayer, 4u);
    EXPECT_EQ(plain->lastLayer, 7u);
    EXPECT_TRUE(plain->DrawsAllLayers());
}

TEST_F(objectmesh_bounds, WholeMeshAndLayerBoundsFollowTheirVertices) {
    RV3EntityObjectMeshType& type = ShadowCrate();
    auto mesh = Make(type);
    Box box(6);
    EXPECT_EQ(mesh->GetBounds(box.data(), false), 1);
    // Layer k spans x from 10k to 10k + 4 at z = -k, so four layers reach from 0 to 34 and from -3
    // to 0.
    EXPECT_EQ(box, (Box{0, 34, 0, 2, -3, 0}));
    EXPECT_EQ(mesh->GetLayerBounds(2, box.data(), false), 1);
    EXPECT_EQ(box, (Box{20, 24, 0, 2, -2, -2}));
    EXPECT_EQ(mesh->GetLayerRangeBounds(1, 2, box.data()), 1);
    EXPECT_EQ(box, (Box{10, 24, 0, 2, -2, -1}));
    // A range whose first layer lies above its last covers nothing, yet the call returns 1; the
    // result alone does not show that the box holds anything.
    EXPECT_EQ(mesh->GetLayerRangeBounds(3, 1, box.data()), 1);
    EXPECT_EQ(box, kEmptyBox);
    EXPECT_EQ(mesh->GetBounds(nullptr, false), 0);
    EXPECT_EQ(mesh->GetLayerBounds(0, nullptr, false), 0);

    // Stored bounds are answered from then on, whatever the vertices say.
    EXPECT_EQ(mesh->GetBounds(box.data(), true), 1);
    EXPECT_EQ(mesh->GetLayerRangeBounds(0, 0, box.data()), 1);  // stores layer 0
    // Vertex 0 belongs to layer 0, so computing again would start both the whole box and layer 0's
    // at -50. Both still start at 0, which shows the stored values in use. Layer 1 does not use
    // this vertex.
    type.vertexMaps[0]->FloatData()[0] = -50.0f;
    EXPECT_EQ(mesh->GetBounds(box.data(), false), 1);
    EXPECT_EQ(box[0], 0.0f);
    EXPECT_EQ(mesh->GetLayerBounds(0, box.data(), false), 1);
    EXPECT_EQ(box[0], 0.0f);
    EXPECT_EQ(mesh->GetLayerBounds(1, box.data(), false), 1);
    EXPECT_EQ(box[0], 10.0f);
}

TEST_F(objectmesh_bounds, UnusableLayersAndMissingIndicesAreReported) {
    RV3EntityObjectMeshType& type = ShadowCrate();
    Box box(6);
    // A layer whose run passes the end of the list counts the indices that exist.
    type.layers[3]->triangleCount = 1000;
    // Layer 3 starts at index 225 and now claims 3000 indices, but the list ends at 300. The run
    // is cut there and so takes in the shadow faces of all four layers from 270 on, which widens
    // the box to the whole mesh.
    EXPECT_EQ(type.GetLayerBounds(3, box.data(), false), 1);
    EXPECT_EQ(box, (Box{0, 34, 0, 2, -3, 0}));

    EXPECT_EQ(MessageOf([&] { type.GetLayerBounds(4, box.data(), false); }),
              "Cannot calculate bounds for undefined layer. (4, objectmesh, shadowcrate)");
    // Layers 2 and 3 exist, so the message names 4, the first undefined layer, and not the
    // requested end 6.
    EXPECT_EQ(MessageOf([&] { type.GetLayerRangeBounds(2, 6, box.data()); }),
              "Cannot calculate bounds for undefined layer. (4, objectmesh, shadowcrate)");

    type.indices.reset();
    // Layer bounds are found through the indices. Layer 1 has had no bounds computed in this test,
    // so there is no stored box to answer with.
    EXPECT_EQ(MessageOf([&] { type.GetLayerBounds(1, box.data(), false); }),
              "Indices must be cached to calculate layer bounds. (objectmesh shadowcrate)");

    // Layer 0 of a type without layers is the whole mesh; position maps or usage-0 maps count.
    RV3EntityObjectMeshType& plain = DefineInCode("plain");
    plain.vertexCount = 2;
    plain.vertexMaps.push_back(FloatMap("texcoord", 6, 5, 2, {-9, -9, 9, 9}));
    // This map gives (1, 2) and (3, 4), and the position map below gives (0, 5, 0) and (0, 6, 7).
    // Joined they span x 0..3, y 2..6 and z 0..7; the -9 and 9 of the other maps must not show.
    plain.vertexMaps.push_back(FloatMap("offset", 0, 0, 2, {1, 2, 3, 4}));
    plain.vertexMaps.push_back(FloatMap("position", 1, 3, 3, {0, 5, 0, 0, 6, 7}));
    plain.vertexMaps.push_back(FloatMap("short", 1, 0, 3, {-9, -9, -9}));  // one vertex: not counted
    EXPECT_EQ(plain.GetLayerBounds(0, box.data(), false), 1);
    EXPECT_EQ(box, (Box{0, 3, 2, 6, 0, 7}));
}

// Text written for the ground-cover type below, byte for byte.
constexpr const char* kWrittenGrass =
    "<entity>\n"
    "\t<class>objectmesh</class>\n"
    "\t<type>grass</type>\n"
    "\n"
    "\t<numvertices>3</numvertices>\n"
    "\n"
    "\t<layer type=\"stringlist\">0, 1, 3, 0, 2, 5</layer>\n"
    "\t<numpolys>1</numpolys>\n"
    "\t<indices type=\"short\" encoding=\"base64\" numvals=\"3\">AAACAAEA</indices>\n"
    "\n"
    "\t<vertexmap name=\"position\" usage=\"position\" dimensions=\"3\" type=\"float\" encoding=\"base64\" "
    "numvals=\"9\">AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA</vertexmap>\n"
    "\n"
    "\t<vertexmap name=\"color\" usage=\"color\" dimensions=\"1\" type=\"uint\" encoding=\"base64\" "
    "numvals=\"3\">eFY0EgAAAP//////</vertexmap>\n"
    "\n"
    "</entity>\n";

TEST_F(objectmesh_write, WritesTheDefinitionTemplate) {
    RV3EntityObjectMeshType& type = DefineInCode("grass");
    type.vertexCount = 3;
    type.faceCount = 1;
    type.indices.reset(new uint16_t[3]{0, 2, 1});
    // The six numbers are written in field order: first index, triangles, first shadow index,
    // shadow triangles, first bone, last bone. The closing pointer has no place in the text.
    auto layer = std::make_unique<RV3MeshLayer>();
    *layer = {0, 1, 3, 0, 2, 5, nullptr};
    type.layers.push_back(std::move(layer));
    type.vertexMaps.push_back(FloatMap("position", 1, 0, 3, {0, 0, 0, 1, 0, 0, 0, 1, 0}));
    auto color = std::make_unique<RV3VertexMap>();
    color->name = "color";
    color->id = 11;
    color->usage = 10;
    color->Allocate(3);
    const uint32_t colors[] = {0x12345678u, 0xFF000000u, 0xFFFFFFFFu};
    std::memcpy(color->UintData(), colors, sizeof(colors));
    type.vertexMaps.push_back(std::move(color));

    RV3Buffer buffer;
    // The second argument can replace the name in the type key: this call writes the type's own
    // name, the later one writes meadow.
    type.WriteXnt(buffer, "");
    EXPECT_EQ(TextOf(buffer), kWrittenGrass);

    RV3Buffer renamed;
    type.WriteXnt(renamed, "meadow");
    EXPECT_NE(TextOf(renamed).find("\t<type>meadow</type>\n"), std::string::npos);
}

TEST_F(objectmesh_write, ReadingWrittenTextGivesTheSameGeometry) {
    // The ground-cover generator's maps, a layer and a shadow tail.
    RV3EntityObjectMeshType& type = DefineInCode("tuft");
    type.vertexCount = 4;
    type.faceCount = 3;
    type.shadowPolyCount = 1;
    // The nine indices hold three faces, the last a shadow face, so the layer's two triangles
    // start at index 0 and its shadow triangle at 6.
    type.indices.reset(new uint16_t[9]{0, 1, 2, 2, 1, 3, 3, 1, 0});
    auto layer = std::make_unique<RV3MeshLayer>();
    *layer = {0, 2, 6, 1, 0, 3, nullptr};
    type.layers.push_back(std::move(layer));
    type.vertexMaps.push_back(FloatMap("position", 1, 0, 3, {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0.5f}));
    type.vertexMaps.push_back(FloatMap("texcoord", 6, 5, 2, {0, 0, 1, 0, 0, 1, 1, 1}));
    type.vertexMaps.push_back(FloatMap("blendweight", 2, 1, 1, {0.25f, 0.5f, 0.75f, 1}));
    type.vertexMaps.push_back(FloatMap("blendindices", 3, 2, 1, {0, 1, 2, 3}));
    auto color = std::make_unique<RV3VertexMap>();
    color->name = "color";
    color->id = 11;
    color->usage = 10;
    color->Allocate(4);
    for (uint32_t v = 0; v < 4; ++v) color->UintData()[v] = 0xFF102030u + v;
    type.vertexMaps.push_back(std::move(color));

    RV3Buffer buffer;
    type.WriteXnt(buffer, "tuft_copy");
    // The copy is loaded from an archive file like a stored definition. Its new name keeps Find
    // from answering the original type.
    entityFiles->Add(L"tuft_copy.xnt", TextOf(buffer));
    entities.LoadEntityFile(RV3FileReference(std::string("tuft_copy.xnt"), kRV3EntitiesFileSystemId));
    RV3EntityObjectMeshType* copy = Find("tuft_copy");
    ASSERT_TRUE(copy);

    EXPECT_EQ(copy->vertexCount, 4);
    EXPECT_EQ(copy->faceCount, 3);
    EXPECT_EQ(copy->shadowPolyCount, 1) << "the shadow tail must stay a shadow tail";
    ASSERT_TRUE(copy->indices);
    EXPECT_EQ(std::memcmp(copy->indices.get(), type.indices.get(), 9 * sizeof(uint16_t)), 0);
    ASSERT_EQ(copy->layers.size(), 1u);
    const RV3MeshLayer& read = *copy->layers[0];
    EXPECT_EQ((std::vector<int32_t>{read.firstIndex, read.triangleCount, read.shadowFirstIndex,
                                    read.shadowTriangleCount, read.firstBone, read.lastBone}),
              (std::vector<int32_t>{0, 2, 6, 1, 0, 3}));
    EXPECT_EQ(DescribeMaps(copy->vertexMaps), DescribeMaps(type.vertexMaps));
    for (std::size_t m = 0; m < type.vertexMaps.size(); ++m) {
        const RV3VertexMap& original = *type.vertexMaps[m];
        SCOPED_TRACE(original.name);
        // Floats and colours both take four bytes, so position compares 4 * 3 * 4 = 48 bytes.
        // Comparing bytes demands that not even the last bit of a float is lost.
        EXPECT_EQ(std::memcmp(copy->vertexMaps[m]->data.get(), original.data.get(),
                              4 * static_cast<std::size_t>(original.dimensions * original.count)),
                  0);
    }
}

}  // namespace
