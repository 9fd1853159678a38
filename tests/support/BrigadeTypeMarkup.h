#pragma once
// Brigade types read from markup the way the game reads them: the keys of an entity definition,
// then the constants of a globals table's "brigadeconst" block. For tests that want a type of
// known values without an entity manager to keep it.

#include <memory>
#include <string>

#include "game/brigades/KVBrigadeType.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityHost.h"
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

// As above, through the markup host.
inline std::unique_ptr<KVBrigadeType> ReadBrigadeType(const std::string& keys, const std::string& constants = {},
                                                      const std::string& typeName = "testbrigade") {
    std::unique_ptr<RV3ExpressionManager> reading;
    if (!RV3ExpressionManager::Instance()) {
        reading = std::make_unique<RV3ExpressionManager>();
        reading->Initialize(nullptr);
    }
    return ReadBrigadeType(&MarkupHost::Instance(), keys, constants, typeName);
}

}  // namespace testsupport
