#pragma once
// What the sprite and compound mesh tests share: the mesh fixture, whose
// entity manager loads mesh types from text or from fixture files in
// tests/data/meshes. The shared vertex buffers hold stream chunks and the
// sprites' fixed-format quads.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "MeshTestSupport.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityClassIds.h"

class SpriteAndCompoundMeshTest : public MeshEntityTest {
protected:
    SpriteAndCompoundMeshTest() : MeshEntityTest(16 * 1024, 0, 258, 256) {}

    // Loads every definition of the text.
    void DefineAll(const std::string& text) {
        RV3ConfigNode root(&app, std::string(), 0);
        root.ParseText(text.c_str(), text.size());
        for (const auto& child : root.Children())
            if (!child->GetName().empty()) entities.LoadEntityType(child.get(), false);
    }
    // Loads every definition of a file in tests/data/meshes.
    void LoadFixture(const std::string& name) { DefineAll(MeshFixtureText(name)); }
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
        return Loaded(name);
    }
};
