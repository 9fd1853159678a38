#pragma once
// What the configuration tests share: an application wired to a file
// manager, an expression manager and a fake entity manager that keeps an
// include cache and a registry of types the way the real one does, plus
// helpers that mount files under the entities id and parse them.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../files/FakeFileSystem.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityBase.h"
#include "rv3/entities/RV3EntityFiles.h"
#include "rv3/entities/RV3EntityManagerServices.h"
#include "rv3/files/RV3AppStrings.h"
#include "rv3/files/RV3Buffer.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/types/RV3ExpressionManager.h"
#include "rv3/types/RV3ValueKind.h"
#include "rv3/win32/RV3Win32FileSystem.h"

class FakeEntityManager : public RV3EntityManagerServices {
public:
    struct Loaded {
        RV3EntityTypeKey key;
        bool anonymous;
    };

    RV3ConfigNode* FindInclude(const std::string& fileName) override {
        ++findIncludeCalls;
        const auto found = includes.find(Lowered(fileName));
        return found == includes.end() ? nullptr : found->second.get();
    }
    void StoreInclude(const std::string& fileName, std::unique_ptr<RV3ConfigNode> tree) override {
        ++storeIncludeCalls;
        includes[Lowered(fileName)] = std::move(tree);
    }
    const RV3EntityTypeKey* FindType(const std::string& className, const std::string& typeName,
                                     uint32_t kindTag) override {
        kindTags.push_back(kindTag);
        const auto found = types.find(className + "|" + typeName);
        return found == types.end() ? nullptr : &found->second;
    }
    // Reads the "class" and "type" children as the entity manager does.
    const RV3EntityTypeKey* LoadEntityType(RV3ConfigNode* definition, bool anonymous) override {
        RV3EntityTypeKey key;
        key.className = ChildText(*definition, "class");
        key.typeName = ChildText(*definition, "type");
        if (key.className.empty()) return nullptr;
        if (key.typeName.empty()) key.typeName = "anonymous" + std::to_string(++anonymousCount);
        const std::string name = key.className + "|" + key.typeName;
        if (types.count(name))
            RV3_THROW(RV3Exception,
                      FormatString("Entity type defined twice. Class: %s, Type: %s", key.className.c_str(),
                                   key.typeName.c_str()),
                      "FakeEntityManager");
        loaded.push_back({key, anonymous});
        return &(types[name] = key);
    }
    std::unique_ptr<RV3EntityBase> CreateEntity(const std::string&, const std::string&, uint32_t) override {
        return nullptr;
    }

    void Define(const std::string& className, const std::string& typeName) {
        types[className + "|" + typeName] = RV3EntityTypeKey{className, typeName};
    }
    bool Knows(const std::string& className, const std::string& typeName) const {
        return types.count(className + "|" + typeName) != 0;
    }

    std::map<std::string, std::unique_ptr<RV3ConfigNode>> includes;
    std::map<std::string, RV3EntityTypeKey> types;
    std::vector<Loaded> loaded;
    std::vector<uint32_t> kindTags;
    int findIncludeCalls = 0;
    int storeIncludeCalls = 0;
    int anonymousCount = 0;

private:
    static std::string Lowered(std::string text) {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return text;
    }
    static std::string ChildText(RV3ConfigNode& node, const char* name) {
        std::string text;
        node.Rewind();
        if (node.FindChild(name)) node.CurrentChild()->GetValues(&text, RV3ValueString, 4, 1);
        return text;
    }
};

// A file system that counts how often each file is opened.
class CountingFileSystem : public FakeFileSystem {
public:
    CountingFileSystem() : FakeFileSystem("ENTS") {}
    std::unique_ptr<RV3File> Open(const RV3FileReference& reference, int mode) override {
        ++opens[ToUTF8(reference.path)];
        return FakeFileSystem::Open(reference, mode);
    }
    FakeFileSystem& AddText(const std::string& path, const std::string& content) {
        return Add(ToWide(path), content);
    }
    std::map<std::string, int> opens;
};

class XntTest : public testing::Test {
protected:
    XntTest() {
        files.Initialize();
        expressions.Initialize(&app);
        app.SetFileManager(&files);
        app.SetEntityManager(&entities);
        app.SetExpressionManager(&expressions);
    }

    // Serves files from memory under the entities id.
    CountingFileSystem& MountMemory() {
        auto system = std::make_unique<CountingFileSystem>();
        CountingFileSystem* raw = system.get();
        files.Mount(std::move(system), kRV3EntitiesFileSystemId);
        return *raw;
    }
    // Serves the fixtures of tests/data/xnt under the entities id.
    void MountFixtures() {
        files.Mount(std::make_unique<RV3Win32FileSystem>(ToWide(std::string(KESTRION_TEST_DATA_DIR) + "/xnt")),
                    kRV3EntitiesFileSystemId);
    }
    // Parses a file of the entities archive into node, as the entity manager does.
    int ParseFile(RV3ConfigNode& node, const std::string& path, const std::string& root = "",
                  int flags = RV3ConfigNode::kRequireClassOrType) {
        RV3EntityFilePtr file = OpenEntityFile(&app, path);
        if (!file) ADD_FAILURE() << "cannot open " << path;
        return node.ParseStream(file.get(), root, flags);
    }
    // A nameless root holding the markup text's elements.
    std::unique_ptr<RV3ConfigNode> Markup(const std::string& text) {
        auto root = std::make_unique<RV3ConfigNode>(&app, std::string(), 0);
        root->ParseText(text.c_str(), text.size());
        return root;
    }
    // The child path "a/b/c" below node (first match at each step), or null.
    static RV3ConfigNode* Child(RV3ConfigNode& node, const std::string& path) {
        RV3ConfigNode* at = &node;
        std::size_t start = 0;
        while (at && start <= path.size()) {
            const std::size_t slash = path.find('/', start);
            const std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            at->Rewind();
            at = at->FindChild(name) ? at->CurrentChild() : nullptr;
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        return at;
    }
    // The strings of a string node, or of a node's first value converted.
    static std::vector<std::string> Strings(const RV3ConfigNode& node) {
        std::vector<std::string> values;
        for (int32_t i = 0; i < node.ValueCount(); ++i) {
            std::string text;
            node.GetValueAt(i, &text, RV3ValueString, 4);
            values.push_back(text);
        }
        return values;
    }
    // The markup written for node.
    static std::string Written(const RV3ConfigNode& node) {
        RV3Buffer out;
        node.Write(out, "");
        return std::string(reinterpret_cast<const char*>(out.GetBuffer()), static_cast<std::size_t>(out.GetSize()));
    }

    RV3AppStrings strings;
    RV3FileManager files{&strings};
    FakeEntityManager entities;
    RV3ExpressionManager expressions;
    RV3App app;
};
