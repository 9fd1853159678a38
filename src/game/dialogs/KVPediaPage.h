#pragma once
// Builds the encyclopedia's pages. An article is a text of the game's string
// table written as rich-text markup: its heading is the text named key +
// "::ARTICLETITLE", its categories (each itself an article, keyed by the
// category's name) are linked below it, and elements marked by an "id" are
// filled with live data:
//   "index"                      every article of the category the article is
//   "placeholder-stats"          the statistics of the brigade type named by
//                                "brigadetype"
//   "placeholder-city-cats"      the region and owner of the city named by "city"
//   "placeholder-region-cities"  the cities of the region named by "region",
//                                each with a go-to arrow
//   "kestrionobjectivelist"      the quest manager's objective list
// Nothing is cached: every build reads the tables and the game afresh.

#include <cstdint>
#include <functional>
#include <string>

class KVWorldContext;
class RV3EntityManager;
class RV3XMLTree;

class KVPediaPage {
public:
    // The article index that stands for the home article, and the home article's text.
    static constexpr int32_t kHome = 0;
    static constexpr uint32_t kHomeArticle = 2092;

    // Brigade types come from the entities (null: none known); cities, regions and quests from the
    // game's world (null: no game).
    KVPediaPage(const RV3EntityManager* entities, KVWorldContext* world) : m_entities(entities), m_world(world) {}

    // Builds the page of the article (kHome: the home article) into page, which is emptied first: the
    // heading, the article with its placeholders filled, then a line break and the category links
    // when it has categories. A text index the table lacks and a missing heading of a listed or
    // linked article raise the string table's error, markup that does not parse the XML reader's,
    // an unknown brigade type "Unknown brigade stat reference (%s) in pedia article (%s).".
    void Build(int32_t index, RV3XMLTree& page) const;
    // Fills the placeholders of element and of every element below it, in document order, the
    // content just added included; index is the article being built.
    void ExpandPlaceholders(RV3XMLTree& element, int32_t index) const;

    // Without a game, told of each city and region placeholder with its id and the name it gives; the
    // element then shows the unknown city's or region's text.
    std::function<void(const std::wstring& id, const std::wstring& name)> unchecked;

private:
    void ExpandIndex(RV3XMLTree& element, int32_t index) const;
    void ExpandStats(RV3XMLTree& element, int32_t index) const;
    void ExpandCityCategories(RV3XMLTree& element) const;
    void ExpandRegionCities(RV3XMLTree& element) const;
    void ExpandObjectiveList(RV3XMLTree& element) const;

    const RV3EntityManager* m_entities;
    KVWorldContext*         m_world;
};
