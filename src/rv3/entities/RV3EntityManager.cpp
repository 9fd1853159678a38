/*
 * Turns configuration definitions into stored entity types and stored types into entities. Loading
 * runs from a file through a parsed tree to LoadDefinitions and LoadEntityType, where the
 * prototype registered for the class builds the type and StoreType files it in the map the lookups
 * read. Init and RegisterClass must therefore come before loading. Bulk loading and reloading
 * share one file walk and differ in the method applied to each parsed root. Keys and types are
 * handed out as plain pointers into the map, good until Clear or the destructor erases the type.
 */
#include "rv3/entities/RV3EntityManager.h"

#include <list>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/DebugOutput.h"
#include "rv3/entities/RV3EntityHost.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityBase.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityFiles.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/files/RV3File.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/files/RV3FileReference.h"
#include "rv3/files/RV3FileSystem.h"
#include "rv3/types/RV3ValueKind.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// Exceptions keep a pointer to their source name, so it must be a literal.
constexpr const char* kSource = "Entities\\RV3EntityManager";

// The bar keeps the two names apart and lets FindTypeByTypeName cut the type name out again: class
// "door" and type "oak" give "door|oak".
std::string KeyText(const std::string& className, const std::string& typeName) {
    return className + "|" + typeName;
}

// Include paths are cached case-blind; only ASCII letters fold, as the C
// library's tolower does in the classic locale.
std::string LoweredPath(std::string path) {
    // 'D' is 68, and 68 - 65 + 97 gives 100, 'd'. Bytes of multi-byte UTF-8 characters lie outside
    // A to Z and stay as they are.
    for (char& c : path)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return path;
}

bool IsDefinition(const RV3ConfigNode& node) {
    return node.GetName() == "entity" || node.GetName() == "legacy";
}

// The text of the node's first child of that name; empty when there is none.
std::string FirstChildText(RV3ConfigNode& node, const char* name) {
    std::string text;
    // FindChild moves the node's current child, so the search starts from a rewound node and
    // leaves it rewound for the next reader.
    node.Rewind();
    if (node.FindChild(name)) node.CurrentChild()->GetValues(&text, RV3ValueString, 4, 1);
    node.Rewind();
    return text;
}

std::string AnonymousName(int32_t counter) { return "Anon" + std::to_string(counter); }

// The released pointer is wrapped again with RV3FileCloser, so the file is closed on every way out
// of the caller's scope, exceptions included. The result is null when the file did not open.
std::unique_ptr<RV3File, RV3FileCloser> OpenForReading(RV3EntityHost& app, const RV3FileReference& file) {
    return std::unique_ptr<RV3File, RV3FileCloser>(
        app.GetFileManager()->Open(file, RV3_FILE_READ | RV3_FILE_BINARY).release());
}

// A fresh root for one file's top-level elements, filled from the file; null when the parse failed.
std::unique_ptr<RV3ConfigNode> ParseEntityFile(RV3EntityHost& app, RV3File& file, const RV3FileReference& reference) {
    // This root is only a container: the file's own elements become its children, which
    // LoadDefinitions and ReloadDefinitions walk. A partly filled tree is deleted with the pointer
    // when the parse does not answer 1.
    auto root = std::make_unique<RV3ConfigNode>(&app, "entity", 0);
    if (root->ParseStream(&file, "", RV3ConfigNode::kRequireClassOrType, ToUTF8(reference.path)) != 1) return nullptr;
    return root;
}

// Opens and parses one entity file, hands its root to `apply` and writes the
// progress lines a load shows; a file that does not open is skipped.
template <class Apply>
void ParseWithProgress(RV3EntityHost& app, const RV3FileReference& file, Apply apply) {
    auto opened = OpenForReading(app, file);
    // No line break here: the outcome written below completes the line, as in "Parsing Config File
    // a.xnt ...Done".
    plat::DebugOutput(FormatString("Parsing Config File %s ...", ToUTF8(file.path).c_str()));
    if (!opened) {
        const std::string refusal = app.GetFileManager()->Refusal(file);
        plat::DebugOutput(refusal.empty() ? std::string("Unable to Open\n") : "Unable to Open: the file " + refusal + "\n");
        return;
    }
    std::unique_ptr<RV3ConfigNode> root = ParseEntityFile(app, *opened, file);
    if (root) {
        // The tree lives only until this function returns, so apply must not keep pointers into
        // it. "Done" follows apply and so stands for the definitions being handled too, not just
        // parsed.
        apply(*root);
        plat::DebugOutput(std::string("Done\n"));
    } else {
        plat::DebugOutput(std::string("Failed\n"));
    }
}

}  // namespace

