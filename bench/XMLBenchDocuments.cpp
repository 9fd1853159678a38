/*
 * Generates the benchmark documents from a seeded number sequence and keeps each one for the life
 * of the process. GetDocument is the way in: settings and saved games grow as typed trees, sized
 * by a trial build, while the data-heavy and text-heavy kinds are written straight as bytes. A
 * pairing step then derives what is still missing of tree, text and Fast Infoset form and reads
 * the result back, aborting on a mismatch. Random draws happen in a fixed order, so adding,
 * dropping or moving one changes the output that follows.
 */
#include "XMLBenchDocuments.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "rv3/xml/RV3XMLBasicType.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLListType.h"

namespace xmlbench {
namespace {

// A small fixed-seed generator, so every run measures the same bytes.
class Random {
public:
    explicit Random(uint64_t seed = 0x4B657374) : state(seed) {}
    uint32_t Next() {
        // Unsigned arithmetic wraps modulo 2^64 by definition, so a seed gives the same sequence
        // on every platform. The low bits of such a generator repeat with short periods; the shift
        // drops them and leaves a 31-bit result.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33);
    }
    // bound must be at least 1, since the remainder by zero is undefined. The result runs from 0
    // to bound - 1.
    int32_t Below(int32_t bound) { return static_cast<int32_t>(Next() % static_cast<uint32_t>(bound)); }
    // Moves in steps of 0.00001 from 0 to 0.99999, so 1 is not reached.
    float   Unit() { return static_cast<float>(Next() % 100000) / 100000.0f; }
    // N comes from the array's type, so a table read through Pick can change length with no bound
    // to update, unlike the tables indexed with a literal.
    template <class T, std::size_t N>
    const T& Pick(const T (&items)[N]) {
        return items[Below(static_cast<int32_t>(N))];
    }

private:
    uint64_t state;
};

// Typed trees, as the serializers build them.

const wchar_t* const kWords[] = {L"Sparta", L"Athens", L"Corinth", L"Thebes", L"Argos", L"Megara", L"Delphi", L"Olympia"};
const wchar_t* const kBuildings[] = {L"farm", L"mine", L"fort", L"villa", L"shrine", L"outpost", L"turret"};
// A city walks this table from start to end, with one stock and one draw per entry, so its length
// affects the size of a city and the numbers drawn after it.
const wchar_t* const kGoods[] = {L"wood", L"stone", L"food", L"bronze", L"wine"};
const wchar_t* const kModes[] = {L"Idle", L"March", L"Attack", L"Hold", L"Retreat"};

// The 8 is the length of kWords and must change with it: a larger bound would read past the table,
// a smaller one would leave its last entries unused.
std::wstring Word(Random& random) { return kWords[random.Below(8)]; }

// Returns a raw pointer for the caller to hand to AddChild; nothing here deletes it.
RV3XMLTree* Element(const wchar_t* name, RV3XMLElement* value) { return new RV3XMLTree(name, value); }

RV3XMLTree* SettingsSection(Random& random, int index) {
    auto* section = new RV3XMLTree(L"Section");
    section->SetAttribute(L"name", new RV3XMLCData(L"Section" + std::to_wstring(index)));
    // A base plus a draw gives the range: 640 + Below(1280) is 640 to 1919, and the height is 480
    // to 1439 in the same way.
    section->AddChild(Element(L"Width", new RV3XMLInt(640 + random.Below(1280))));
    section->AddChild(Element(L"Height", new RV3XMLInt(480 + random.Below(960))));
    section->AddChild(Element(L"Gamma", new RV3XMLFloat(0.5f + random.Unit())));
    section->AddChild(Element(L"Fullscreen", new RV3XMLBool(random.Below(2) == 1)));
    section->AddChild(Element(L"Language", new RV3XMLCData(L"English")));
    section->AddChild(Element(L"Server", new RV3XMLCData(L"update." + Word(random) + L".example")));
    for (int k = 0; k < 6; ++k) {
        auto* key = new RV3XMLTree(L"Key");
        key->SetAttribute(L"action", new RV3XMLCData(L"Action" + std::to_wstring(random.Below(200))));
        key->SetAttribute(L"code", new RV3XMLInt(random.Below(256)));
        key->SetAttribute(L"modifiers", new RV3XMLInt(random.Below(8)));
        section->AddChild(key);
    }
    return section;
}

RV3XMLTree* Position(Random& random) {
    // A braced list evaluates its items from left to right, so the three coordinates take their
    // draws in a fixed order; plain function arguments would leave that order to the compiler.
    return Element(L"position", new RV3XMLFloatList({random.Unit() * 4096.0f, random.Unit() * 4096.0f, random.Unit() * 64.0f}));
}

RV3XMLTree* Building(Random& random, int id) {
    auto* building = new RV3XMLTree(L"building");
    building->SetAttribute(L"kind", new RV3XMLCData(kBuildings[random.Below(7)]));
    building->SetAttribute(L"id", new RV3XMLInt(id));
    building->AddChild(Position(random));
    building->AddChild(Element(L"health", new RV3XMLFloat(random.Unit())));
    building->AddChild(Element(L"level", new RV3XMLShort(static_cast<int16_t>(1 + random.Below(5)))));
    return building;
}

RV3XMLTree* Unit(Random& random, int id) {
    auto* unit = new RV3XMLTree(L"unit");
    unit->SetAttribute(L"id", new RV3XMLInt(id));
    unit->AddChild(Position(random));
    // A unit's health goes up to just under 100, while a building's stays below 1.
    unit->AddChild(Element(L"health", new RV3XMLFloat(random.Unit() * 100.0f)));
    unit->AddChild(Element(L"experience", new RV3XMLInt(random.Below(10000))));
    unit->AddChild(Element(L"mode", new RV3XMLCData(kModes[random.Below(5)])));
    unit->AddChild(Element(L"alive", new RV3XMLBool(true)));
    return unit;
}

// nextId is shared by the whole scenario and moves on by 14 per city: the city, four buildings,
// the brigade and eight units. The first city has id 1, its buildings 2 to 5, its brigade 6 and
// its units 7 to 14, so the second city starts at 15.
RV3XMLTree* City(Random& random, int& nextId) {
    auto* city = new RV3XMLTree(L"city");
    city->SetAttribute(L"id", new RV3XMLInt(nextId++));
    city->SetAttribute(L"name", new RV3XMLCData(Word(random) + L" " + std::to_wstring(nextId)));
    city->AddChild(Position(random));
    city->AddChild(Element(L"population", new RV3XMLInt(random.Below(50000))));
    for (const wchar_t* good : kGoods) {
        auto* stock = new RV3XMLTree(L"stock", new RV3XMLInt(random.Below(1000)));
        stock->SetAttribute(L"kind", new RV3XMLCData(good));
        city->AddChild(stock);
    }
    for (int b = 0; b < 4; ++b) city->AddChild(Building(random, nextId++));
    auto* brigade = new RV3XMLTree(L"brigade");
    brigade->SetAttribute(L"id", new RV3XMLInt(nextId++));
    brigade->AddChild(Element(L"general", new RV3XMLCData(L"General of " + Word(random))));
    brigade->AddChild(Element(L"orders", new RV3XMLIntList({random.Below(100), random.Below(100), random.Below(100)})));
    for (int u = 0; u < 8; ++u) brigade->AddChild(Unit(random, nextId++));
    city->AddChild(brigade);
    return city;
}

// A unit of size is one section for settings and one city for any other kind. The generator starts
// again from its default seed on each call, so a build with fewer units yields the beginning of a
// larger one; ScaledTyped relies on that to estimate sizes.
std::unique_ptr<RV3XMLTree> BuildTyped(Kind kind, int units) {
    Random random;
    if (kind == Kind::Settings) {
        auto root = std::make_unique<RV3XMLTree>(L"Settings");
        for (int s = 0; s < units; ++s) root->AddChild(SettingsSection(random, s));
        return root;
    }
    auto root = std::make_unique<RV3XMLTree>(L"scenario");
    root->SetAttribute(L"version", new RV3XMLInt(1));
    int nextId = 1;
    RV3XMLTree* faction = nullptr;
    for (int c = 0; c < units; ++c) {
        // True for c = 0, so faction is set before its first use. With 40 cities, factions start
        // at c = 0, 16 and 32, the last holding eight. The pointer stays in use after root has
        // taken the node.
        if (c % 16 == 0) {
            faction = new RV3XMLTree(L"faction");
            faction->SetAttribute(L"name", new RV3XMLCData(L"Faction " + std::to_wstring(c / 16)));
            root->AddChild(faction);
        }
        faction->AddChild(City(random, nextId));
    }
    return root;
}

std::string Indented(const RV3XMLTree& tree) {
    std::ostringstream out;
    tree.WriteIndented(out, "", true);
    return out.str();
}

std::string Compact(const RV3XMLTree& tree) {
    std::ostringstream out;
    tree.Write(out);
    return out.str();
}

// The typed tree whose text (as written by form) is about targetBytes long.
std::unique_ptr<RV3XMLTree> ScaledTyped(Kind kind, std::size_t targetBytes, std::string (*form)(const RV3XMLTree&)) {
    // Long enough to average out the varying lengths of names and numbers; for a saved game it
    // spans four factions.
    const int         sampleUnits = 64;
    // Measured with the caller's own form, because indentation makes the same tree longer than its
    // compact text.
    const std::size_t sampleBytes = form(*BuildTyped(kind, sampleUnits)).size();
    // Scales by proportion: a sample of 64000 bytes and a target of 1048576 give 1048 after the
    // division, then 1049 units. The added one keeps at least one unit for a tiny target.
    return BuildTyped(kind, static_cast<int>(targetBytes * sampleUnits / sampleBytes) + 1);
}

// Text documents, written as bytes the way other tools lay them out.

class TextOut {
public:
    // The generators test the size only between whole frames or articles, so a text runs past its
    // target; the margin takes up some of that, and the string still grows if it is not enough.
    explicit TextOut(std::size_t reserve) { text.reserve(reserve + 4096); }
    // Appends the bytes as they are, without escaping, so callers must pass text that is already
    // valid markup.
    TextOut& operator<<(std::string_view s) {
        text.append(s);
        return *this;
    }
    // A value must print in at most 63 characters: snprintf returns the length the full text would
    // have had, and that many bytes are taken from the buffer.
    TextOut& Format(const char* format, auto... values) {
        char buffer[64];
        const int n = std::snprintf(buffer, sizeof buffer, format, values...);
        text.append(buffer, static_cast<std::size_t>(n));
        return *this;
    }
    std::string text;
};

const char* const kSources[] = {"probe", "survey", "beacon", "relay", "station", "drone"};
const char* const kUnits[] = {"m", "m/s", "kg", "K", "Pa", "mol", "cd", "rad"};
// Attribute texts with every escape a writer makes.
const char* const kLabels[] = {
    "Ridge &amp; Vale",       "&lt;unset&gt;",          "&quot;North&quot; gate", "o&apos;clock tower",
    "A &lt; B &amp;&amp; C", "plain label",            "x &gt; 0.5",             "Thebes &amp; Argos &amp; Megara",
    "temp &#x2264; 40",      "caf&#233; du port",      "north-west",             "&quot;&apos;&lt;&gt;&amp;",
};

void Exponent(TextOut& out, double value) { out.Format("%.6e", value); }

double Spread(Random& random) {
    // The mantissa runs from -1 to 0.999999 and the exponent from -6 to 6. Draws of 1500000 and 3
    // give 0.5 and -3, so the result is 0.5 / 1000, which Exponent writes as 5.000000e-04.
    const double mantissa = static_cast<double>(random.Next() % 2000000) / 1000000.0 - 1.0;
    const int    exponent = random.Below(13) - 6;
    double       scale    = 1.0;
    for (int i = 0; i < (exponent < 0 ? -exponent : exponent); ++i) scale *= 10.0;
    return exponent < 0 ? mantissa / scale : mantissa * scale;
}

// Ten attributes: integers, exponent floats, hex flags, escaped strings.
void RecordAttributes(TextOut& out, Random& random, int id) {
    // Starts with a space and ends after the last quote, so the caller can close the tag as it
    // likes or, as the series does, add another attribute.
    out << " id=\"";
    out.Format("%d", id) << "\" source=\"" << random.Pick(kSources) << "\" x=\"";
    Exponent(out, Spread(random));
    out << "\" y=\"";
    Exponent(out, Spread(random));
    out << "\" z=\"";
    Exponent(out, Spread(random));
    out << "\" flags=\"";
    out.Format("0x%08X", random.Next()) << "\" mask=\"";
    // Sets exactly one of the low 16 bits, from 0x0001 to 0x8000.
    out.Format("0x%04X", 1u << random.Below(16)) << "\" count=\"";
    out.Format("%d", random.Below(1000)) << "\" weight=\"";
    // Multiples of 0.125 up to 12.375, which binary floating point holds exactly: a draw of 13
    // gives 1.625.
    Exponent(out, static_cast<double>(random.Below(100)) / 8.0);
    out << "\" label=\"" << random.Pick(kLabels) << "\"";
}

std::string DataHeavyText(std::size_t targetBytes) {
    Random  random(0x44617461);
    TextOut out(targetBytes);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<telemetry format=\"3\" origin=\"survey &amp; relay\">\n";
    int id = 1;
    // The size is tested before a frame is begun, so the last frame is always complete. A target
    // smaller than the opening lines gives a root with no frames.
    for (int frame = 0; out.text.size() < targetBytes; ++frame) {
        out << "\t<frame index=\"";
        out.Format("%d", frame) << "\" time=\"";
        Exponent(out, frame * 0.04);
        out << "\">\n";
        for (int s = 0; s < 6; ++s) {
            out << "\t\t<sample";
            // Each frame uses up eight ids: six samples, the transform and the series.
            RecordAttributes(out, random, id++);
            out << "/>\n";
        }
        out << "\t\t<transform";
        RecordAttributes(out, random, id++);
        out << ">\n\t\t\t<matrix>";
        for (int i = 0; i < 16; ++i) {
            if (i) out << (i % 4 == 0 ? "\n\t\t\t\t" : " ");
            // Indexes 0, 5, 10 and 15 are the diagonal of the 4x4 matrix and get 1.0 without a
            // draw; the other twelve take a Spread each.
            Exponent(out, i % 5 == 0 ? 1.0 : Spread(random));
        }
        out << "</matrix>\n\t\t</transform>\n\t\t<series";
        RecordAttributes(out, random, id++);
        out << " unit=\"" << random.Pick(kUnits) << "\">";
        // Writes 12 to 35 integers from -10000 to 9999, with the separating space in front of all
        // but the first.
        for (int i = 0, n = 12 + random.Below(24); i < n; ++i) out.Format(i ? " %d" : "%d", random.Below(20000) - 10000);
        out << "</series>\n\t</frame>\n";
    }
    out << "</telemetry>\n";
    // A member of a local object is not moved implicitly on return, so without std::move the whole
    // text would be copied.
    return std::move(out.text);
}

// Non-ASCII words are spelled as UTF-8 bytes, matching the declared encoding. A hex escape takes
// in every hex digit after it, so the literal must be split where letters such as the "ade" of
// façade follow.
const char* const kProse[] = {
    "the",     "of",       "and",      "a",        "to",       "in",        "city",     "army",     "harbour",
    "was",     "with",     "their",    "from",     "river",    "walls",     "grain",    "council",  "were",
    "after",   "winter",   "ships",    "merchants", "temple",  "road",      "league",   "tribute",  "over",
    "hills",   "which",    "by",       "caf\xC3\xA9", "na\xC3\xAFve", "fa\xC3\xA7" "ade", "Z\xC3\xBCrich",
    "\xCF\x80\xCF\x8C\xCE\xBB\xCE\xB9\xCF\x82",                                  // πόλις
    "\xCF\x83\xCF\x84\xCF\x81\xCE\xB1\xCF\x84\xCE\xB7\xCE\xB3\xCF\x8C\xCF\x82",  // στρατηγός
    "\xCF\x86\xCE\xAC\xCE\xBB\xCE\xB1\xCE\xB3\xCE\xBE",                          // φάλαγξ
    "\xE1\xBC\x88\xCE\xB8\xE1\xBF\x86\xCE\xBD\xCE\xB1\xCE\xB9",                  // Ἀθῆναι
    "\xE2\x80\x94",                                                              // em dash
    "\xE2\x80\x9C" "oracle" "\xE2\x80\x9D",                                      // “oracle”
    "\xE6\xB8\xAF\xE5\x8F\xA3",                                                  // 港口
};
// Only references that XML resolves without a DTD: predefined names plus decimal and hexadecimal
// character numbers. Paragraph indexes this table with a literal 8, its length.
const char* const kEntities[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&#233;", "&#x2014;", "&#xA0;", "&#960;"};
const char* const kInline[] = {"em", "b", "place", "term"};

void Paragraph(TextOut& out, Random& random, int articles) {
    const int words = 60 + random.Below(190);
    for (int w = 0; w < words; ++w) {
        if (w) out << (random.Below(12) == 0 ? ", " : " ");
        // Out of 40 rolls, 0 gives an entity, 1 and 2 an inline element, 3 a link, and the other
        // 36 a plain word.
        const int roll = random.Below(40);
        if (roll == 0) {
            out << kEntities[random.Below(8)];
        } else if (roll < 3) {
            const char* tag = random.Pick(kInline);
            out << "<" << tag << ">" << random.Pick(kProse) << " " << random.Pick(kProse) << "</" << tag << ">";
        } else if (roll == 3) {
            out << "<link ref=\"a";
            // articles is the index of the article being written, so a link in article 3 points to
            // a0 through a3, ids that have already appeared. The added one also keeps the bound
            // above zero in article 0.
            out.Format("%d", random.Below(articles + 1)) << "\">" << random.Pick(kProse) << "</link>";
        } else {
            out << random.Pick(kProse);
        }
    }
    out << ".";
}

std::string TextHeavyText(std::size_t targetBytes) {
    Random  random(0x54657874);
    TextOut out(targetBytes);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<codex edition=\"2\" lang=\"en-el\">\n";
    for (int article = 0; out.text.size() < targetBytes; ++article) {
        out << "\t<article id=\"a";
        // Two draws in one chain are still ordered: since C++17 the left side of << is evaluated
        // before the right.
        out.Format("%d", article) << "\" title=\"" << random.Pick(kProse) << " &amp; " << random.Pick(kProse) << "\">\n";
        out << "\t\t<heading>" << random.Pick(kProse) << " " << random.Pick(kProse) << "</heading>\n";
        for (int p = 0, n = 3 + random.Below(5); p < n; ++p) {
            out << "\t\t<para>";
            Paragraph(out, random, article);
            out << "</para>\n";
        }
        out << "\t</article>\n";
    }
    out << "</codex>\n";
    return std::move(out.text);
}

std::string FastInfoset(const RV3XMLTree& tree) {
    std::ostringstream out;
    tree.WriteFastInfoset(out);
    return out.str();
}

std::unique_ptr<RV3XMLTree> ReadText(const std::string& text) {
    auto tree = std::make_unique<RV3XMLTree>();
    tree->LoadTextFromMemory(text);
    return tree;
}

std::unique_ptr<RV3XMLTree> ReadFastInfoset(const std::string& octets) {
    std::istringstream in(octets);
    auto               tree = std::make_unique<RV3XMLTree>();
    tree->ReadFastInfoset(in);
    return tree;
}

[[noreturn]] void Abort(Kind kind, const char* what) {
    std::fprintf(stderr, "xmlbench: %s document: %s\n", KindName(kind), what);
    std::abort();
}

// The text as stored; both forms read back as the tree the text reader makes.
void PairWithTextReadTree(Document& document, Kind kind) {
    // The tree has to come first, since the Fast Infoset form is written from it and not from the
    // text.
    document.tree        = ReadText(document.text);
    document.fastInfoset = FastInfoset(*document.tree);
    if (!ReadFastInfoset(document.fastInfoset)->IsEqual(*document.tree))
        Abort(kind, "the Fast Infoset form does not read back as the text's tree");
}

// The typed tree; its compact text reads back with the same shape.
void PairWithTypedTree(Document& document, Kind kind) {
    document.text        = Compact(*document.tree);
    document.fastInfoset = FastInfoset(*document.tree);
    // Only the counts are compared here, because the text reader yields texts where this tree
    // holds typed values; the Fast Infoset form keeps the types and gets the full comparison
    // below.
    if (CountNodes(*ReadText(document.text)) != CountNodes(*document.tree))
        Abort(kind, "the compact text does not read back with the tree's nodes");
    if (!ReadFastInfoset(document.fastInfoset)->IsEqual(*document.tree))
        Abort(kind, "the Fast Infoset form does not read back as the tree");
}

}  // namespace

// These names also become part of the file names of the cold-load benchmark. A value outside the
// enumerators falls through to "?".
const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::Settings: return "settings";
        case Kind::SavedGame: return "savedgame";
        case Kind::DataHeavy: return "dataheavy";
        case Kind::TextHeavy: return "textheavy";
        case Kind::Tiny: return "tiny";
    }
    return "?";
}

