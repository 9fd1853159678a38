#pragma once
// The "scenario" document: the whole state of a session as one XML tree,
// the body of a saved game and the form of campaign files and of the files
// they include. It is one table of items, each a child element of the root,
// written and read in the table's order; the reader takes the "include"
// elements right after the version check, so a document's own items win over
// those of the files it includes.
//
// Items with a default are not written at their default and are reset to it
// when a document lacks them; items without one are left as they were.
//
// Items whose objects' classes do not exist yet are in the table with
// built == false: they write nothing, and reading one raises an error naming
// the element, so that no part of a document is ever dropped in silence.

#include <span>
#include <string_view>

#include "game/session/KVGame.h"
#include "rv3/types/RV3BoundSerializerBase.h"
#include "rv3/types/RV3Serializer.h"

class KVScenarioIncludes;
class RV3XMLChildIndex;

// The type serializer of a session carries whether the document is one that
// another includes (then it has no message log and does not rebuild the
// factions' totals), and the includes open while it is read (null: the
// document may include nothing).
template <>
class RV3Serializer<KVGame> : public RV3SerializerBase<KVGame> {
public:
    explicit RV3Serializer(bool included = false, KVScenarioIncludes* includes = nullptr)
        : m_included(included), m_includes(includes) {}

    bool IsIncluded() const { return m_included; }
    KVScenarioIncludes* GetIncludes() const { return m_includes; }

private:
    bool                m_included;
    KVScenarioIncludes* m_includes;  // not owned
};

template <>
class RV3BoundSerializer<KVGame> : public RV3BoundSerializerBase<KVGame> {
public:
    using RV3BoundSerializerBase<KVGame>::RV3BoundSerializerBase;

    // Appends every item of the session to tree (the caller named it "scenario").
    void WriteXML(RV3XMLTree& tree) override;
    // Applies the items of tree to the game, in table order. Errors end the
    // read; the items before them stay applied.
    void ReadXML(const RV3XMLTree& tree) override;
};

// What an item's steps work on.
struct KVScenarioContext {
    KVGame&             game;
    bool                included;
    KVScenarioIncludes* includes;  // not owned; may be null
};

// One item of the document: its element name, whether its objects can be
// saved and loaded yet, and its two steps. A step also does the work the
// reader or writer does around that item (the session start before
// "timeplayed", say); a step may be null where an item has nothing to do in
// that direction.
struct KVScenarioItem {
    const wchar_t* name;
    bool           built;
    void (*write)(KVScenarioContext& context, RV3XMLTree& scenario);
    // Handed the root's children by name, so that it touches only its own elements.
    void (*read)(KVScenarioContext& context, const RV3XMLChildIndex& scenario);
};

// The 48 items in document order.
std::span<const KVScenarioItem> GetScenarioItems();
// The item an element of the root is; null when the document has no such item.
const KVScenarioItem* FindScenarioItem(std::wstring_view elementName);

// A bound serializer of a top-level document (not included) over game.
RV3BoundSerializer<KVGame> MakeScenarioSerializer(KVGame& game, KVScenarioIncludes* includes = nullptr);

// The terrain's season value on a day of a year of that many days.
float KVSeasonPosition(float day, float daysInYear);
// Whether a link's script is the camera jump a region's discovery writes:
// "cameramove -move X Z -zoom 3.0" with two numbers.
bool KVIsCameraJumpScript(std::wstring_view script);
// Takes every "scriptfile" attribute, and every "script" attribute but a
// camera jump, out of the tree and the trees inside it.
void KVRemoveUntrustedLinks(RV3XMLTree& tree);
