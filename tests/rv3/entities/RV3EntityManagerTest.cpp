/*
 * Drives the entity manager from class registration through type definition, lookup and creation
 * of entities to flushing and deletion. Types come from code, XML trees, in-memory definitions or
 * files, and end up in one collection ordered by class and type name. The tests observe the
 * manager through that collection, through a shared log of probe events and through the captured
 * debugger output, so they clear the logs before the part they want to compare. Many steps build
 * on the state left by earlier ones, such as the anonymous counter or types already defined, and
 * cannot be reordered freely.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "EntityTestSupport.h"
#include "rv3/xml/RV3XMLTree.h"

using testing::ElementsAre;

namespace {

// Engine errors come back as their bare text and other standard exceptions with "std: " in front,
// so a test can tell whether the manager wrapped an exception or let it through.
std::string Message(const std::function<void()>& action) {
    try {
        action();
    } catch (const RV3Exception& error) {
        return error.what();
    } catch (const std::exception& error) {
        return std::string("std: ") + error.what();
    }
    return "no exception";
}

class entity_manager : public EntityTest {};

TEST_F(entity_manager, ClassNamesKeepTheirFirstPrototypeAndAreCaseSensitive) {
    const auto& other = RV3EntityTypePrototypeOf<SceneProbeType>::Instance();
    // The result is 0 when the name is already taken, and 1 when the class is newly added. "Probe"
    // differs from "probe" in case and therefore counts as new.
    EXPECT_EQ(entities.RegisterClass(&other, "probe"), 0);
    EXPECT_EQ(entities.RegisterClass(&other, "Probe"), 1);
    EXPECT_TRUE(entities.IsClassRegistered("probe"));
    EXPECT_FALSE(entities.IsClassRegistered("PROBE"));

    // Had the second prototype replaced the first, this type would be a scene probe and would
    // answer the scene class id below.
    ASSERT_TRUE(entities.DefineEntityType("probe", "first"));
    EXPECT_FALSE(entities.FindEntityType("probe", "first", kRV3ClassSCNE)) << "the first prototype made the type";
}

TEST_F(entity_manager, AnonymousNamesComeFromOneCounter) {
    // One definition attempt with its expected outcome. The calls are stored and run later in list
    // order, because each counter value depends on the steps before it.
    struct Step {
        const char* what;
        std::function<const RV3EntityTypeKey*()> call;
        const char* typeName;  // null: no type results
        int32_t counterAfter;
    };
    // Adapts a method that returns a type to the key that the other steps return, keeping null for
    // an unknown class.
    const auto anonymous = [&](const char* className) -> const RV3EntityTypeKey* {
        RV3EntityBaseType* type = entities.DefineAnonymousType(className);
        return type ? &type->GetKey() : nullptr;
    };
    // A name takes the counter's value before it is raised. The inline definition of an unknown
    // class uses up 1 without making a type, so the next unnamed type is Anon2; the named code
    // definition then moves the counter from 3 to 4, which is why the last type is Anon4 and not
    // Anon3.
    const std::vector<Step> steps = {
        {"inline definition", [&] { return entities.LoadEntityType(Definition(Entity("probe", "")), true); }, "Anon0",
         1},
        {"inline definition of an unknown class still draws a name",
         [&] { return entities.LoadEntityType(Definition(Entity("nosuchclass", "")), true); }, nullptr, 2},
        {"code definition without a name", [&] { return entities.DefineEntityType("probe", ""); }, "Anon2", 3},
        {"named code definition advances too", [&] { return entities.DefineEntityType("probe", "named"); }, "named",
         4},
        {"refused code definition leaves the counter", [&] { return entities.DefineEntityType("probe", "named"); },
         nullptr, 4},
        {"unknown class in code", [&] { return entities.DefineEntityType("nosuchclass", ""); }, nullptr, 4},
        {"named file definition does not count", [&] { return entities.LoadEntityType(Definition(Entity("probe", "x")), false); },
         "x", 4},
        {"anonymous type in code", [&] { return anonymous("probe"); }, "Anon4", 5},
        {"anonymous type of an unknown class", [&] { return anonymous("nosuchclass"); }, nullptr, 5},
    };
    for (const Step& step : steps) {
        const RV3EntityTypeKey* key = step.call();
        if (step.typeName) {
            ASSERT_TRUE(key) << step.what;
            EXPECT_EQ(key->className, "probe") << step.what;
            EXPECT_EQ(key->typeName, step.typeName) << step.what;
            // Compares addresses, not contents: the key handed out is the one held by the
            // registered type.
            EXPECT_EQ(key, &entities.FindEntityType("probe", step.typeName, kRV3ClassUNKN)->GetKey()) << step.what;
        } else {
            EXPECT_FALSE(key) << step.what;
        }
        EXPECT_EQ(entities.GetAnonymousCounter(), step.counterAfter) << step.what;
    }
    EXPECT_TRUE(plat::CapturedDebugOutput().empty()) << "unknown classes are skipped silently";
}

TEST_F(entity_manager, DuplicatesAreRefusedWithADebugLineAndTheFirstTypeStays) {
    // The two definitions differ in the value of h, so evaluating it at the end shows which one
    // survived. A refused duplicate returns null instead of raising.
    ASSERT_TRUE(entities.LoadEntityType(Definition(Entity("probe", "tower", "<var id=\"h\">1</var>")), false));
    RV3EntityBaseType* first = entities.FindEntityType("probe", "tower", kRV3ClassUNKN);
    EXPECT_FALSE(entities.LoadEntityType(Definition(Entity("probe", "tower", "<var id=\"h\">2</var>")), false));
    EXPECT_THAT(plat::CapturedDebugOutput(), ElementsAre("Entity type defined twice. Class: probe, Type: tower\n"));
    EXPECT_EQ(entities.FindEntityType("probe", "tower", kRV3ClassUNKN), first);
    EXPECT_FLOAT_EQ(first->FindVariable("h")->Evaluate(nullptr, nullptr), 1.0f);
}

TEST_F(entity_manager, OnlyEngineErrorsOfATypeConstructorAreWrapped) {
    // The fail child raises an engine error, which gains the class and type prefix. The crash
    // child raises another kind of exception, which leaves LoadEntityType unchanged.
    EXPECT_EQ(Message([&] { entities.LoadEntityType(Definition(Entity("probe", "bad", "<fail/>")), false); }),
              "Error creating entity. Class: probe, Type: bad\nthe probe refuses");
    EXPECT_EQ(Message([&] { entities.LoadEntityType(Definition(Entity("probe", "worse", "<crash/>")), false); }),
              "std: probe crashed");
    EXPECT_EQ(Message([&] { entities.LoadEntityType(Definition(Entity("probe", "", "<fail/>")), true); }),
              "Error creating entity. Class: probe, Type: Anon0\nthe probe refuses");
    // A constructor that raises leaves no type behind, but the inline attempt has already drawn
    // Anon0, so the counter stands at 1. The two named attempts did not touch it.
    EXPECT_TRUE(TypeKeys().empty());
    EXPECT_EQ(entities.GetAnonymousCounter(), 1);
}

TEST_F(entity_manager, TypesAreFoundByKeyAndClassIdOrByTypeNameInKeyOrder) {
    // The window probe is defined first on purpose: a search in order of definition would return
    // it for "shared", while a search in key order returns the plain probe.
    entities.DefineEntityType("windowprobe", "shared");
    entities.DefineEntityType("probe", "shared");
    entities.DefineEntityType("sceneprobe", "menu");

    // The class id acts as a filter on the type that was found. A scene probe passes as a window
    // and as the any-class id, but not as a dialog.
    EXPECT_TRUE(entities.FindEntityType("sceneprobe", "menu", kRV3ClassUNKN));
    EXPECT_TRUE(entities.FindEntityType("sceneprobe", "menu", kRV3ClassWIND));
    EXPECT_FALSE(entities.FindEntityType("sceneprobe", "menu", kRV3ClassDLGB));
    EXPECT_FALSE(entities.FindEntityType("sceneprobe", "Menu", kRV3ClassUNKN));
    EXPECT_EQ(entities.FindTypeByTypeName("shared"), entities.FindEntityType("probe", "shared", kRV3ClassUNKN))
        << "\"probe|shared\" sorts before \"windowprobe|shared\"";
    // The search compares the whole type name: neither a leading part of it nor the joined class
    // and type key matches.
    EXPECT_FALSE(entities.FindTypeByTypeName("men"));
    EXPECT_FALSE(entities.FindTypeByTypeName("sceneprobe|menu"));
}

TEST_F(entity_manager, CreateEntityChecksTheTypeAndCountsInstances) {
    entities.DefineEntityType("sceneprobe", "menu");
    RV3EntityBaseType* menu = entities.FindEntityType("sceneprobe", "menu", kRV3ClassUNKN);

    // With both names empty the result is null, whereas names that are given but not found raise.
    EXPECT_EQ(entities.CreateEntity("", "", kRV3ClassWIND), nullptr);
    EXPECT_EQ(Message([&] { entities.CreateEntity("sceneprobe", "nope", kRV3ClassUNKN); }),
              "Cannot add entity. Type and/or class not found: sceneprobe, nope.");
    // The number at the end of the message is the requested class id, kRV3ClassMESH, printed in
    // decimal.
    EXPECT_EQ(Message([&] { entities.CreateEntity("sceneprobe", "menu", kRV3ClassMESH); }),
              "Cannot add entity. Entity is not derived from given type: sceneprobe, menu, 1296388936.");
    EXPECT_EQ(Message([&] { entities.CreateEntityFromRef(RV3EntityTypeKey{"x", "y"}, kRV3ClassUNKN); }),
              "Cannot add entity. Type and/or class not found: x, y.");
    // The refused requests above must not have counted an instance.
    EXPECT_EQ(menu->GetInstanceCount(), 0);

    {
        // Four ways to reach the same type, each adding one instance. The returned pointers own
        // the entities, so the count falls from 4 to 0 when the scope closes.
        auto a = entities.CreateEntity("sceneprobe", "menu", kRV3ClassSCNE);
        auto b = entities.CreateEntityFromRef(menu->GetKey(), kRV3ClassUNKN);
        auto c = entities.CreateEntityByTypeName("menu", kRV3ClassWIND);
        auto d = RV3EntityManager::CreateEntityFromType(menu);
        ASSERT_TRUE(a && b && c && d);
        EXPECT_EQ(a->GetType(), menu);
        EXPECT_EQ(menu->GetInstanceCount(), 4);
        // Creation by type name answers null for a wrong class or an unknown name, where creation
        // by class and type raises for the same mistakes.
        EXPECT_EQ(entities.CreateEntityByTypeName("menu", kRV3ClassMESH), nullptr);
        EXPECT_EQ(entities.CreateEntityByTypeName("nope", kRV3ClassUNKN), nullptr);
        EXPECT_EQ(RV3EntityManager::CreateEntityFromType(nullptr), nullptr);
        EXPECT_EQ(menu->GetInstanceCount(), 4);
    }
    EXPECT_EQ(menu->GetInstanceCount(), 0);
}

TEST_F(entity_manager, ResourceFlagsSkipUncachedTypesAndScenesAndDialogs) {
    entities.DefineEntityType("probe", "cached");
    entities.DefineEntityType("probe", "uncached");
    entities.DefineEntityType("sceneprobe", "scene");
    entities.DefineEntityType("dialogprobe", "dialog");
    struct Case {
        int flags;
        std::vector<std::string> flushed;
    };
    // The expected lines are in key order, not in order of definition. Without flags even the
    // uncached type is flushed, and kSkipScenes leaves out the dialog as well as the scene.
    const Case cases[] = {
        {0, {"flush dialogprobe|dialog", "flush probe|cached", "flush probe|uncached", "flush sceneprobe|scene"}},
        {RV3EntityManager::kSkipScenes, {"flush probe|cached", "flush probe|uncached"}},
        {RV3EntityManager::kSkipUncached, {"flush dialogprobe|dialog", "flush probe|cached", "flush sceneprobe|scene"}},
        {RV3EntityManager::kSkipScenes | RV3EntityManager::kSkipUncached, {"flush probe|cached"}},
    };
    for (const Case& c : cases) {
        // Each flush drops the cached state that the next case relies on, so the three types are
        // cached again every time while "uncached" is left alone. The log is cleared afterwards so
        // that it holds just the flush lines.
        for (const char* name : {"cached", "scene", "dialog"})
            for (const auto& [key, type] : entities.Types())
                if (type->GetTypeName() == name) type->CacheResources(false);
        ProbeEvents().clear();
        EXPECT_EQ(entities.FlushTypeResources(c.flags), 1);
        EXPECT_EQ(ProbeEvents(), c.flushed) << "flags " << c.flags;
    }

    // Caching goes through the same filters: only the cached non-scene type is asked again.
    entities.FlushTypeResources(0);
    entities.FindEntityType("probe", "cached", kRV3ClassUNKN)->CacheResources(false);
    entities.FindEntityType("sceneprobe", "scene", kRV3ClassUNKN)->CacheResources(false);
    EXPECT_EQ(entities.CacheTypeResources(true, RV3EntityManager::kSkipScenes | RV3EntityManager::kSkipUncached), 1);
    EXPECT_FALSE(entities.FindEntityType("probe", "uncached", kRV3ClassUNKN)->AreResourcesCached());
    // Without flags the same type does get cached, which shows that the filters, and not the type
    // itself, kept it uncached above.
    EXPECT_EQ(entities.CacheTypeResources(false, 0), 1);
    EXPECT_TRUE(entities.FindEntityType("probe", "uncached", kRV3ClassUNKN)->AreResourcesCached());
}

TEST_F(entity_manager, ClearAndDestructionFlushThenDeleteEveryTypeInKeyOrder) {
    entities.DefineEntityType("windowprobe", "b");
    entities.DefineEntityType("probe", "a");
    entities.CacheConfig("inc.xnt", std::make_unique<LoggedNode>(&app));
    // Each type is flushed directly before it is deleted, and then the next one follows; the
    // flushes are not done in one pass up front. The class registrations go too, so classes must
    // be registered again before new types can be defined.
    EXPECT_EQ(entities.Clear(), 1);
    // The cached node logs "config" when it is destroyed, so the absence of that line shows that
    // it outlived the call.
    EXPECT_THAT(ProbeEvents(), ElementsAre("flush probe|a", "delete probe|a", "flush windowprobe|b", "delete windowprobe|b"));
    EXPECT_FALSE(entities.IsClassRegistered("probe"));
    EXPECT_TRUE(entities.FindCachedConfig("inc.xnt")) << "Clear keeps the parsed include files";

    ProbeEvents().clear();
    {
        // A separate manager whose destruction at the end of the scope is the event under test.
        // The include cache goes first and the types after it, y before z although z was defined
        // first.
        RV3EntityManager own;
        own.Init(&app);
        own.RegisterClass(&RV3EntityTypePrototypeOf<PlainProbeType>::Instance(), "probe");
        own.DefineEntityType("probe", "z");
        own.DefineEntityType("probe", "y");
        own.CacheConfig("one.xnt", std::make_unique<LoggedNode>(&app));
    }
    EXPECT_THAT(ProbeEvents(), ElementsAre("config", "flush probe|y", "delete probe|y", "flush probe|z", "delete probe|z"));
}

TEST_F(entity_manager, IncludeCacheIgnoresAsciiCaseAndReplacesTheOldNode) {
    auto node = std::make_unique<LoggedNode>(&app);
    // Taken before the move, because the manager owns the node afterwards and lookups are compared
    // with this address.
    RV3ConfigNode* first = node.get();
    entities.CacheConfig("Shared\\Common.XNT", std::move(node));
    EXPECT_EQ(entities.FindCachedConfig("shared\\common.xnt"), first);
    // Both lookup methods must read the same cache.
    EXPECT_EQ(entities.FindInclude("SHARED\\COMMON.xnt"), first);
    EXPECT_EQ(entities.FindCachedConfig("shared/common.xnt"), nullptr) << "separators are part of the key";
    // The T is no hex digit and so ends the escape before it. Folding applies to that letter,
    // while the bytes of the characters around it have to match exactly.
    entities.CacheConfig("\xC3\x89T\xC3\x89.xnt", std::make_unique<RV3ConfigNode>(&app, "x", 0));
    EXPECT_EQ(entities.FindCachedConfig("\xC3\x89t\xC3\x89.xnt"), entities.FindCachedConfig("\xC3\x89T\xC3\x89.XNT"));
    EXPECT_EQ(entities.FindCachedConfig("\xC3\xA9t\xC3\xA9.xnt"), nullptr) << "only ASCII letters fold";

    // Finds the entry stored as "Shared\Common.XNT" and replaces it. The old node is destroyed,
    // which writes the "config" line, so the pointer in first must not be dereferenced after this.
    entities.StoreInclude("shared\\common.xnt", std::make_unique<RV3ConfigNode>(&app, "y", 0));
    EXPECT_THAT(ProbeEvents(), ElementsAre("config"));
    EXPECT_EQ(entities.FindCachedConfig("shared\\common.xnt")->GetName(), "y");
}

TEST_F(entity_manager, LoadEntityFileReportsProgressOnTheDebuggerOutput) {
    // The comment, the entity of an unknown class and the notes element are all passed over
    // without a line of output, and the file still ends with "Done".
    AddFile("units.xnt", "<!-- two units and a stranger -->\n" + Entity("probe", "archer") + Entity("chariot", "war") +
                             Entity("sceneprobe", "menu") + "<notes>not a definition</notes>\n");
    AddFile("short.xnt", "<entity/>\n");
    struct Case {
        const char* file;
        std::vector<std::string> lines;
    };
    // The order matters: the last case loads the first file again and expects both of its types to
    // be reported as duplicates. A file that cannot be opened or read is reported in the output
    // and does not raise.
    const Case cases[] = {
        {"units.xnt", {"Parsing Config File units.xnt ...", "Done\n"}},
        {"missing.xnt", {"Parsing Config File missing.xnt ...", "Unable to Open\n"}},
        {"short.xnt", {"Parsing Config File short.xnt ...", "Failed\n"}},
        {"units.xnt",
         {"Parsing Config File units.xnt ...", "Entity type defined twice. Class: probe, Type: archer\n",
          "Entity type defined twice. Class: sceneprobe, Type: menu\n", "Done\n"}},
    };
    for (const Case& c : cases) {
        plat::ClearCapturedDebugOutput();
        EXPECT_NO_THROW(entities.LoadEntityFile(RV3FileReference(std::string(c.file), kRV3EntitiesFileSystemId)));
        EXPECT_EQ(plat::CapturedDebugOutput(), c.lines) << c.file;
    }
    EXPECT_THAT(TypeKeys(), ElementsAre("probe|archer", "sceneprobe|menu"));
}

TEST_F(entity_manager, LoadEntityFileNamesTheFileInItsErrors) {
    AddFile("bad.xnt", Entity("probe", "good") + Entity("probe", "bad", "<fail/>"));
    AddFile("worse.xnt", Entity("probe", "worse", "<crash/>"));
    AddFile("needs.xnt", Entity("probe", "top", "<_requires type=\"stringlist\">probe, base, gone.xnt</_requires>"));
    // Loads a file by name and returns the error text, or "no exception".
    const auto load = [&](const char* name) {
        return Message([&] { entities.LoadEntityFile(RV3FileReference(std::string(name), kRV3EntitiesFileSystemId)); });
    };
    EXPECT_EQ(load("bad.xnt"),
              "Error caught while parsing entity file named 'bad.xnt':\n\n"
              "Error creating entity. Class: probe, Type: bad\nthe probe refuses");
    // The file loader turns this exception into an engine error, as the missing "std: " shows, and
    // adds the file name but no class and type prefix.
    EXPECT_EQ(load("worse.xnt"), "Error caught while parsing entity file named 'worse.xnt':\n\nprobe crashed");
    // Searching backwards from position 0 can match just at the start, so this is a prefix test.
    // Each file in the chain adds its own heading, outermost first, and the rest of the message is
    // left open.
    EXPECT_EQ(load("needs.xnt").rfind("Error caught while parsing entity file named 'needs.xnt':\n\n"
                                      "Error caught while parsing required file named 'gone.xnt':",
                                      0),
              0u);
    EXPECT_THAT(TypeKeys(), ElementsAre("probe|good")) << "definitions before the failing one stay";
    EXPECT_EQ(plat::CapturedDebugOutput().size(), 3u) << "only the progress line of each file";

    // Two stages of missing setup: first a manager without an application, then one whose
    // application has no file manager. Each gives its own message.
    RV3EntityManager unbound;
    EXPECT_EQ(Message([&] { unbound.LoadEntityFile(RV3FileReference(std::string("a.xnt"))); }),
              "Application was not properly initialized before attempting to load entity file 'a.xnt'.");
    RV3App bare;
    unbound.Init(&bare);
    EXPECT_EQ(Message([&] { unbound.LoadEntityFile(RV3FileReference(std::string("a.xnt"))); }),
              "File manager was not properly initialized before attempting to load entity file 'a.xnt'.");
}

TEST_F(entity_manager, RequiredTypesAndLegacyFilesLoadThroughTheFileLoader) {
    // The required entry lists a class, a type and the file that defines them. Loading army
    // therefore also brings in camp from its file.
    AddFile("army.xnt",
            Entity("probe", "army", "<_requires type=\"stringlist\">sceneprobe, camp, camp.ent</_requires>"));
    AddFile("camp.ent", "# the older line form\nclass = sceneprobe\ntype = camp\nlabel = \"tents, fires\"\n");
    entities.LoadEntityFile(RV3FileReference(std::string("army.xnt"), kRV3EntitiesFileSystemId));
    EXPECT_THAT(TypeKeys(), ElementsAre("probe|army", "sceneprobe|camp"));
    // The type exists by now, so loading its file directly has to report a duplicate just before
    // the closing "Done".
    entities.LoadEntityFile(RV3FileReference(std::string("camp.ent"), kRV3EntitiesFileSystemId));
    EXPECT_EQ(plat::CapturedDebugOutput().back(), "Done\n");
    EXPECT_EQ(plat::CapturedDebugOutput().end()[-2], "Entity type defined twice. Class: sceneprobe, Type: camp\n");
}

TEST_F(entity_manager, WholeSetLoadsAreQuietAndReloadsOnlyReachExistingTypes) {
    AddFile("b.ent", "class = probe\ntype = fromlegacy\n");
    AddFile("a.xnt", Entity("probe", "one") + Entity("probe", "two"));
    AddFile("short.xnt", "<entity/>");
    // The file with the bare entity element neither stops the load nor changes its result.
    EXPECT_TRUE(entities.LoadAllEntityTypes());
    EXPECT_THAT(TypeKeys(), ElementsAre("probe|fromlegacy", "probe|one", "probe|two"));
    EXPECT_TRUE(plat::CapturedDebugOutput().empty());

    // Replaces the file's contents: one is gone, three is new, and the last entry repeats a type
    // name under an unknown class.
    AddFile("a.xnt", Entity("probe", "two") + Entity("probe", "three") + Entity("nosuchclass", "one"));
    ProbeEvents().clear();
    // Types that exist are loaded again in place, so just two and fromlegacy are reached. The new
    // definition of three is ignored, and one stays although no file defines it any more.
    EXPECT_TRUE(entities.LoadEntityFiles());
    EXPECT_THAT(ProbeEvents(), ElementsAre("load probe|two", "load probe|fromlegacy"));
    EXPECT_THAT(TypeKeys(), ElementsAre("probe|fromlegacy", "probe|one", "probe|two")) << "reloads make no types";

    ProbeEvents().clear();
    EXPECT_TRUE(entities.ReloadEntityFile(RV3FileReference(std::string("a.xnt"), kRV3EntitiesFileSystemId)));
    EXPECT_THAT(ProbeEvents(), ElementsAre("load probe|two"));
    // Reloading a single file writes progress lines. These being the only two lines shows that the
    // reload of the whole set wrote none.
    EXPECT_THAT(plat::CapturedDebugOutput(), ElementsAre("Parsing Config File a.xnt ...", "Done\n"));

    AddFile("c.xnt", Entity("probe", "boom", "<fail/>"));
    // The text has the class and type prefix but no heading with the file name, unlike an error
    // from LoadEntityFile.
    EXPECT_EQ(Message([&] { entities.LoadAllEntityTypes(); }),
              "Error creating entity. Class: probe, Type: boom\nthe probe refuses")
        << "the whole-set load wraps nothing";

    RV3EntityManager unbound;
    // Without an application these three report false, where LoadEntityFile raises an error.
    EXPECT_FALSE(unbound.LoadAllEntityTypes());
    EXPECT_FALSE(unbound.LoadEntityFiles());
    EXPECT_FALSE(unbound.ReloadEntityFile(RV3FileReference(std::string("a.xnt"))));
}

TEST_F(entity_manager, TypesDefinedFromXmlAreAnonymousWithoutATypeChild) {
    RV3XMLTree named;
    const std::string namedText = "<entity><class>probe</class><type>fromxml</type></entity>";
    named.LoadTextFromMemory(namedText);
    const RV3EntityTypeKey* key = entities.DefineTypeFromXML(named);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->typeName, "fromxml");

    RV3XMLTree inline_;
    const std::string inlineText = "<entity><class>probe</class><var id=\"v\">3</var></entity>";
    inline_.LoadTextFromMemory(inlineText);
    key = entities.DefineTypeFromXML(inline_);
    ASSERT_TRUE(key);
    // The named definition before this one did not advance the counter, so the first anonymous
    // name is still Anon0.
    EXPECT_EQ(key->typeName, "Anon0");
    // The tree's other children are read as well, so the new type has the variable.
    EXPECT_TRUE(entities.FindEntityType("probe", "Anon0", kRV3ClassUNKN)->FindVariable("v"));
}

}  // namespace
