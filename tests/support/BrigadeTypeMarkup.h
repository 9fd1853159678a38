#pragma once
// Brigade types read from markup the way the game reads them: the keys of an entity definition,
// then the constants of a globals table's "brigadeconst" block. For tests that want a type of
// known values without an entity manager to keep it, or one they change as they go; and a shelf
// of the types such a definition names (formations, units), read by an entity manager.

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "EntityMarkup.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/brigades/KVFormations.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityHost.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/types/RV3ExpressionManager.h"

namespace testsupport {

// The first element of the markup, parsed with the host's managers (its expressions compile
// through the host's expression manager). The root owns it.
inline RV3ConfigNode& ParseFirstElement(RV3ConfigNode& root, const std::string& markup) {
    root.ParseText(markup.c_str(), markup.size());
    return *root.Children().front();
}

// Reads "<brigadeconst>" + constants + "</brigadeconst>" into the type, as the globals table does.
inline void LoadBrigadeConstants(KVBrigadeType& type, RV3EntityHost* host, const std::string& constants) {
    RV3ConfigNode root(host, std::string(), 0);
    type.LoadConstants(&ParseFirstElement(root, "<brigadeconst>" + constants + "</brigadeconst>"));
}

// A type whose definition holds the keys (markup inside "<entity>", class "brigade" and type
// name given here) and, unless constants is empty, a constants block of that markup. Raises as
// the game's loading does for a bad key.
inline std::unique_ptr<KVBrigadeType> ReadBrigadeType(RV3EntityHost* host, const std::string& keys,
                                                      const std::string& constants = {},
                                                      const std::string& typeName = "testbrigade") {
    RV3ConfigNode root(host, std::string(), 0);
    RV3ConfigNode& definition = ParseFirstElement(
        root, "<entity><class>brigade</class><type>" + typeName + "</type>" + keys + "</entity>");
    auto type = std::make_unique<KVBrigadeType>(host, &definition);
    if (!constants.empty()) LoadBrigadeConstants(*type, host, constants);
    return type;
}

// The host a brigade type is read through when a test has no application of its own: no files
// and no entity registry, and the process's expression manager, or for the one reading a
// manager of its own when no application has made one (the constants are numbers once read).
class MarkupHost final : public RV3EntityHost {
public:
    static MarkupHost& Instance() {
        static MarkupHost host;
        return host;
    }
    RV3FileManager* GetFileManager() const override { return nullptr; }
    RV3EntityManagerServices* GetEntityManager() const override { return nullptr; }
    RV3ExpressionManager* GetExpressionManager() const override { return RV3ExpressionManager::Instance(); }
};

// An expression manager for the markup host while one is in scope, when no application has made one.
class MarkupExpressions {
public:
    MarkupExpressions() {
        if (RV3ExpressionManager::Instance()) return;
        m_reading = std::make_unique<RV3ExpressionManager>();
        m_reading->Initialize(nullptr);
    }

private:
    std::unique_ptr<RV3ExpressionManager> m_reading;
};

// As above, through the markup host.
inline std::unique_ptr<KVBrigadeType> ReadBrigadeType(const std::string& keys, const std::string& constants = {},
                                                      const std::string& typeName = "testbrigade") {
    const MarkupExpressions reading;
    return ReadBrigadeType(&MarkupHost::Instance(), keys, constants, typeName);
}

// Types an entity manager reads from their definitions, as the game reads its files, each class
// registered as the type class that first defines one; the shelf's manager owns them. A brigade
// type read through the shelf finds its formation types there by the names of its keys.
class TypeShelf final : public RV3EntityHost {
public:
    TypeShelf() { m_entities.Init(this); }
    // The type of the class read from the keys, e.g. "<minrows>4</minrows>"; raises what the
    // reading raised, or for a type not of that class.
    template <class Type>
    Type* Define(const std::string& className, const std::string& typeName, const std::string& keys = {}) {
        if (!m_entities.IsClassRegistered(className))
            m_entities.RegisterClass(&RV3EntityTypePrototypeOf<Type>::Instance(), className);
        const std::string definition =
            "<entity><class>" + className + "</class><type>" + typeName + "</type>" + keys + "</entity>";
        const std::string error = LoadEntityMarkup(m_entities, definition, this);
        if (!error.empty()) throw std::logic_error(error);
        auto* type = dynamic_cast<Type*>(m_entities.FindEntityType(className, typeName, kRV3ClassUNKN));
        if (!type) throw std::logic_error("no " + className + " type " + typeName);
        return type;
    }
    RV3FileManager* GetFileManager() const override { return nullptr; }
    RV3EntityManagerServices* GetEntityManager() const override { return &m_entities; }
    RV3ExpressionManager* GetExpressionManager() const override { return RV3ExpressionManager::Instance(); }

private:
    mutable RV3EntityManager m_entities;
};

// A brigade type read from markup that a test changes as it goes: a change of a key reads the
// whole definition again into the same type, and a change of a constant the whole constants
// block, so brigades made of the type read the change as they would a type the game loaded so.
// Keys stand in the definition in the order first set; setting one again replaces its value.
class BrigadeTypeMarkup {
public:
    using Constant = KVBrigadeType::Constant;
    using Subclass = KVBrigadeType::Subclass;

