#pragma once
// What the skeleton tests share: an application with the engine's entity
// classes registered, skeleton types loaded from fixture files or from text
// made up in a test, and a display on a null device for the uploads.

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/gfx9/null/NullBackend.h"
#include "rv3/3d/mesh/RV3EntitySkeleton.h"
#include "rv3/3d/mesh/RV3EntitySkeletonType.h"
#include "rv3/app/RV3App.h"
#include "rv3/app/RV3Display.h"
#include "rv3/app/RV3EngineEntityClasses.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/types/RV3ExpressionManager.h"

// One bone's transform as uploaded: three rows of four floats.
using BoneRows = std::array<float, 12>;

class SkeletonTest : public testing::Test {
protected:
    SkeletonTest() {
        expressions.Initialize(&app);
        app.SetExpressionManager(&expressions);
        app.SetEntityManager(&entities);
        entities.Init(&app);
        RegisterEngineEntityClasses(entities);
    }

    // Defines the type of one "<entity>" text and answers it.
    RV3EntitySkeletonType& Define(const std::string& text) {
        RV3ConfigNode root(&app, std::string(), 0);
        root.ParseText(text.c_str(), text.size());
        const RV3EntityTypeKey* key = entities.LoadEntityType(root.Children().front().get(), false);
        EXPECT_TRUE(key);
        auto* type = dynamic_cast<RV3EntitySkeletonType*>(
            entities.FindEntityType(key->className, key->typeName, kRV3ClassSKEL));
        EXPECT_TRUE(type);
        return *type;
    }
    // The walker: two bones, three states (tests/data/skeleton/walker.xnt).
    RV3EntitySkeletonType& Walker() {
        std::ifstream file(std::string(KESTRION_TEST_DATA_DIR) + "/skeleton/walker.xnt", std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return Define(text.str());
    }
    std::unique_ptr<RV3EntitySkeleton> Make(RV3EntitySkeletonType& type) {
        auto entity = RV3EntityManager::CreateEntityFromType(&type);
        return std::unique_ptr<RV3EntitySkeleton>(dynamic_cast<RV3EntitySkeleton*>(entity.release()));
    }
    // Bone transforms of the skeleton, bone by bone.
    static BoneRows Bone(RV3EntitySkeleton& skeleton, int bone) {
        BoneRows rows{};
        const float* data = skeleton.GetBoneMatrices() + bone * 12;
        std::copy(data, data + 12, rows.begin());
        return rows;
    }
    static void ExpectRows(const BoneRows& actual, const BoneRows& expected, const std::string& what) {
        for (int i = 0; i < 12; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << what << ", value " << i;
    }

    RV3App app;
    RV3ExpressionManager expressions;
    RV3EntityManager entities;
};
