/*
 * Checks the shader manager's parameter table, its cache of device states and the reading of
 * parameters from configuration nodes. Parameters are reached by a fixed index or by name, and a
 * change counter on each records writes. The state setters compare with cached values and call the
 * device only for a difference, so the tests count records in the null device's log next to the
 * answers. Parameter lists live apart from the global table until SetParams copies them across,
 * and texture entries hold references that the tests have to balance.
 */
#include <gtest/gtest.h>

#include <string>

#include "ShaderTestSupport.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/resources/RV3TextureResource.h"
#include "rv3/types/RV3ExpressionManager.h"
#include "rv3/types/RV3ExpressionVar.h"
#include "rv3/types/RV3ValueKind.h"

namespace {

using ShaderManagerTest = ShaderTest;

// A configuration node read from markup, as the shader and entity files give them.
std::unique_ptr<RV3ConfigNode> Node(RV3App& app, const std::string& text) {
    // A parse that fails is reported through EXPECT_EQ, which does not stop the test, so the
    // caller still gets a node.
    auto node = std::make_unique<RV3ConfigNode>(&app, std::string(), 0);
    EXPECT_EQ(node->ParseText(text.data(), text.size()), 1);
    node->Rewind();
    // The node turns into the child it finds, so a caller that passes one outer element can read
    // that element's entries directly.
    if (node->FindChild("")) node->AdoptCurrentChild();
    return node;
}

// An uncompressed 32-bit TGA of that size.
std::string SmallTga(uint8_t width = 2, uint8_t height = 2) {
    // The 18 byte header starts as zeros, so only the fields that matter are written. Width and
    // height get their low bytes alone, which is enough for the 255 a uint8_t can hold. The
    // default 2 by 2 image is 18 + 2 * 2 * 4 = 34 bytes long.
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = static_cast<char>(width);
    bytes[14] = static_cast<char>(height);
    bytes[16] = 32;
    bytes[17] = 0x28;
    // The size_t at the front makes the whole product a size_t.
    bytes.append(std::size_t{width} * height * 4, '\x7F');
    return bytes;
}

TEST_F(ShaderManagerTest, ParametersByIndexCoverTheBuiltInsAndTheRegisteredTable) {
    // Index 0 and index 38 are the ends of the built-in range, 5 is a gap inside it, and 39 lies
    // past it while no table is registered.
    EXPECT_EQ(shaders.GetParam(0)->name, "WorldMat");
    EXPECT_EQ(shaders.GetParam(38)->name, "TerrainPatchOffsets");
    EXPECT_EQ(shaders.GetParam(5), nullptr);
    EXPECT_EQ(shaders.GetParam(39), nullptr);
    const float v[4] = {1, 2, 3, 4};
    EXPECT_EQ(shaders.SetVectorParam(5, v), 0);
    EXPECT_EQ(shaders.SetVectorParam(0, v), 0);  // a matrix

    // Registering by name gives the parameter no index. It gets one from the table passed below,
    // whose first entry answers to 39, right after the built-ins.
    RV3ShaderParam* own = RegisterShaderParam("UnitColour", RV3ShaderParam::kVector, shaders.Params());
    RV3ShaderParam* const table[] = {own};
    shaders.SetRegisteredParams(table, 1);
    EXPECT_EQ(shaders.GetParam(39), own);
    EXPECT_EQ(shaders.GetParam(40), nullptr);
    EXPECT_EQ(shaders.SetVectorParam(39, v), 1);
    EXPECT_EQ(own->changeCounter, 1u);
    EXPECT_FLOAT_EQ(own->Values()[3], 4.0f);
}

TEST_F(ShaderManagerTest, ANameRegisteredAgainMustKeepItsType) {
    // The same name with the same type answers the parameter that exists, so registering twice
    // makes no second one. An empty name registers nothing.
    EXPECT_EQ(RegisterShaderParam("WorldMat", RV3ShaderParam::kMatrix, shaders.Params()), shaders.GetParam(0));
    EXPECT_EQ(RegisterShaderParam("", RV3ShaderParam::kMatrix, shaders.Params()), nullptr);
    try {
        RegisterShaderParam("WorldMat", RV3ShaderParam::kVector, shaders.Params());
        FAIL() << "no exception";
    } catch (const RV3Exception& e) {
        EXPECT_EQ(e.NarrowMessage(), "Cannot register the same shader parameter with different types: WorldMat");
    }
    const float v[4] = {};
    EXPECT_EQ(SetShaderVectorParam("WorldMat", v, shaders.Params()), 0);  // setters answer 0 instead
}

TEST_F(ShaderManagerTest, CachedSettersReachTheDeviceOnlyWithANewValue) {
    // A skipped call still answers 1, so the answer alone cannot tell a cache hit from a device
    // call. The number of new log records does.
    struct Step {
        const char* what;
        int32_t (*call)(RV3ShaderManager&);
        int32_t answer;
        std::size_t deviceCalls;
    };
    // The steps share one manager and must stay in this order: a repeat is free only because the
    // step before it filled the cache, and the last one costs a call only because the reset came
    // first.
    const Step steps[] = {
        {"first render state", [](RV3ShaderManager& m) { return m.SetRenderState(gfx9::D3DRS_ZENABLE, 1); }, 1, 1},
        {"same again", [](RV3ShaderManager& m) { return m.SetRenderState(gfx9::D3DRS_ZENABLE, 1); }, 1, 0},
        {"sampler state", [](RV3ShaderManager& m) { return m.SetSamplerState(3, 5, 2); }, 1, 1},
        {"same sampler state", [](RV3ShaderManager& m) { return m.SetSamplerState(3, 5, 2); }, 1, 0},
        {"stage state", [](RV3ShaderManager& m) { return m.SetTextureStageState(1, 1, 4); }, 1, 1},
        {"texture stage 8", [](RV3ShaderManager& m) {
             // The manager's address serves merely as a pointer that is not null. Stage 8 is past
             // the last stage, 7, and is refused before the device could see it.
             return m.SetTexture(8, reinterpret_cast<gfx9::BaseTexture*>(&m)); }, 0, 0},
        {"null texture on a clear stage", [](RV3ShaderManager& m) { return m.SetTexture(7, nullptr); }, 1, 0},
        {"reset", [](RV3ShaderManager& m) { return m.ResetStateCache(); }, 1, 0},
        {"after a reset", [](RV3ShaderManager& m) { return m.SetRenderState(gfx9::D3DRS_ZENABLE, 1); }, 1, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Compares the log's length before and after, so records from the fixture's set-up and
        // earlier steps do not count.
        const std::size_t before = Log().Records().size();
        EXPECT_EQ(step.call(shaders), step.answer);
        EXPECT_EQ(Log().Records().size() - before, step.deviceCalls);
    }
}

TEST_F(ShaderManagerTest, AFailingDeviceCallLeavesTheCacheAsItWas) {
    // Fails one call only. Had the cache taken the value despite the failure, the second call
    // would answer 1 without reaching the device and the count would stay at 1.
    gfx9::null::FailNext("SetRenderState", gfx9::D3DERR_INVALIDCALL);
    EXPECT_EQ(shaders.SetRenderState(gfx9::D3DRS_LIGHTING, 1), 0);
    EXPECT_EQ(shaders.SetRenderState(gfx9::D3DRS_LIGHTING, 1), 1);
    EXPECT_EQ(Log().Count("SetRenderState"), 2u);
}

TEST_F(ShaderManagerTest, ResetStateCacheForgetsTheBufferRecordAndTheCounters) {
    // Each record is given a value other than its cleared one first, as the checks after the reset
    // would otherwise prove nothing.
    shaders.SetCurrentIndexBuffer(7);
    shaders.StreamBuffers() = {3, 4};
    const float v[4] = {1, 1, 1, 1};
    // Raises the counter of parameter 10, which the reset has to bring back to zero.
    shaders.SetVectorParam(10, v);
    shaders.ResetStateCache();
    EXPECT_EQ(shaders.GetCurrentIndexBuffer(), 0);
    EXPECT_TRUE(shaders.StreamBuffers().empty());
    EXPECT_EQ(shaders.GetParam(10)->changeCounter, 0u);
}

TEST_F(ShaderManagerTest, ParameterListsCopyIntoGlobalsOfTheSameNameAndType) {
    RV3ShaderParamList list;
    const float tint[4] = {0.5f, 0.25f, 0.125f, 1};
    // The three entries cover the three cases: a global of the same name and type, one of the same
    // name but another type, and no global at all.
    SetShaderVectorParam("Tint", tint, list);
    SetShaderVectorParam("TexClr", tint, list);  // the built-in "TexClr" is a texture
    SetShaderFloatParam("BrandNew", 3.0f, list);
    // Called twice with the same values to show that the counter rises per call, from 0 to 1 to 2,
    // and not per change.
    shaders.SetParams(list);
    shaders.SetParams(list);

    RV3ShaderParam* global = shaders.GetParam(10);
    // SetParams leaves in the entry a pointer to the global it matched.
    EXPECT_EQ(list[0]->link, global);
    EXPECT_FLOAT_EQ(global->Values()[1], 0.25f);
    EXPECT_EQ(global->changeCounter, 2u);  // every call counts, changed or not
    // With a different type there is no link and no copy, so the global texture stays empty.
    EXPECT_EQ(list[1]->link, nullptr);
    EXPECT_EQ(static_cast<RV3ShaderTextureParam*>(shaders.GetParam(19))->texture, nullptr);
    // A name without a global gets one made in the manager's list, with the value already copied.
    RV3ShaderParam* made = FindShaderParam("BrandNew", shaders.Params());
    ASSERT_NE(made, nullptr);
    EXPECT_FLOAT_EQ(made->Values()[0], 3.0f);
}

TEST_F(ShaderManagerTest, ParameterEntriesOfAConfigurationNodeAreRead) {
    // Mixes both ways of writing an entry, child elements and a string list, and puts the kinds in
    // a different order from the one the list ends up in.
    auto node = Node(app,
                     "<type>"
                     "<textureparam><name>Skin</name><texfile>skin.tga</texfile></textureparam>"
                     "<floatparam type=\"stringlist\">Gloss,0.5</floatparam>"
                     "<matrixparam><name>Bend</name><x1y2>7</x1y2><x3y3>1</x3y3></matrixparam>"
                     "<vectorparam type=\"stringlist\">Tint,1,2,3,4</vectorparam>"
                     "</type>");
    RV3ShaderParamList list;
    LoadShaderParams(*node, list);
    ASSERT_EQ(list.size(), 4u);
    // Floats, vectors, matrices, then textures, whatever the file order.
    EXPECT_EQ(list[0]->name, "Gloss");
    EXPECT_EQ(list[1]->name, "Tint");
    EXPECT_EQ(list[2]->name, "Bend");
    // The key x1y2 means row 1, column 2 of a row by row array of sixteen, so its 7 lands at 1 * 4
    // + 2 = 6.
    EXPECT_FLOAT_EQ(list[2]->Values()[1 * 4 + 2], 7.0f);
    // Elements the file does not name are zero, even on the diagonal: a partly written matrix does
    // not start from identity.
    EXPECT_FLOAT_EQ(list[2]->Values()[0], 0.0f);
    EXPECT_EQ(static_cast<RV3ShaderTextureParam&>(*list[3]).fileName, "skin.tga");
    // Reading from a file is not a write in the sense of the counter.
    EXPECT_EQ(list[0]->changeCounter, 0u);
}

TEST_F(ShaderManagerTest, AStringListTextureEntryWithoutItsFileNamesTheParameter) {
    auto node = Node(app, "<type><textureparam type=\"stringlist\">Skin</textureparam></type>");
    RV3ShaderParamList list;
    try {
        LoadShaderParams(*node, list);
        FAIL() << "no exception";
    } catch (const RV3Exception& e) {
        // Looks only for the parameter's name, so the rest of the wording may change.
        EXPECT_NE(e.NarrowMessage().find("Skin"), std::string::npos) << e.NarrowMessage();
    }
}

TEST_F(ShaderManagerTest, ATextureEntryNamingAnotherFileLetsTheNewFileLoad) {
    memoryFiles->Add(L"old.tga", SmallTga());
    RV3TextureResource* old = resources->GetTexture("old.tga", 0);
    ASSERT_NE(old, nullptr);
    RV3ShaderParamList list;
    ASSERT_EQ(SetShaderTextureParam("Skin", old, list), 1);
    // AddRef answers the raised count, so one less is the count before it, and the DecRef below
    // undoes the probe. This count includes the reference the list entry holds.
    const int32_t held = old->AddRef() - 1;
    old->DecRef();

    auto node = Node(app, "<type><textureparam type=\"stringlist\">Skin,new.tga</textureparam></type>");
    // The list already has an entry named Skin, which is updated in place rather than joined by a
    // second one.
    LoadShaderParams(*node, list);
    auto& entry = static_cast<RV3ShaderTextureParam&>(*list[0]);
    EXPECT_EQ(entry.fileName, "new.tga");
    EXPECT_EQ(entry.texture, nullptr);  // so the next use loads new.tga
    // Exactly one reference fewer, the one the entry gave up. Comparing with the earlier count
    // keeps the test independent of who else holds the texture.
    EXPECT_EQ(old->AddRef() - 1, held - 1);
    // Undoes the probe in the line above.
    old->DecRef();
    old->DecRef();  // the test's own reference from GetTexture
}

TEST_F(ShaderManagerTest, ATextureParameterAnswersItsImageSizeToExpressions) {
    // Width and height differ so that the aspect, 8 / 2 = 4, cannot be mistaken for the width or
    // for 1.
    memoryFiles->Add(L"wide.tga", SmallTga(8, 2));
    RV3TextureResource* wide = resources->GetTexture("wide.tga", 0);
    RV3ShaderTextureParam param("Skin");
    const RV3ExpressionVar aspect(RV3ExpressionManager::Aspect, "Aspect");
    const RV3ExpressionVar width(RV3ExpressionManager::Width, "Width");
    const RV3ExpressionVar posX(RV3ExpressionManager::PosX, "PosX");
    float value = -1.0f;
    EXPECT_FALSE(param.ResolveVariable(&aspect, &value, RV3ValueFloat, false));  // no texture yet
    // The parameter takes its own reference here, which Hold with null gives back before the test
    // drops the one from GetTexture.
    param.Hold(wide);
    EXPECT_TRUE(param.ResolveVariable(&aspect, &value, RV3ValueFloat, false));
    EXPECT_FLOAT_EQ(value, 4.0f);
    EXPECT_TRUE(param.ResolveVariable(&width, &value, RV3ValueFloat, false));
    EXPECT_FLOAT_EQ(value, 8.0f);
    // A position is not something an image has, so the parameter leaves that variable unresolved.
    EXPECT_FALSE(param.ResolveVariable(&posX, &value, RV3ValueFloat, false));
    EXPECT_FALSE(param.ResolveVariable(&width, &value, RV3ValueFloat, true));  // read-only
    param.Hold(nullptr);
    wide->DecRef();
}

TEST_F(ShaderManagerTest, InitNeedsTheDisplaysDirect3DObject) {
    RV3Display bare;  // never initialised: no Direct3D object
    // Declared after the display it points to and before the manager, so destruction in reverse
    // order takes the manager first and the display last.
    RV3App other;
    other.SetDisplay(&bare);
    RV3ShaderManager manager;
    EXPECT_EQ(manager.Init(&other), 0);
    // A failed Init leaves even the built-in parameters unmade, so index 0 answers null.
    EXPECT_EQ(manager.GetParam(0), nullptr);
}

TEST_F(ShaderManagerTest, UnbindingATextureClearsEveryStageHoldingIt) {
    memoryFiles->Add(L"skin.tga", SmallTga());
    RV3TextureResource* skin = resources->GetTexture("skin.tga", 0);
    // The device texture is asked for only after Cache has succeeded.
    ASSERT_EQ(skin->Cache(), 1);
    gfx9::BaseTexture* texture = skin->GetTexture();
    ASSERT_EQ(shaders.SetTexture(1, texture), 1);
    ASSERT_EQ(shaders.SetTexture(4, texture), 1);
    const uint64_t mark = Log().Mark();
    EXPECT_EQ(shaders.UnbindTexture(texture), 1);
    // Two calls bound the texture and two cleared it. The other stages hold nothing of it and cost
    // no call.
    EXPECT_EQ(Log().Count("SetTexture"), 4u);
    const std::vector<gfx9::CallRecord> calls = Log().Since(mark);
    ASSERT_EQ(calls.size(), 2u);
    // The stages are cleared in rising order, and the stage number is the first recorded argument.
    EXPECT_EQ(calls[0].args.front(), "1");
    EXPECT_EQ(calls[1].args.front(), "4");
    EXPECT_EQ(shaders.SetTexture(4, nullptr), 1);  // already clear in the cache
    EXPECT_EQ(Log().Count("SetTexture"), 4u);
    skin->DecRef();
}

}  // namespace