    // Read through the host (the markup host when none), whose entity manager finds the unit and
    // formation types the keys name.
    explicit BrigadeTypeMarkup(const std::string& typeName = "testbrigade", RV3EntityHost* host = nullptr)
        : m_host(host ? host : &MarkupHost::Instance()), m_typeName(typeName) {
        SetDefinitionKey("article", "");
    }
    // Test types extend the reading with setters of their own, and a fixture may own them as these.
    virtual ~BrigadeTypeMarkup() = default;

    KVBrigadeType& operator*() const { return *m_type; }
    KVBrigadeType* operator->() const { return m_type.get(); }
    KVBrigadeType* get() const { return m_type.get(); }
    operator KVBrigadeType&() const { return *m_type; }

    // The key's element holds the value and, unless empty, the attributes ("type=\"stringlist\"").
    void SetDefinitionKey(const std::string& name, const std::string& value, const std::string& attributes = {}) {
        const std::string open = attributes.empty() ? name : name + " " + attributes;
        Put(name, "<" + open + ">" + value + "</" + name + ">");
    }
    // "subclass": None is the absence of the key.
    void SetSubclass(KVBrigadeType::Subclass subclass) {
        std::string name;
        for (const auto& entry : RV3EnumNames<KVBrigadeType::Subclass>::table)
            if (entry.value == subclass) name = entry.name;
        if (!name.empty()) SetDefinitionKey("subclass", name);
        else RemoveKey("subclass");
    }
    void RemoveKey(const std::string& name) {
        std::erase_if(m_keys, [&](const auto& entry) { return entry.first == name; });
        ReadKeys();
    }
    // "movestyle" by its number (0 on foot: no key).
    void SetMoveStyle(int32_t style) {
        static const char* const words[] = {"", "vehicle", "ship", "phalangite", "cavalry"};
        if (style > 0 && style < 5) SetDefinitionKey("movestyle", words[style]);
        else RemoveKey("movestyle");
    }
    void SetBaseUnits(uint32_t units) { SetDefinitionKey("basenumunits", std::to_string(units)); }
    void SetFlag(const std::string& name, bool on) { SetDefinitionKey(name, on ? "true" : "false"); }
    void SetNumber(const std::string& name, float value) { SetDefinitionKey(name, Number(value)); }
    // A key given once for every element of the definition it names, in order ("formation", "unit").
    void SetLines(const std::string& name, const std::vector<std::string>& values) {
        std::string elements;
        for (const std::string& value : values)
            elements += "<" + name + " type=\"stringlist\">" + value + "</" + name + ">";
        Put(name, elements);
    }
    // "formation": the type for the kind, or none for it. The type is the shelf's this one is read
    // through, as the reading finds it by its class and type names.
    void SetFormation(FormationKind kind, const KVEntityFormationType* type) {
        if (type)
            m_formations[kind] = std::string(FormationKindName(static_cast<int32_t>(kind))) + ", " +
                                 type->GetClassName() + ", " + type->GetTypeName();
        else
            m_formations.erase(kind);
        std::vector<std::string> lines;
        for (const auto& entry : m_formations) lines.push_back(entry.second);
        SetLines("formation", lines);
    }
    void SetConstant(Constant which, float value) {
        m_constants[static_cast<std::size_t>(which)] = value;
        ReadConstants();
    }

private:
    // The key's markup in place of its earlier one, or after the keys set before it.
    void Put(const std::string& name, const std::string& markup) {
        const auto found =
            std::find_if(m_keys.begin(), m_keys.end(), [&](const auto& key) { return key.first == name; });
        if (found != m_keys.end()) found->second = markup;
        else m_keys.emplace_back(name, markup);
        ReadKeys();
    }
    // Fixed-point with every digit a float holds, as the expressions read no exponent.
    static std::string Number(float value) {
        char text[64];
        std::snprintf(text, sizeof text, "%.9f", static_cast<double>(value));
        return text;
    }
    void ReadKeys() {
        const MarkupExpressions reading;
        std::string keys;
        for (const auto& entry : m_keys) keys += entry.second;
        RV3ConfigNode root(m_host, std::string(), 0);
        RV3ConfigNode& definition = ParseFirstElement(
            root, "<entity><class>brigade</class><type>" + m_typeName + "</type>" + keys + "</entity>");
        if (!m_type) {
            m_type = std::make_unique<KVBrigadeType>(m_host, &definition);
            m_type->SetKey("brigade", m_typeName);
            ReadConstants();
        } else {
            m_type->Load(&definition);
        }
    }
    void ReadConstants() {
        if (!m_type) return;
        const MarkupExpressions reading;
        std::string block;
        for (int32_t i = 0; i < KVBrigadeType::kConstantCount; ++i) {
            const auto& value = m_constants[static_cast<std::size_t>(i)];
            if (!value) continue;
            const std::string name = KVBrigadeType::kConstantNames[i];
            block += "<" + name + ">" + Number(*value) + "</" + name + ">";
        }
        LoadBrigadeConstants(*m_type, m_host, block);
    }

    RV3EntityHost*                                                m_host;
    std::string                                                   m_typeName;
    std::vector<std::pair<std::string, std::string>>              m_keys;
    std::array<std::optional<float>, KVBrigadeType::kConstantCount> m_constants{};
    std::map<FormationKind, std::string>                          m_formations;
    std::unique_ptr<KVBrigadeType>                                m_type;
};

}  // namespace testsupport