RV3EntityManager::RV3EntityManager() = default;

RV3EntityManager::~RV3EntityManager() {
    m_configCache.clear();
    // Clear flushes each type before deleting it; destroying the map alone would only delete the
    // types.
    Clear();
}

// Only the pointer is kept. The file manager is asked for anew at each use, so Init may run before
// the application has one.
int RV3EntityManager::Init(RV3EntityHost* app) {
    m_app = app;
    return 1;
}

int RV3EntityManager::RegisterClass(const RV3EntityTypePrototype* prototype, const std::string& className) {
    // emplace leaves an existing entry untouched and reports false in second, which becomes the 0.
    return m_classes.emplace(className, prototype).second ? 1 : 0;
}

bool RV3EntityManager::IsClassRegistered(const std::string& className) const {
    return m_classes.count(className) != 0;
}

int RV3EntityManager::Clear() {
    // With no classes left, neither LoadEntityType nor DefineEntityType can add a type while the
    // loop below empties the map. The anonymous counter is not reset, so later names do not start
    // over.
    m_classes.clear();
    while (!m_types.empty()) {
        const auto first = m_types.begin();
        first->second->FlushResources();
        m_types.erase(first);
    }
    return 1;
}

RV3EntityBaseType* RV3EntityManager::FindEntityType(const std::string& className, const std::string& typeName,
                                                    uint32_t classId) const {
    const auto found = m_types.find(KeyText(className, typeName));
    if (found == m_types.end()) return nullptr;
    // kRV3ClassUNKN accepts a type of any class. With another id, a type that exists but does not
    // answer it looks the same to the caller as a missing one.
    if (classId != kRV3ClassUNKN && !found->second->IsA(classId)) return nullptr;
    return found->second.get();
}

RV3EntityBaseType* RV3EntityManager::FindTypeByTypeName(const std::string& typeName) const {
    // The map is keyed by class first, so this has to walk it. For "oak", the key "door|oak" has
    // its bar at 4 and matches from 5 on; "door|oak2" does not, as the whole rest is compared.
    for (const auto& [key, type] : m_types) {
        const std::size_t bar = key.find('|');
        if (bar != std::string::npos && key.compare(bar + 1, std::string::npos, typeName) == 0) return type.get();
    }
    return nullptr;
}

const RV3EntityTypeKey* RV3EntityManager::LoadEntityType(RV3ConfigNode* definition, bool anonymous) {
    if (!definition) return nullptr;
    const std::string className = FirstChildText(*definition, "class");
    // The counter moves as soon as a name is drawn, whether or not a type results.
    const std::string typeName = anonymous ? AnonymousName(m_anonymousCounter++) : FirstChildText(*definition, "type");
    // Class and duplicate are checked before CreateType, so a refused definition builds nothing.
    const auto prototype = m_classes.find(className);
    if (prototype == m_classes.end()) return nullptr;
    if (m_types.count(KeyText(className, typeName))) {
        // One line each: the file's "Parsing ..." note and the next warning must not run together.
        plat::DebugOutput(FormatString("Entity type defined twice. Class: %s, Type: %s\n", className.c_str(),
                                       typeName.c_str()));
        return nullptr;
    }
    std::unique_ptr<RV3EntityBaseType> type;
    try {
        // The new type is not in the map yet, so a lookup of its own key during construction finds
        // nothing. Only RV3Exception is reworded below; other exceptions pass through unchanged.
        type = prototype->second->CreateType(m_app, definition);
    } catch (const RV3Exception& error) {
        RV3_THROW(RV3Exception,
                  FormatString("Error creating entity. Class: %s, Type: %s\n%s", className.c_str(), typeName.c_str(),
                               error.what()),
                  "Entities\\RV3EntityManager");
    }
    if (!type) return nullptr;
    // This must come before StoreType. A refused type is deleted by its unique_ptr as the
    // exception leaves, which keeps the stored types free of cycles, as the walk assumes.
    const std::string cycle = ContainmentCycle(*type, className, typeName);
    if (!cycle.empty())
        RV3_THROW(RV3Exception,
                  FormatString("Error creating entity. Class: %s, Type: %s\nEntity type contains itself: %s.",
                               className.c_str(), typeName.c_str(), cycle.c_str()),
                  "Entities\\RV3EntityManager");
    return StoreType(std::move(type), className, typeName);
}

