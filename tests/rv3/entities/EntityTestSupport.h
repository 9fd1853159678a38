#pragma once
// What the entity tests share: probe entity classes whose types log what is
// done to them and answer the class ids they are given, and an application
// wired to a file manager over files held in memory, an expression manager
// and a real entity manager with the probe classes registered.

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../files/FakeFileSystem.h"
#include "platform/DebugOutput.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityBase.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityFiles.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/files/RV3AppStrings.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/types/RV3ExpressionManager.h"

// What probe types and nodes report, in order: "flush K", "delete K", "load K", "config".
inline std::vector<std::string>& ProbeEvents() {
    static std::vector<std::string> events;
    return events;
}

class ProbeEntity : public RV3EntityBase {
public:
    explicit ProbeEntity(RV3EntityBaseType* type) : RV3EntityBase(type) {}
};

// A type that answers the ids Codes (besides 'UNKN'). A definition with a
// "fail" child makes its constructor raise an RV3Exception, one with a
// "crash" child a std::runtime_error.
template <uint32_t... Codes>
class ProbeType : public RV3EntityBaseType {
public:
    ProbeType(RV3EntityHost* app, RV3ConfigNode* definition) : RV3EntityBaseType(app, definition) {
        if (!definition) return;
        definition->Rewind();
        if (definition->FindChild("fail")) RV3_THROW(RV3Exception, "the probe refuses", "EntityTestSupport");
        definition->Rewind();
        if (definition->FindChild("crash")) throw std::runtime_error("probe crashed");
        definition->Rewind();
    }
    ~ProbeType() override { ProbeEvents().push_back("delete " + KeyText()); }

    std::unique_ptr<RV3EntityBase> CreateInstance() override { return std::make_unique<ProbeEntity>(this); }
    int Load(RV3ConfigNode*) override {
        ProbeEvents().push_back("load " + KeyText());
        return 1;
    }
    int FlushResources() override {
        ProbeEvents().push_back("flush " + KeyText());
        return RV3EntityBaseType::FlushResources();
    }
    bool IsA(uint32_t classId) const override {
        return ((classId == Codes) || ...) || RV3EntityBaseType::IsA(classId);
    }

    std::string KeyText() const { return GetClassName() + "|" + GetTypeName(); }
};

using PlainProbeType = ProbeType<>;
using SceneProbeType = ProbeType<kRV3ClassSCNE, kRV3ClassWIND>;
using DialogProbeType = ProbeType<kRV3ClassDLGB, kRV3ClassWIND>;
using WindowProbeType = ProbeType<kRV3ClassWIND>;

// A parsed node that reports its destruction.
class LoggedNode : public RV3ConfigNode {
public:
    explicit LoggedNode(RV3App* app) : RV3ConfigNode(app, "logged", 0) {}
    ~LoggedNode() override { ProbeEvents().push_back("config"); }
};

class EntityTest : public testing::Test {
protected:
    EntityTest() {
        ProbeEvents().clear();
        files.Initialize();
        expressions.Initialize(&app);
        app.SetFileManager(&files);
        app.SetExpressionManager(&expressions);
        app.SetEntityManager(&entities);
        entities.Init(&app);
        entities.RegisterClass(&RV3EntityTypePrototypeOf<PlainProbeType>::Instance(), "probe");
        entities.RegisterClass(&RV3EntityTypePrototypeOf<SceneProbeType>::Instance(), "sceneprobe");
        entities.RegisterClass(&RV3EntityTypePrototypeOf<DialogProbeType>::Instance(), "dialogprobe");
        entities.RegisterClass(&RV3EntityTypePrototypeOf<WindowProbeType>::Instance(), "windowprobe");
        auto system = std::make_unique<FakeFileSystem>("ENTS");
        memory = system.get();
        files.Mount(std::move(system), kRV3EntitiesFileSystemId);
        plat::CaptureDebugOutput(true);
        plat::ClearCapturedDebugOutput();
    }
    ~EntityTest() override {
        plat::ClearCapturedDebugOutput();
        plat::CaptureDebugOutput(false);
    }

    // Adds a file to the entities archive.
    void AddFile(const std::string& path, const std::string& content) { memory->Add(ToWide(path), content); }
    // The top-level elements of markup text, parsed with this application.
    std::unique_ptr<RV3ConfigNode> Markup(const std::string& text) {
        auto root = std::make_unique<RV3ConfigNode>(&app, std::string(), 0);
        root->ParseText(text.c_str(), text.size());
        return root;
    }
    // The first top-level element of markup text; the root stays alive in `parsed`.
    RV3ConfigNode* Definition(const std::string& text) {
        parsed.push_back(Markup(text));
        return parsed.back()->Children().front().get();
    }
    // "<entity><class>C</class><type>T</type>EXTRA</entity>"
    static std::string Entity(const std::string& className, const std::string& typeName,
                              const std::string& extra = "") {
        std::string text = "<entity><class>" + className + "</class>";
        if (!typeName.empty()) text += "<type>" + typeName + "</type>";
        return text + extra + "</entity>\n";
    }
    // The key texts of every type, in key order.
    std::vector<std::string> TypeKeys() const {
        std::vector<std::string> keys;
        for (const auto& [key, type] : entities.Types()) keys.push_back(key);
        return keys;
    }

    RV3AppStrings strings;
    RV3FileManager files{&strings};
    FakeFileSystem* memory = nullptr;
    RV3ExpressionManager expressions;
    RV3EntityManager entities;
    RV3App app;
    std::vector<std::unique_ptr<RV3ConfigNode>> parsed;
};
