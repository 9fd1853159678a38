/*
 * Checks the engine's entity classes through a live entity manager: which names they register
 * under and in what order, which class ids their types answer, and which of them can make
 * entities. The fixture wires app, expression manager and entity manager together and then
 * registers the engine classes; tests define types by class and type name, look them up with an id
 * as filter, and create entities from them. A hand-written table is the reference for names and
 * ids. The later tests cover registering twice and reading a compound mesh type from configuration
 * text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "rv3/3d/mesh/RV3EntityCompoundMeshType.h"
#include "rv3/3d/mesh/RV3EntityMeshType.h"
#include "rv3/3d/mesh/RV3EntityParticleSystemType.h"
#include "rv3/app/RV3App.h"
#include "rv3/app/RV3EngineEntityClasses.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityBase.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/gui/RV3EntityGUIElementType.h"
#include "rv3/gui/RV3EntityGUIScrollBarType.h"
#include "rv3/types/RV3ExpressionManager.h"

using testing::ElementsAreArray;

namespace {

// Each class's ids as its type answers them, in registration order.
struct ClassRow {
    // The name under which the class is registered and looked up, such as "guibutton".
    const char*              className;
    // Runs from the most derived id to the base, for example GBTN, GUIE, WIND, UNKN. The test
    // compares these as a set, so the order inside a row is for the reader.
    std::vector<std::string> ids;
};
// The order of rows is checked, so a new engine class must be inserted here at the place where it
// registers. The console has no id of its own in this table and answers just the scene's.
const ClassRow kClassTable[] = {
    {"spritemesh", {"SPRM", "MESH", "UNKN"}},
    {"objectmesh", {"OBJM", "MESH", "UNKN"}},
    {"compoundmesh", {"CMPM", "MESH", "UNKN"}},
    {"primitivemesh", {"PRIM", "MESH", "UNKN"}},
    {"morphmesh", {"MORM", "MESH", "UNKN"}},
    {"loftmesh", {"LFTM", "MESH", "UNKN"}},
    {"terrainpatch", {"TPCH", "UNKN"}},
    {"skeleton", {"SKEL", "UNKN"}},
    {"guiwindow", {"WIND", "UNKN"}},
    {"guiscene", {"SCNE", "WIND", "UNKN"}},
    {"guisprite", {"GSPR", "GUIE", "WIND", "UNKN"}},
    {"guispritegroup", {"GSPG", "GUIE", "WIND", "UNKN"}},
    {"guibutton", {"GBTN", "GUIE", "WIND", "UNKN"}},
    {"guipage", {"GPLO", "GUIE", "WIND", "UNKN"}},
    {"guimessagebox", {"MSBX", "SCNE", "WIND", "UNKN"}},
    {"guiinputbox", {"INBX", "MSBX", "SCNE", "WIND", "UNKN"}},
    {"guiframe", {"GFRM", "GSPG", "GUIE", "WIND", "UNKN"}},
    {"guivscrollbar", {"GVSC", "GSCR", "GUIE", "WIND", "UNKN"}},
    {"guihscrollbar", {"GHSC", "GSCR", "GUIE", "WIND", "UNKN"}},
    {"guiinput", {"GINP", "GUIE", "WIND", "UNKN"}},
    {"console", {"SCNE", "WIND", "UNKN"}},
};

// Every known id the type answers, as a set of texts.
std::set<std::string> AnsweredIds(const RV3EntityBaseType& type) {
    // Asks IsA once for each entry of the shared id table instead of once per expected id. An id
    // that a type answers by mistake therefore shows up as an extra element in the comparison.
    std::set<std::string> ids;
    for (const RV3EntityClassIdName& entry : kRV3EntityClassIdNames)
        if (type.IsA(entry.id)) ids.insert(entry.text);
    return ids;
}

class entity_classes : public testing::Test {
protected:
    entity_classes() {
        // The managers are connected to the app before any class is registered or any type is
        // loaded. The tests rely on this wiring being complete when the constructor ends.
        expressions.Initialize(&app);
        app.SetExpressionManager(&expressions);
        app.SetEntityManager(&entities);
        entities.Init(&app);
        RegisterEngineEntityClasses(entities);
    }

    // Declared first and so destroyed last: both managers are given the app's address and must go
    // before it.
    RV3App app;
    RV3ExpressionManager expressions;
    RV3EntityManager entities;
};

TEST_F(entity_classes, EngineClassesRegisterInTheirOrderAndAnswerTheirIds) {
    std::vector<std::string> names;
    for (const RV3EngineEntityClass& entry : GetEngineEntityClasses()) names.push_back(entry.className);
    std::vector<std::string> expected;
    for (const ClassRow& row : kClassTable) expected.push_back(row.className);
    // An element-wise comparison, so a missing, additional or swapped class fails even if the
    // names are otherwise right.
    EXPECT_THAT(names, ElementsAreArray(expected));

    for (const ClassRow& row : kClassTable) {
        ASSERT_TRUE(entities.IsClassRegistered(row.className)) << row.className;
        // The type name "t" is used again for every class, which works because a type is found by
        // class name and type name together.
        ASSERT_TRUE(entities.DefineEntityType(row.className, "t")) << row.className;
        // UNKN is in every row's id list, so this filter accepts whatever type was defined and
        // leaves the exact ids to the next check.
        const RV3EntityBaseType* type = entities.FindEntityType(row.className, "t", kRV3ClassUNKN);
        EXPECT_EQ(AnsweredIds(*type), std::set<std::string>(row.ids.begin(), row.ids.end())) << row.className;
        // A scroll bar needs all its parts: a type without them is refused when a bar is made.
        if (type->IsA(kRV3ClassGSCR)) {
            EXPECT_THROW(entities.CreateEntity(row.className, "t", kRV3ClassUNKN), RV3Exception) << row.className;
            continue;
        }
        auto entity = entities.CreateEntity(row.className, "t", kRV3ClassUNKN);
        ASSERT_TRUE(entity) << row.className;
        // The entity must refer to the very type object that the manager holds, not to an equal
        // one.
        EXPECT_EQ(entity->GetType(), type);
    }
}

TEST_F(entity_classes, BaseTypeClassesWithoutANameAnswerTheirIds) {
    // The mesh and particle-system types make no entities of their own.
    struct Mesh : RV3EntityMeshType {
        // Null arguments are enough because these objects are merely asked for their ids. The
        // CreateInstance overrides return null and are not called here.
        Mesh() : RV3EntityMeshType(nullptr, nullptr) {}
        std::unique_ptr<RV3EntityBase> CreateInstance() override { return nullptr; }
    };
    struct Particles : RV3EntityParticleSystemType {
        Particles() : RV3EntityParticleSystemType(nullptr, nullptr) {}
        std::unique_ptr<RV3EntityBase> CreateInstance() override { return nullptr; }
    };
    using Set = std::set<std::string>;
    EXPECT_EQ(AnsweredIds(Mesh()), (Set{"MESH", "UNKN"}));
    // Particle systems answer MESH as well as PSYS, so a lookup that filters on MESH also accepts
    // them.
    EXPECT_EQ(AnsweredIds(Particles()), (Set{"PSYS", "MESH", "UNKN"}));
    EXPECT_EQ(AnsweredIds(RV3EntityGUIElementType(nullptr, nullptr)), (Set{"GUIE", "WIND", "UNKN"}));
    EXPECT_EQ(AnsweredIds(RV3EntityGUIScrollBarType(nullptr, nullptr)), (Set{"GSCR", "GUIE", "WIND", "UNKN"}));
}

TEST_F(entity_classes, ScenesMessageBoxesInputBoxesAndTheConsoleAreScenes) {
    // The plain window is defined along with the scenes, so its refusal below comes from the
    // missing SCNE id and not from an unknown type.
    for (const char* className : {"guiscene", "guimessagebox", "guiinputbox", "console", "guiwindow"})
        entities.DefineEntityType(className, "t");
    for (const char* className : {"guiscene", "guimessagebox", "guiinputbox", "console"})
        EXPECT_TRUE(entities.CreateEntity(className, "t", kRV3ClassSCNE)) << className;
    EXPECT_THROW(entities.CreateEntity("guiwindow", "t", kRV3ClassSCNE), RV3Exception);
}

TEST_F(entity_classes, RegisteringAgainKeepsTheFirstPrototypes) {
    RV3EntityManager other;
    // A GUI element prototype is put under a mesh's name on purpose. The ids of the types made
    // from it then tell which registration won: GUIE means the earlier one, SPRM the engine's.
    const auto& elements = RV3EntityTypePrototypeOf<RV3EntityGUIElementType>::Instance();
    other.RegisterClass(&elements, "spritemesh");
    RegisterEngineEntityClasses(other);
    // The second call meets names that are all taken and must leave them as they are, without
    // raising an error.
    RegisterEngineEntityClasses(other);
    other.DefineEntityType("spritemesh", "t");
    other.DefineEntityType("skeleton", "t");
    EXPECT_TRUE(other.FindEntityType("spritemesh", "t", kRV3ClassGUIE)) << "the earlier class stayed";
    EXPECT_FALSE(other.FindEntityType("spritemesh", "t", kRV3ClassSPRM));
    EXPECT_TRUE(other.FindEntityType("skeleton", "t", kRV3ClassSKEL));
}

TEST_F(entity_classes, CompoundMeshTypesReadTheirPartsAndDefineInlinePartsAnonymously) {
    // The three parts cover the three forms: a reference to a type by class and name with a full
    // matrix, a type defined in place without a matrix, and a short matrix without any type.
    const std::string text =
        "<entity><class>compoundmesh</class><type>cart</type>"
        "<submesh><meshent type=\"stringlist\">objectmesh, crate</meshent>"
        "<offsetmat type=\"float\" numvals=\"16\">1,0,0,0, 0,1,0,0, 0,0,1,0, 2,0.5,0,1</offsetmat></submesh>"
        "<submesh><meshent><class>primitivemesh</class></meshent></submesh>"
        "<submesh><offsetmat type=\"float\" numvals=\"3\">1, 2, 3</offsetmat></submesh>"
        "</entity>";
    RV3ConfigNode root(&app, std::string(), 0);
    root.ParseText(text.c_str(), text.size());
    // The parsed root is a container, and the entity element is its first child.
    const RV3EntityTypeKey* key = entities.LoadEntityType(root.Children().front().get(), false);
    ASSERT_TRUE(key);
    const auto* cart =
        dynamic_cast<const RV3EntityCompoundMeshType*>(entities.FindEntityType("compoundmesh", "cart", kRV3ClassCMPM));
    ASSERT_TRUE(cart);
    const auto& parts = cart->GetParts();
    // Fatal on a mismatch, because the lines below index the parts directly.
    ASSERT_EQ(parts.size(), 3u);
    // No type "crate" is defined in this test, yet loading succeeds and the part keeps the key.
    // The blank after the comma in the list is not part of the name.
    EXPECT_EQ(parts[0].typeKey.className, "objectmesh");
    EXPECT_EQ(parts[0].typeKey.typeName, "crate");
    // The sixteen values fill the matrix row by row. Value 12, counted from zero, is the 2 and
    // lands at row 3, column 0; the 0.5 after it lands at column 1.
    EXPECT_FLOAT_EQ(parts[0].offsetMatrix(3, 0), 2.0f);
    EXPECT_FLOAT_EQ(parts[0].offsetMatrix(3, 1), 0.5f);
    EXPECT_EQ(parts[1].typeKey.className, "primitivemesh");
    // The inline definition gives no type name, so the manager makes one up; this is the first one
    // in a fresh manager. The type can then be found under that name like any other.
    EXPECT_EQ(parts[1].typeKey.typeName, "Anon0");
    EXPECT_TRUE(entities.FindEntityType("primitivemesh", "Anon0", kRV3ClassPRIM));
    EXPECT_TRUE(parts[2].typeKey.className.empty()) << "a part without meshent names no type";
    // The values 1, 2, 3 replace columns 0 to 2 of the first row. Column 3 keeps the identity's 0,
    // as do the rows below.
    const float firstRow[4] = {1.0f, 2.0f, 3.0f, 0.0f};
    for (unsigned row = 0; row < 4; ++row) {
        for (unsigned column = 0; column < 4; ++column) {
            const float identity = row == column ? 1.0f : 0.0f;
            EXPECT_FLOAT_EQ(parts[1].offsetMatrix(row, column), identity);
            EXPECT_FLOAT_EQ(parts[2].offsetMatrix(row, column), row == 0 ? firstRow[column] : identity)
                << "too few values change only the entries they reach";
        }
    }
}

}  // namespace
