#pragma once
// Entity definitions given as markup in a test, loaded as an entity file's
// "<entity>" elements are.

#include <string>

#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityManager.h"

namespace testsupport {

// Loads every "<entity>" of the markup into `entities`; the first error's text, or "".
inline std::string LoadEntityMarkup(RV3EntityManager& entities, const std::string& entityElements,
                                    RV3EntityHost* host = nullptr) {
    const std::string text = "<entities>" + entityElements + "</entities>";
    RV3ConfigNode root(host, std::string(), 0);
    root.ParseText(text.c_str(), text.size());
    try {
        for (const auto& file : root.Children())
            for (const auto& definition : file->Children()) entities.LoadEntityType(definition.get(), false);
    } catch (const RV3Exception& error) {
        return error.what();
    }
    return {};
}

}  // namespace testsupport