// Every cycle of stored types was refused when its last type came, so a new
// cycle runs through the new type: a walk from it over stored types that
// comes back to its key finds it. The walk keeps its own stack, so a long
// chain of parts costs heap rather than the thread's stack.
std::string RV3EntityManager::ContainmentCycle(const RV3EntityBaseType& type, const std::string& className,
                                               const std::string& typeName) const {
    // One type on the current path: its key, the parts it lists, and the index of the part to look
    // at next.
    struct Step {
        std::string                   key;
        std::vector<RV3ContainedType> parts;
        std::size_t                   next = 0;
    };
    std::vector<Step> path(1);
    path.back().key = KeyText(className, typeName);
    type.ListContainedTypes(path.back().parts);
    // Stored types already entered. A part shared by several types is walked once, which also
    // bounds the work.
    std::set<const RV3EntityBaseType*> walked;
    while (!path.empty()) {
        Step& step = path.back();
        // All parts of this type are done, so the walk goes back to the type that holds it. Once
        // the new type itself is popped, there is no cycle.
        if (step.next == step.parts.size()) {
            path.pop_back();
            continue;
        }
        const RV3ContainedType part = step.parts[step.next++];
        // The new type is not stored yet, so it is recognised by its names rather than by lookup.
        // A part whose class id it does not answer does not count as containing it.
        if (part.key->className == className && part.key->typeName == typeName) {
            if (!type.IsA(part.classId)) continue;
            std::string chain;
            // If room|hall holds chest|big and that holds room|hall, the path has two steps and
            // the result is "room|hall > chest|big > room|hall".
            for (const Step& each : path) chain += each.key + " > ";
            return chain + path.front().key;
        }
        RV3EntityBaseType* found = FindEntityType(part.key->className, part.key->typeName, part.classId);
        // A part whose type is not loaded yet is passed over. Should it close a cycle, the walk
        // made when that type is loaded will find it.
        if (!found || !walked.insert(found).second) continue;
        Step next;
        found->ListContainedTypes(next.parts);
        if (next.parts.empty()) continue;
        next.key = KeyText(part.key->className, part.key->typeName);
        // Growing the vector can move its steps, so the reference step must not be used after
        // this. That is why part was copied out above.
        path.push_back(std::move(next));
    }
    return std::string();
}

const RV3EntityTypeKey* RV3EntityManager::DefineEntityType(const std::string& className,
                                                           const std::string& typeName) {
    // The counter is only read here and moves once a type exists: at 5 an empty name gives
    // "Anon5", and a failed CreateType leaves it at 5. It moves for named types as well, so the
    // numbers can have gaps.
    const std::string name = typeName.empty() ? AnonymousName(m_anonymousCounter) : typeName;
    const auto prototype = m_classes.find(className);
    if (prototype == m_classes.end() || m_types.count(KeyText(className, name))) return nullptr;
    std::unique_ptr<RV3EntityBaseType> type = prototype->second->CreateType(m_app, nullptr);
    if (!type) return nullptr;
    ++m_anonymousCounter;
    return StoreType(std::move(type), className, name);
}

RV3EntityBaseType* RV3EntityManager::DefineAnonymousType(const std::string& className) {
    // The empty name makes DefineEntityType draw the counter's name; the returned key then leads
    // back to the type itself.
    const RV3EntityTypeKey* key = DefineEntityType(className, std::string());
    return key ? FindEntityType(key->className, key->typeName, kRV3ClassUNKN) : nullptr;
}

const RV3EntityTypeKey* RV3EntityManager::DefineTypeFromXML(const RV3XMLTree& element) {
    // Going through text lets an XML element be read by the same parser as configuration text, so
    // type constructors see only RV3ConfigNode.
    std::ostringstream text;
    element.Write(text);
    const std::string markup = text.str();
    RV3ConfigNode parsed(m_app, std::string(), 0);
    parsed.ParseText(markup.data(), markup.size());
    if (parsed.Children().empty()) return nullptr;
    // Only the first element is used. It belongs to parsed, which is destroyed on return, so the
    // type's constructor must take what it needs from it; the returned key lies in the stored
    // type.
    RV3ConfigNode& definition = *parsed.Children().front();
    definition.Rewind();
    const bool anonymous = definition.FindChild("type") == 0;
    definition.Rewind();
    return LoadEntityType(&definition, anonymous);
}