// Walks the tree with its own stack, so deep nesting costs heap and not call depth. An element
// counts one, plus one per attribute, plus one per child that is not itself an element: a stock
// with a kind attribute and a single number makes three.
std::size_t CountNodes(const RV3XMLTree& root) {
    std::size_t                    count = 0;
    std::vector<const RV3XMLTree*> pending{&root};
    while (!pending.empty()) {
        const RV3XMLTree* tree = pending.back();
        pending.pop_back();
        count += 1 + tree->GetAttributes().size();
        for (const RV3XMLElement* child : tree->GetChildren()) {
            if (const RV3XMLTree* childTree = child->AsTree())
                pending.push_back(childTree);
            else
                ++count;
        }
    }
    return count;
}

const Document& GetDocument(Kind kind, std::size_t targetBytes) {
    // Inserting into a std::map leaves existing entries in place, so references handed out earlier
    // stay valid as more documents are built.
    static std::map<std::pair<Kind, std::size_t>, Document> built;
    Document& document = built[{kind, targetBytes}];
    // The lookup above inserts an empty Document for a new key; a null tree marks it as not yet
    // built.
    if (document.tree) return document;

    switch (kind) {
        case Kind::Settings:
            // The generated tree serves only to produce the text and is then dropped; the document
            // keeps the tree read back from it, which includes the whitespace nodes.
            document.text = Indented(*ScaledTyped(kind, targetBytes, Indented));
            PairWithTextReadTree(document, kind);
            break;
        case Kind::SavedGame:
            // The typed tree itself is kept and must be in place before the pairing step, which
            // writes both forms from it.
            document.tree    = ScaledTyped(kind, targetBytes, Compact);
            document.pairing = Pairing::TypedTree;
            PairWithTypedTree(document, kind);
            break;
        case Kind::DataHeavy:
            document.text = DataHeavyText(targetBytes);
            PairWithTextReadTree(document, kind);
            break;
        case Kind::TextHeavy:
            document.text = TextHeavyText(targetBytes);
            PairWithTextReadTree(document, kind);
            break;
        case Kind::Tiny:
            // Fifteen bytes and three nodes; targetBytes has no effect on the content, though it
            // is still part of the cache key.
            document.text = "<a><b/><c/></a>";
            PairWithTextReadTree(document, kind);
            break;
    }
    document.nodes = CountNodes(*document.tree);
    return document;
}

}  // namespace xmlbench
