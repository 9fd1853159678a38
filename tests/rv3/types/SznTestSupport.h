#pragma once
// Shared by the serializer tests: the engine's message texts loaded into
// private string tables, small fake types (an enumeration, a class without a
// text form), and helpers that show XML and errors as text.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "ScopedLanguageTables.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/core/RV3LanguageModule.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/xml/RV3XMLTree.h"

enum class FakeMode : int32_t { Patrol = 0, Retreat = 1, Unnamed = 7, Negative = -1 };
RV3_ENUM_NAMES(FakeMode, {"retreat", FakeMode::Retreat}, {"patrol", FakeMode::Patrol});

// A class type whose leaf adds nothing: it has no text form.
struct FakeOpaque {
    int  id = 0;
    bool operator==(const FakeOpaque&) const = default;
};
template <>
class RV3BoundSerializer<FakeOpaque> : public RV3BoundSerializerBase<FakeOpaque> {
public:
    using RV3BoundSerializerBase<FakeOpaque>::RV3BoundSerializerBase;
};

namespace szntest {

// Engine texts of tests/data/lang in English, in tables private to the test.
class EngineStrings {
public:
    EngineStrings() {
        static const RV3LanguageModule* const modules[] = {&RV3EngineLanguageModule()};
        LoadStringTables(KESTRION_TEST_DATA_DIR "/lang", "English", modules);
    }

private:
    ScopedLanguageTables m_tables;
};

// A fixture for tests that only need the engine texts loaded.
class EngineStringsTest : public testing::Test {
protected:
    EngineStrings m_strings;
};

// A document read from text.
inline RV3XMLTree Parse(const char* document) {
    RV3XMLTree tree;
    tree.LoadTextFromMemory(document);
    return tree;
}

// A tree as compact text XML.
inline std::string Xml(const RV3XMLElement& element) {
    std::ostringstream out;
    element.Write(out);
    return out.str();
}

// What the action raises: "<type>: <message>", or "<nothing raised>".
inline std::string Raised(const std::function<void()>& action) {
    try {
        action();
    } catch (const RV3Exception& e) {
        return std::string(e.TypeName()) + ": " + e.what();
    } catch (const std::exception& e) {
        return std::string("std: ") + e.what();
    }
    return "<nothing raised>";
}

}  // namespace szntest