const RV3EntityTypeKey* RV3EntityManager::StoreType(std::unique_ptr<RV3EntityBaseType> type,
                                                    const std::string& className, const std::string& typeName) {
    type->SetKey(className, typeName);
    type->SetInstanceCount(0);
    // The pointer is taken before the move. The type stays at its heap address whatever the map
    // does, so the key's address holds. Callers check that the key is free first, because emplace
    // would not replace an entry.
    RV3EntityBaseType* stored = type.get();
    m_types.emplace(KeyText(className, typeName), std::move(type));
    return &stored->GetKey();
}

bool RV3EntityManager::IsFilteredOut(const RV3EntityBaseType& type, int flags) {
    // The flags are bits and combine: with 3, an uncached type stops here and a cached scene at
    // the next test, while 0 lets every type through.
    if ((flags & kSkipUncached) && !type.AreResourcesCached()) return true;
    return (flags & kSkipScenes) && (type.IsA(kRV3ClassSCNE) || type.IsA(kRV3ClassDLGB));
}

int RV3EntityManager::FlushTypeResources(int flags) {
    for (const auto& [key, type] : m_types)
        if (!IsFilteredOut(*type, flags)) type->FlushResources();
    return 1;
}

int RV3EntityManager::CacheTypeResources(bool force, int flags) {
    // With kSkipUncached this reaches only types that already have their resources cached, which
    // suits a forced refresh.
    for (const auto& [key, type] : m_types)
        if (!IsFilteredOut(*type, flags)) type->CacheResources(force);
    return 1;
}

std::unique_ptr<RV3EntityBase> RV3EntityManager::CreateEntity(const std::string& className,
                                                              const std::string& typeName, uint32_t classId) {
    if (className.empty() && typeName.empty()) return nullptr;
    // The lookup takes any class and the class id is tested separately, so a missing type and a
    // type of the wrong class raise different messages.
    RV3EntityBaseType* type = FindEntityType(className, typeName, kRV3ClassUNKN);
    if (!type)
        RV3_THROW(RV3Exception,
                  FormatString("Cannot add entity. Type and/or class not found: %s, %s.", className.c_str(),
                               typeName.c_str()),
                  "Entities\\RV3EntityManager");
    if (!type->IsA(classId))
        RV3_THROW(RV3Exception,
                  FormatString("Cannot add entity. Entity is not derived from given type: %s, %s, %d.",
                               className.c_str(), typeName.c_str(), static_cast<int32_t>(classId)),
                  "Entities\\RV3EntityManager");
    return CreateEntityFromType(type);
}

std::unique_ptr<RV3EntityBase> RV3EntityManager::CreateEntityFromRef(const RV3EntityTypeKey& key, uint32_t classId) {
    return CreateEntity(key.className, key.typeName, classId);
}

std::unique_ptr<RV3EntityBase> RV3EntityManager::CreateEntityFromType(RV3EntityBaseType* type) {
    if (!type) return nullptr;
    // The count goes up first, so it already includes the new entity while CreateInstance runs.
    type->AddInstance();
    return type->CreateInstance();
}

std::unique_ptr<RV3EntityBase> RV3EntityManager::CreateEntityByTypeName(const std::string& typeName,
                                                                        uint32_t classId) {
    RV3EntityBaseType* type = FindTypeByTypeName(typeName);
    // Unlike CreateEntity, this answers null for a missing type or a wrong class instead of
    // raising.
    if (!type || !type->IsA(classId)) return nullptr;
    return CreateEntityFromType(type);
}

bool RV3EntityManager::HasFileManager() const { return m_app && m_app->GetFileManager(); }

template <class Container>
void RV3EntityManager::ListEntityFiles(Container& files) const {
    // The order matters because the first definition of a key stays: where both kinds of file
    // define it, the ".xnt" one is normally met first.
    m_app->GetFileManager()->FindFiles(L"*.xnt", L"", true, files);
    m_app->GetFileManager()->FindFiles(L"*.ent", L"", true, files);
}

void RV3EntityManager::LoadDefinitions(RV3ConfigNode& root) {
    for (const auto& element : root.Children()) {
        if (!IsDefinition(*element)) continue;
        // Requirements are handled first so that the types they name can be found while this
        // definition is built.
        element->ProcessRequires();
        // The result is ignored: a duplicate or a class without a prototype does not stop the rest
        // of the file, while an exception does.
        LoadEntityType(element.get(), false);
    }
}

