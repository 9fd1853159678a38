/*
 * A field that holds the index of a language table entry appears in XML as the key name of that
 * entry. Writing turns the index into a name through GetName, reading turns the name back through
 * GetIndex. The fixture registers two names, and index 0 stands for the empty name. Most cases run
 * with and without an empty default, because the default decides what a missing element means.
 */
#include "rv3/types/RV3FactorySerializer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ScopedLanguageTables.h"
#include "SznTestSupport.h"
#include "rv3/core/RV3Language.h"
#include "rv3/types/RV3BoundSerializer.h"

namespace {

using szntest::Xml;

class propertyFactorySerializerTest : public testing::Test {
protected:
    void SetUp() override {
        // The order of registration gives the index: TITLE becomes 1 and Greeting 2.
        static const char* const names[] = {"TITLE", "Greeting"};
        GetLanguage(kLanguageKV).RegisterNames(names);
    }

    // The string-table index field bound as its key name, with or without
    // the empty default.
    static RV3BoundSerializer<std::string> Bind(uint32_t* index, bool withDefault) {
        RV3Serializer<std::string> serializer;
        // With the empty default, index 0 writes no element, and a missing element sets the field
        // to 0. Without it, the element is written empty and a missing one changes nothing.
        if (withDefault) serializer.SetDefault(std::make_unique<std::string>());
        return serializer.BindProperty(
            MakeFactorySerializer<std::string>(&GetLanguage(kLanguageKV), &RV3Language::GetName, &RV3Language::GetIndex, index));
    }

    // Built before SetUp and destroyed after the test, so the names are registered within its
    // lifetime.
    ScopedLanguageTables m_tables;
};

TEST_F(propertyFactorySerializerTest, AnIndexIsWrittenAsItsKeyNameAndIndexZeroAsTheEmptyText) {
    struct Case {
        uint32_t    index;
        bool        withDefault;
        const char* xml;
    };
    const Case cases[] = {
        {2, false, "<p><title>Greeting</title></p>"},
        {2, true, "<p><title>Greeting</title></p>"},
        {0, false, "<p><title></title></p>"},
        {0, true, "<p/>"},
    };
    for (const Case& c : cases) {
        uint32_t   index = c.index;
        RV3XMLTree tree(L"p");
        // The serializer works on the field through this pointer, so index has to outlive it.
        Bind(&index, c.withDefault).WriteElementNotify(L"title", tree);
        EXPECT_EQ(c.xml, Xml(tree)) << c.index << " " << c.withDefault;
    }
}

TEST_F(propertyFactorySerializerTest, AKeyNameIsReadBackAsItsIndex) {
    struct Case {
        const char* document;
        bool        withDefault;
        uint32_t    index;
    };
    const Case cases[] = {
        {"<p><title>Greeting</title></p>", false, 2},
        {"<p><title>TITLE</title></p>", true, 1},
        {"<p><title></title></p>", false, 0},
        {"<p/>", true, 0},   // the default empty name reaches the field
        {"<p/>", false, 7},  // nothing read, the field keeps its value
    };
    for (const Case& c : cases) {
        RV3XMLTree tree;
        tree.LoadTextFromMemory(c.document);
        // No row expects 7 from a name that was read, so a 7 at the end proves the field was not
        // touched.
        uint32_t index = 7;
        Bind(&index, c.withDefault).ReadElementNotify(L"title", tree);
        EXPECT_EQ(c.index, index) << c.document << " " << c.withDefault;
    }
}

TEST_F(propertyFactorySerializerTest, AnUnknownKeyNameRaisesAndLeavesTheField) {
    RV3XMLTree tree;
    tree.LoadTextFromMemory("<p><title>Nobody</title></p>");
    uint32_t index = 2;
    // The default is set here and still does not help: it replaces a missing element, not a name
    // that the table does not know.
    EXPECT_THROW(Bind(&index, true).ReadElementNotify(L"title", tree), RV3LanguageException);
    EXPECT_EQ(2u, index);
}

}  // namespace
