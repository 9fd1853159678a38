#pragma once
// What the sprite and compound mesh tests share: the shader test's display,
// resources and shaders, plus an expression manager and an entity manager
// with the engine's classes, which load mesh types from fixture files in
// tests/data/meshes. The shared vertex buffers hold stream chunks and the
// sprites' fixed-format quads.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "ShaderTestSupport.h"
#include "rv3/RV3EngineEntityClasses.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/types/RV3ExpressionManager.h"

class SpriteAndCompoundMeshTest : public ShaderTest {
protected:
    SpriteAndCompoundMeshTest() {
        resources->CreateSharedVB(16 * 1024);
        resources->CreateSharedVBForFVF(258, 256);
        app.AdoptResourceManager(std::move(resources));
        expressions.Initialize(&app);
        app.SetExpressionManager(&expressions);
        app.SetEntityManager(&entities);
        entities.Init(&app);
        RegisterEngineEntityClasses(entities);
    }

    // Loads every definition of the text.
    void DefineAll(const std::string& text) {
        RV3ConfigNode root(&app, std::string(), 0);
        root.ParseText(text.c_str(), text.size());
        for (const auto& child : root.Children())
            if (!child->GetName().empty()) entities.LoadEntityType(child.get(), false);
    }
    // Loads every definition of a file in tests/data/meshes.
    void LoadFixture(const std::string& name) {
        std::ifstream file(std::string(KESTRION_TEST_DATA_DIR) + "/meshes/" + name, std::ios::binary);
        ASSERT_TRUE(file) << name;
        DefineAll(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
    }
    // The stored type of that key as T, or null.
    template <class T>
    T* TypeOf(const std::string& className, const std::string& typeName) {
        return dynamic_cast<T*>(entities.FindEntityType(className, typeName, kRV3ClassUNKN));
    }
    // A new entity of the key as T (null when it is no T).
    template <class T>
    std::unique_ptr<T> Make(const std::string& className, const std::string& typeName) {
        std::unique_ptr<RV3EntityBase> made = entities.CreateEntity(className, typeName, kRV3ClassUNKN);
        T* cast = dynamic_cast<T*>(made.get());
        if (cast != nullptr) made.release();
        return std::unique_ptr<T>(cast);
    }
    RV3Shader& LoadedShader(const std::string& name, int passes) {
        std::string text = "<shader><method>";
        for (int i = 0; i < passes; ++i) text += "<pass></pass>";
        AddShader(name, text + "</method></shader>");
        RV3Shader* shader = shaders.GetShader(name);
        EXPECT_EQ(shader->SelectMethod(), 1);
        return *shader;
    }

    RV3ExpressionManager expressions;
    RV3EntityManager     entities;
};
