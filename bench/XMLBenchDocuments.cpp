#include "XMLBenchDocuments.h"

#include <cstdint>
#include <map>
#include <sstream>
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
    uint32_t Next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33);
    }
    int32_t Below(int32_t bound) { return static_cast<int32_t>(Next() % static_cast<uint32_t>(bound)); }
    float   Unit() { return static_cast<float>(Next() % 100000) / 100000.0f; }

private:
    uint64_t state = 0x4B657374;
};

const wchar_t* const kWords[] = {L"Sparta", L"Athens", L"Corinth", L"Thebes", L"Argos", L"Megara", L"Delphi", L"Olympia"};
const wchar_t* const kBuildings[] = {L"farm", L"mine", L"fort", L"villa", L"shrine", L"outpost", L"turret"};
const wchar_t* const kGoods[] = {L"wood", L"stone", L"food", L"bronze", L"wine"};
const wchar_t* const kModes[] = {L"Idle", L"March", L"Attack", L"Hold", L"Retreat"};

std::wstring Word(Random& random) { return kWords[random.Below(8)]; }

RV3XMLTree* Element(const wchar_t* name, RV3XMLElement* value) { return new RV3XMLTree(name, value); }

RV3XMLTree* SettingsSection(Random& random, int index) {
    auto* section = new RV3XMLTree(L"Section");
    section->SetAttribute(L"name", new RV3XMLCData(L"Section" + std::to_wstring(index)));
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
    unit->AddChild(Element(L"health", new RV3XMLFloat(random.Unit() * 100.0f)));
    unit->AddChild(Element(L"experience", new RV3XMLInt(random.Below(10000))));
    unit->AddChild(Element(L"mode", new RV3XMLCData(kModes[random.Below(5)])));
    unit->AddChild(Element(L"alive", new RV3XMLBool(true)));
    return unit;
}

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

std::unique_ptr<RV3XMLTree> Build(Kind kind, int units) {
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

std::string FastInfoset(const RV3XMLTree& tree) {
    std::ostringstream out;
    tree.WriteFastInfoset(out);
    return out.str();
}

}  // namespace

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
    static std::map<std::pair<Kind, std::size_t>, Document> built;
    Document& document = built[{kind, targetBytes}];
    if (document.tree) return document;

    // Scale a small sample up to the size asked for.
    const int         sampleUnits = 64;
    const std::size_t sampleBytes = Indented(*Build(kind, sampleUnits)).size();
    const int         units       = static_cast<int>(targetBytes * sampleUnits / sampleBytes) + 1;
    document.tree                 = Build(kind, units);
    document.text                 = Indented(*document.tree);
    document.fastInfoset          = FastInfoset(*document.tree);
    document.nodes                = CountNodes(*document.tree);
    return document;
}

}  // namespace xmlbench
