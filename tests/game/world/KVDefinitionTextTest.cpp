// A definition that names a game text the table lacks is refused as an
// engine error, which the entity loader reports with the definition named:
// the table's own exception is no engine error and would pass every loader.

#include <gtest/gtest.h>

#include <string>

#include "EntityMarkup.h"
#include "GameTextTables.h"
#include "game/app/KVEntityClasses.h"
#include "rv3/entities/RV3EntityManager.h"

namespace {

TEST(definition_texts, AnUnknownArticleOrMessageIsTheDefinitionsErrorInEveryKind) {
    kvworldtest::GameTextTables tables;
    RV3EntityManager entities;
    RegisterGameEntityClasses(entities);
    const struct {
        const char* className;
        const char* keys;
    } cases[] = {
        {"command", "<command>Move</command><article>NoSuchText</article>"},
        {"building", "<buildingstage/><article>NoSuchText</article>"},
        {"building", "<buildingstage/><msgcaptured>NoSuchText</msgcaptured>"},
        {"brigade", "<article>NoSuchText</article>"},
        {"buff", "<type>camping</type><article>NoSuchText</article>"},
        {"cargopile", "<article>NoSuchText</article>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        const std::string error = testsupport::LoadEntityMarkup(
            entities, std::string("<entity><class>") + c.className + "</class><type>probe</type>" + c.keys + "</entity>");
        EXPECT_EQ(error, std::string("Error creating entity. Class: ") + c.className +
                             ", Type: probe\nCould not find string named 'NoSuchText'.");
        EXPECT_EQ(entities.FindTypeByTypeName("probe"), nullptr);
    }
}

}  // namespace
