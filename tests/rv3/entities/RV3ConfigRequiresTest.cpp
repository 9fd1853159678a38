/*
 * Checks how a definition's _requires list pulls in other files through ProcessRequires. The tests
 * mount an archive, parse a fixture or inline markup and run the requirements of its first entity
 * element, then look at what the entity manager recorded or at the text of the exception. The
 * cases cover load order, types that are known already, files and types that can't be found,
 * requirement cycles, the archive that is searched, and absent managers.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "XntTestSupport.h"
#include "rv3/entities/RV3ConfigNode.h"

namespace {

class RV3ConfigRequiresTest : public XntTest {
protected:
    // Parses a fixture as the entity manager does and runs the requirements
    // of its first definition.
    int ProcessFirstDefinition(const std::string& file) {
        RV3ConfigNode root(&app, "", 0);
        // EXPECT is needed here because ASSERT compiles only in functions that return void; -1
        // stands for a file without an entity element.
        EXPECT_EQ(ParseFile(root, file), 1);
        RV3ConfigNode* definition = Child(root, "entity");
        EXPECT_NE(definition, nullptr);
        return definition ? definition->ProcessRequires() : -1;
    }
    std::string ErrorOf(const std::string& file) {
        try {
            // The parse is inside the try too, so an RV3Exception from either step becomes the
            // returned text.
            ProcessFirstDefinition(file);
        } catch (const RV3Exception& error) {
            return error.what();
        }
        return "no error";
    }
    std::vector<std::string> LoadedTypes() const {
        std::vector<std::string> out;
        for (const auto& loaded : entities.loaded)
            out.push_back(loaded.key.className + "|" + loaded.key.typeName + (loaded.anonymous ? "*" : ""));
        return out;
    }
};

TEST_F(RV3ConfigRequiresTest, RequiredFilesAreLoadedDepthFirstWithEveryDefinition) {
    MountFixtures();
    EXPECT_EQ(ProcessFirstDefinition("req_top.xnt"), 1);
    // The weapon needed by the first unit comes first; the second unit of
    // the same file is loaded with it, so the second requirement is met.
    EXPECT_EQ(LoadedTypes(), (std::vector<std::string>{"weapon|spear", "unit|hoplite", "unit|archer"}));
    for (uint32_t tag : entities.kindTags) EXPECT_EQ(tag, 0x554E4B4Eu);
    EXPECT_FALSE(entities.Knows("brigade", "phalanx"));
}

TEST_F(RV3ConfigRequiresTest, KnownTypesAreNotLoadedAgain) {
    MountFixtures();
    entities.Define("unit", "hoplite");
    entities.Define("unit", "archer");
    // Both requirements are met beforehand, so the result is still 1 although nothing is loaded.
    EXPECT_EQ(ProcessFirstDefinition("req_top.xnt"), 1);
    EXPECT_TRUE(entities.loaded.empty());
}

TEST_F(RV3ConfigRequiresTest, FailuresNameTheFileAndTheMissingType) {
    MountFixtures();
    EXPECT_EQ(ErrorOf("req_wrong.xnt"),
              "Required entity (unit - cavalry) was not found in given file (req_units.xnt).");
    EXPECT_EQ(ErrorOf("req_absent.xnt"),
              "Error caught while parsing required file named 'no_such_units.xnt':\n\n"
              "Unable to open required file 'no_such_units.xnt'.\n");
}

TEST_F(RV3ConfigRequiresTest, FilesThatRequireEachOtherAreRefusedNamingTheCycle) {
    MountFixtures();
    const std::string error = ErrorOf("cycle_req_a.xnt");
    // rfind from position 0 can match only at the start, so 0 means that the error begins with
    // this text.
    EXPECT_EQ(error.rfind("Error caught while parsing required file named 'cycle_req_b.xnt':\n\n", 0), 0u) << error;
    // The chain starts at cycle_req_b.xnt because the test itself opened cycle_req_a.xnt; that
    // file joins the chain only once b requires it.
    EXPECT_NE(error.find("cycle_req_b.xnt -> cycle_req_a.xnt -> cycle_req_b.xnt"), std::string::npos) << error;
    // Nothing stays on the chain after the failure: the same files load once the cycle is broken.
    entities.Define("alpha", "one");
    EXPECT_EQ(ProcessFirstDefinition("cycle_req_a.xnt"), 1);
    EXPECT_TRUE(entities.Knows("beta", "two"));
}

TEST_F(RV3ConfigRequiresTest, RequiredFilesComeFromTheEntitiesArchiveOnly) {
    auto other = std::make_unique<FakeFileSystem>("DFLT");
    other->Add(L"units.xnt", "<entity><class>unit</class><type>hoplite</type></entity>\n");
    files.Mount(std::move(other), RV3MakeId("DFLT"));
    MountMemory();
    auto root = Markup("<entity><_requires type=\"stringlist\">unit, hoplite, units.xnt</_requires></entity>");
    // The file exists, but only in the archive mounted as DFLT, so the requirement fails.
    EXPECT_THROW(Child(*root, "entity")->ProcessRequires(), RV3Exception);
    EXPECT_FALSE(entities.Knows("unit", "hoplite"));
}

TEST_F(RV3ConfigRequiresTest, NothingHappensWithoutTheManagers) {
    MountFixtures();
    auto root = Markup("<entity><_requires type=\"stringlist\">unit, hoplite, req_units.xnt</_requires></entity>");
    app.SetEntityManager(nullptr);
    EXPECT_EQ(Child(*root, "entity")->ProcessRequires(), 0);
    // Putting the entity manager back first means that each check has just one manager missing.
    app.SetEntityManager(&entities);
    app.SetFileManager(nullptr);
    EXPECT_EQ(Child(*root, "entity")->ProcessRequires(), 0);
    EXPECT_TRUE(entities.loaded.empty());
}

}  // namespace