void RV3EntityManager::ReloadDefinitions(RV3ConfigNode& root) {
    for (const auto& element : root.Children()) {
        if (!IsDefinition(*element)) continue;
        const std::string className = FirstChildText(*element, "class");
        const std::string typeName = FirstChildText(*element, "type");
        // The existing type object is updated in place, so its key and pointers to it stay valid.
        // A definition without a stored type is ignored; nothing is added here.
        if (RV3EntityBaseType* type = FindEntityType(className, typeName, kRV3ClassUNKN)) type->Load(element.get());
    }
}

void RV3EntityManager::LoadEntityFile(const RV3FileReference& file) {
    if (!m_app)
        RV3_THROW(RV3Exception,
                  L"Application was not properly initialized before attempting to load entity file '" + file.path +
                      L"'.",
                  "Entities\\RV3EntityManager");
    if (!m_app->GetFileManager())
        RV3_THROW(RV3Exception,
                  L"File manager was not properly initialized before attempting to load entity file '" + file.path +
                      L"'.",
                  "Entities\\RV3EntityManager");
    // Builds the exception that names the file; both handlers below throw it in place of the one
    // they caught.
    const auto wrapped = [&file](const std::wstring& message) {
        return RV3Exception(L"Error caught while parsing entity file named '" + file.path + L"':\n\n" + message,
                            kSource, __LINE__);
    };
    try {
        ParseWithProgress(*m_app, file, [this](RV3ConfigNode& root) { LoadDefinitions(root); });
    } catch (const RV3Exception& error) {
        // RV3Exception supplies its text in wide form, so it needs no conversion, unlike the
        // messages of other exceptions.
        throw wrapped(error.WideMessage());
    } catch (const std::exception& error) {
        std::wstring text;
        // A library's message need not be UTF-8; what decodes is kept.
        try {
            ConvertUTF8ToWide(error.what(), text);
        } catch (const std::exception&) {
        }
        throw wrapped(text);
    }
}

bool RV3EntityManager::ForEachEntityFile(void (RV3EntityManager::*apply)(RV3ConfigNode&)) {
    if (!HasFileManager()) return false;
    std::list<RV3FileReference> files;
    // The list is complete before the first file is opened, so nothing apply does can disturb the
    // search.
    ListEntityFiles(files);
    for (const RV3FileReference& file : files) {
        auto opened = OpenForReading(*m_app, file);
        // Files that do not open or parse are passed over without a debugger line, and the result
        // is still true. An exception from apply ends the whole walk.
        if (!opened) continue;
        std::unique_ptr<RV3ConfigNode> root = ParseEntityFile(*m_app, *opened, file);
        if (root) (this->*apply)(*root);
    }
    return true;
}

bool RV3EntityManager::LoadAllEntityTypes() { return ForEachEntityFile(&RV3EntityManager::LoadDefinitions); }

bool RV3EntityManager::LoadEntityFiles() { return ForEachEntityFile(&RV3EntityManager::ReloadDefinitions); }

bool RV3EntityManager::ReloadEntityFile(const RV3FileReference& file) {
    if (!HasFileManager()) return false;
    // Exceptions reach the caller as raised, without the file name LoadEntityFile adds. True means
    // only that there was a file manager, not that the file opened.
    ParseWithProgress(*m_app, file, [this](RV3ConfigNode& root) { ReloadDefinitions(root); });
    return true;
}

RV3ConfigNode* RV3EntityManager::FindCachedConfig(const std::string& path) const {
    const auto found = m_configCache.find(LoweredPath(path));
    // The cache keeps the tree; the pointer is good until the path is cached again or the cache is
    // cleared.
    return found == m_configCache.end() ? nullptr : found->second.get();
}

void RV3EntityManager::CacheConfig(const std::string& path, std::unique_ptr<RV3ConfigNode> node) {
    // Here the newest tree wins, unlike the type registry, where the first definition stays.
    m_configCache[LoweredPath(path)] = std::move(node);
}

void RV3EntityManager::ClearIncludeCache() { m_configCache.clear(); }

RV3ConfigNode* RV3EntityManager::FindInclude(const std::string& fileName) { return FindCachedConfig(fileName); }

void RV3EntityManager::StoreInclude(const std::string& fileName, std::unique_ptr<RV3ConfigNode> tree) {
    CacheConfig(fileName, std::move(tree));
}

const RV3EntityTypeKey* RV3EntityManager::FindType(const std::string& className, const std::string& typeName,
                                                   uint32_t kindTag) {
    // The tag serves as the class id, so kRV3UnknownKindTag accepts a type of any class.
    const RV3EntityBaseType* type = FindEntityType(className, typeName, kindTag);
    return type ? &type->GetKey() : nullptr;
}
