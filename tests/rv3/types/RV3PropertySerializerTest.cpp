#include "rv3/types/RV3PropertySerializer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SznTestSupport.h"
#include "rv3/types/RV3BoundSerializer.h"

namespace {

using szntest::Xml;

// Getters declared on the base, as world objects declare theirs.
class FakeObjectBase {
public:
    const std::string& GetName() const { return m_name; }
    std::string GetTitle() const { return m_name; }
    bool SetName(const std::string& name) {
        m_name = name;
        ++m_sets;
        return true;
    }

    std::string m_name;
    int         m_sets = 0;
};
class FakeObject : public FakeObjectBase {};

TEST(propertySerializerTest, GettersByValueAndByReferenceWriteTheSameText) {
    FakeObject object;
    object.m_name = "Abdera";
    RV3XMLTree tree(L"p");
    RV3Serializer<std::string>()
        .BindProperty(MakePropertySerializer<std::string>(&object, &FakeObject::GetName, &FakeObject::SetName))
        .WriteElementNotify(L"name", tree);
    RV3Serializer<std::string>()
        .BindProperty(MakePropertySerializer<std::string>(&object, &FakeObject::GetTitle, &FakeObject::SetName))
        .WriteElementNotify(L"title", tree);
    EXPECT_EQ("<p><name>Abdera</name><title>Abdera</title></p>", Xml(tree));
    EXPECT_EQ(0, object.m_sets);
}

TEST(propertySerializerTest, TheSetterRunsOnlyWhenAValueWasRead) {
    struct Case {
        const char*  document;
        bool         withDefault;
        std::string  name;
        int          sets;
    };
    const Case cases[] = {
        {"<p><name>Thasos</name></p>", false, "Thasos", 1},
        {"<p/>", false, "kept", 0},
        {"<p/>", true, "", 1},  // the empty default reaches the setter
        {"<p><name>Thasos</name></p>", true, "Thasos", 1},
    };
    for (const Case& c : cases) {
        FakeObject object;
        object.m_name = "kept";
        RV3XMLTree tree;
        tree.LoadTextFromMemory(c.document);
        RV3Serializer<std::string> serializer;
        if (c.withDefault) serializer.SetDefault(std::make_unique<std::string>());
        serializer.BindProperty(MakePropertySerializer<std::string>(&object, &FakeObject::GetName, &FakeObject::SetName))
            .ReadElementNotify(L"name", tree);
        EXPECT_EQ(c.name, object.m_name) << c.document;
        EXPECT_EQ(c.sets, object.m_sets) << c.document;
    }
}

TEST(propertySerializerTest, AnEmptyPropertyAtItsEmptyDefaultIsNotWritten) {
    FakeObject object;
    RV3XMLTree tree(L"p");
    RV3Serializer<std::string>()
        .SetDefault(std::make_unique<std::string>())
        .BindProperty(MakePropertySerializer<std::string>(&object, &FakeObject::GetName, &FakeObject::SetName))
        .WriteElementNotify(L"name", tree);
    EXPECT_EQ("<p/>", Xml(tree));
}

}  // namespace
