// XML readers and writers on the generated documents of XMLBenchDocuments.h:
// our text reader against pugixml, tinyxml2 and libxml2 (DOM, whitespace kept
// as our reader keeps it) and expat (SAX, the streaming upper bound) on the
// same bytes; our writers against the peers' savers; Fast Infoset encode and
// decode of the tree the text readers make (or, for the typed saved game, of
// the typed tree whose compact text the text readers read).
//
// The tree made again out of the decoded one and deleted is timed next to the
// readers for reference: the allocations and frees a reader makes.
//
// Counters: bytes/s is the benchmark's own input or output; nodes/s counts
// the tree's elements, attributes and data nodes, so text and Fast Infoset
// rates compare per tree; dom_MB is the heap the parsed document holds;
// fi_ratio is the Fast Infoset size over the text size.

#include <benchmark/benchmark.h>
#include <expat.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <malloc.h>
#include <tinyxml2.h>

#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <pugixml.hpp>
#include <streambuf>
#include <string>
#include <vector>

#include "XMLBenchDocuments.h"
#include "rv3/xml/RV3XMLAttributeAppender.h"
#include "rv3/xml/RV3XMLDataAny.h"
#include "rv3/xml/RV3XMLNodePool.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using xmlbench::Document;
using xmlbench::Kind;

// Reads bytes in place, as a file's stream would hand them over (it can
// also seek, as a file's can), without copying the document into a string
// stream first.
class MemoryBuffer : public std::streambuf {
public:
    explicit MemoryBuffer(const std::string& bytes) {
        char* begin = const_cast<char*>(bytes.data());
        setg(begin, begin, begin + bytes.size());
    }

protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir way, std::ios_base::openmode which) override {
        const off_type base = way == std::ios_base::beg ? 0 : way == std::ios_base::cur ? gptr() - eback() : egptr() - eback();
        return seekpos(pos_type(base + offset), which);
    }
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override {
        const off_type at = off_type(position);
        if (!(which & std::ios_base::in) || at < 0 || at > egptr() - eback()) return pos_type(off_type(-1));
        setg(eback(), eback() + at, egptr());
        return position;
    }
};

// Collects written octets in one reserved string.
// Keeps its room from one write to the next, as a file's buffer does: a
// fresh buffer of megabytes per write is a fresh mapping whose page faults
// depend on what the heap did before, not on the writer.
class StringSink : public std::streambuf {
public:
    explicit StringSink(std::size_t reserve) { bytes.reserve(reserve); }
    std::string bytes;

protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) bytes.push_back(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        bytes.append(s, static_cast<std::size_t>(n));
        return n;
    }
};

// Heap in use, less the blocks our node pool keeps for the next document:
// a document read into kept blocks takes them out of that reserve.
std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd - RV3XMLNodePool::KeptBytes();
}

// Heap held while the value parse returns is alive, in MB.
template <class Parse>
double HeldMB(Parse&& parse) {
    const std::size_t before = HeapInUse();
    auto              held   = parse();
    const std::size_t after  = HeapInUse();
    benchmark::DoNotOptimize(held);
    return after > before ? static_cast<double>(after - before) / (1024.0 * 1024.0) : 0.0;
}

void SetRates(benchmark::State& state, const Document& document, std::size_t bytes, double domMB = -1) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["nodes/s"] =
        benchmark::Counter(static_cast<double>(document.nodes), benchmark::Counter::kIsIterationInvariantRate);
    if (domMB >= 0) state.counters["dom_MB"] = domMB;
}

void ReadOursMemory(benchmark::State& state, const Document& d) {
    const double held = HeldMB([&] {
        auto tree = std::make_unique<RV3XMLTree>();
        tree->LoadTextFromMemory(d.text);
        return tree;
    });
    for (auto _ : state) {
        RV3XMLTree tree;
        tree.LoadTextFromMemory(d.text);
        benchmark::DoNotOptimize(tree);
    }
    SetRates(state, d, d.text.size(), held);
}

void ReadOursLoad(benchmark::State& state, const Document& d) {
    for (auto _ : state) {
        MemoryBuffer buffer(d.text);
        std::istream in(&buffer);
        RV3XMLTree   tree;
        tree.Load(in);
        benchmark::DoNotOptimize(tree);
    }
    SetRates(state, d, d.text.size());
}

void ReadFastInfoset(benchmark::State& state, const Document& d) {
    const double held = HeldMB([&] {
        MemoryBuffer buffer(d.fastInfoset);
        std::istream in(&buffer);
        auto         tree = std::make_unique<RV3XMLTree>();
        tree->Load(in);
        return tree;
    });
    for (auto _ : state) {
        MemoryBuffer buffer(d.fastInfoset);
        std::istream in(&buffer);
        RV3XMLTree   tree;
        tree.Load(in);
        benchmark::DoNotOptimize(tree);
    }
    SetRates(state, d, d.fastInfoset.size(), held);
}

void ReadPugixml(benchmark::State& state, const Document& d) {
    const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata;
    const double   held    = HeldMB([&] {
        auto doc = std::make_unique<pugi::xml_document>();
        doc->load_buffer(d.text.data(), d.text.size(), options, pugi::encoding_utf8);
        return doc;
    });
    for (auto _ : state) {
        pugi::xml_document doc;
        if (!doc.load_buffer(d.text.data(), d.text.size(), options, pugi::encoding_utf8)) state.SkipWithError("parse");
        benchmark::DoNotOptimize(doc);
    }
    SetRates(state, d, d.text.size(), held);
}

void ReadTinyxml2(benchmark::State& state, const Document& d) {
    const double held = HeldMB([&] {
        auto doc = std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
        doc->Parse(d.text.data(), d.text.size());
        return doc;
    });
    for (auto _ : state) {
        tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
        if (doc.Parse(d.text.data(), d.text.size()) != tinyxml2::XML_SUCCESS) state.SkipWithError("parse");
        benchmark::DoNotOptimize(doc);
    }
    SetRates(state, d, d.text.size(), held);
}

struct XmlDocDeleter {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDocDeleter>;

XmlDocPtr ParseLibxml2(const std::string& text) {
    return XmlDocPtr(xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8", XML_PARSE_HUGE));
}

void ReadLibxml2(benchmark::State& state, const Document& d) {
    const double held = HeldMB([&] { return ParseLibxml2(d.text); });
    for (auto _ : state) {
        XmlDocPtr doc = ParseLibxml2(d.text);
        if (!doc) state.SkipWithError("parse");
        benchmark::DoNotOptimize(doc);
    }
    SetRates(state, d, d.text.size(), held);
}

void ReadExpat(benchmark::State& state, const Document& d) {
    struct Counts {
        std::size_t elements = 0;
        std::size_t text     = 0;
    };
    for (auto _ : state) {
        Counts     counts;
        XML_Parser parser = XML_ParserCreate("UTF-8");
        XML_SetUserData(parser, &counts);
        XML_SetElementHandler(
            parser, [](void* data, const XML_Char*, const XML_Char**) { ++static_cast<Counts*>(data)->elements; },
            [](void*, const XML_Char*) {});
        XML_SetCharacterDataHandler(parser,
                                    [](void* data, const XML_Char*, int length) {
                                        static_cast<Counts*>(data)->text += static_cast<std::size_t>(length);
                                    });
        if (XML_Parse(parser, d.text.data(), static_cast<int>(d.text.size()), XML_TRUE) != XML_STATUS_OK)
            state.SkipWithError("parse");
        XML_ParserFree(parser);
        benchmark::DoNotOptimize(counts);
    }
    SetRates(state, d, d.text.size());
}

// The tree of a document as the steps a reader takes to make it: an element
// starts (with its name, shared as readers share it), a data node, an
// element ends.
struct TreeStep {
    const RV3XMLTree*    enter;  // an element starts; null for a data node or an element's end
    const RV3XMLElement* data;
    RV3XMLName           name;
};

std::vector<TreeStep> StepsOf(const RV3XMLTree& root) {
    std::map<const std::wstring*, RV3XMLName> names;
    auto name = [&](const RV3XMLTree& tree) {
        auto found = names.find(&tree.GetName());
        if (found == names.end()) found = names.emplace(&tree.GetName(), RV3XMLName::Lasting(tree.GetName())).first;
        return found->second;
    };
    std::vector<TreeStep> steps{{&root, nullptr, name(root)}};
    std::vector<std::pair<const RV3XMLTree*, RV3XMLTree::ChildList::const_iterator>> stack{
        {&root, root.GetChildren().begin()}};
    while (!stack.empty()) {
        auto& [tree, next] = stack.back();
        if (next == tree->GetChildren().end()) {
            steps.push_back({nullptr, nullptr, {}});
            stack.pop_back();
            continue;
        }
        const RV3XMLElement* child = *next++;
        if (const RV3XMLTree* childTree = child->AsTree()) {
            steps.push_back({childTree, nullptr, name(*childTree)});
            stack.emplace_back(childTree, childTree->GetChildren().begin());
        } else {
            steps.push_back({nullptr, child, {}});
        }
    }
    return steps;
}

// Makes the tree again into root, values copied from the decoded ones.
void Rebuild(RV3XMLTree& root, const std::vector<TreeStep>& steps) {
    RV3XMLNodePool::Scope    pool;
    std::vector<RV3XMLTree*> open;
    for (const TreeStep& step : steps) {
        if (step.data) {
            open.back()->AddChild(step.data->Clone());
        } else if (!step.enter) {
            open.pop_back();
        } else {
            RV3XMLTree* tree = open.empty() ? &root : new RV3XMLTree();
            if (!open.empty()) open.back()->AddChild(tree);
            tree->SetName(step.name);
            RV3XMLAttributeAppender attributes(*tree);
            for (const auto& [name, value] : step.enter->GetAttributes())
                attributes.Append(name, static_cast<RV3XMLDataAny*>(value->Clone()));
            attributes.Finish();
            open.push_back(tree);
        }
    }
}

// For reference: the document's tree made again out of the decoded one and
// deleted, the allocations and frees a reader makes (reading a tree as large
// as it makes, so no lower bound).
void BuildTree(benchmark::State& state, const Document& d) {
    const std::vector<TreeStep> steps = StepsOf(*d.tree);
    for (auto _ : state) {
        RV3XMLTree root;
        Rebuild(root, steps);
        benchmark::DoNotOptimize(root);
    }
    SetRates(state, d, d.text.size());
}

void WriteOursIndented(benchmark::State& state, const Document& d) {
    StringSink sink(d.text.size());
    for (auto _ : state) {
        sink.bytes.clear();
        std::ostream out(&sink);
        d.tree->WriteIndented(out, "", true);
        benchmark::DoNotOptimize(sink.bytes);
    }
    SetRates(state, d, d.text.size());
}

void WriteOursCompact(benchmark::State& state, const Document& d) {
    StringSink sink(d.text.size());
    for (auto _ : state) {
        sink.bytes.clear();
        d.tree->WriteText(sink);
        benchmark::DoNotOptimize(sink.bytes);
    }
    SetRates(state, d, d.text.size());
}

void WriteFastInfoset(benchmark::State& state, const Document& d) {
    StringSink sink(d.fastInfoset.size());
    for (auto _ : state) {
        sink.bytes.clear();
        std::ostream out(&sink);
        d.tree->WriteFastInfoset(out);
        benchmark::DoNotOptimize(sink.bytes);
    }
    SetRates(state, d, d.fastInfoset.size());
    state.counters["text_MB"]  = static_cast<double>(d.text.size()) / (1024.0 * 1024.0);
    state.counters["fi_MB"]    = static_cast<double>(d.fastInfoset.size()) / (1024.0 * 1024.0);
    state.counters["fi_ratio"] = static_cast<double>(d.fastInfoset.size()) / static_cast<double>(d.text.size());
}

void WritePugixml(benchmark::State& state, const Document& d) {
    pugi::xml_document doc;
    doc.load_buffer(d.text.data(), d.text.size(), pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_utf8);
    struct Writer : pugi::xml_writer {
        std::string bytes;
        void        write(const void* data, size_t size) override { bytes.append(static_cast<const char*>(data), size); }
    };
    Writer writer;
    writer.bytes.reserve(d.text.size());
    for (auto _ : state) {
        writer.bytes.clear();
        doc.save(writer, "\t", pugi::format_raw | pugi::format_no_declaration);
        benchmark::DoNotOptimize(writer.bytes);
    }
    SetRates(state, d, d.text.size());
}

void WriteTinyxml2(benchmark::State& state, const Document& d) {
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    doc.Parse(d.text.data(), d.text.size());
    for (auto _ : state) {
        tinyxml2::XMLPrinter printer(nullptr, true);
        doc.Print(&printer);
        benchmark::DoNotOptimize(printer.CStr());
    }
    SetRates(state, d, d.text.size());
}

void WriteLibxml2(benchmark::State& state, const Document& d) {
    XmlDocPtr doc = ParseLibxml2(d.text);
    for (auto _ : state) {
        xmlChar* bytes  = nullptr;
        int      length = 0;
        xmlDocDumpMemory(doc.get(), &bytes, &length);
        benchmark::DoNotOptimize(bytes);
        xmlFree(bytes);
    }
    SetRates(state, d, d.text.size());
}

struct Case {
    const char* name;
    void (*run)(benchmark::State&, const Document&);
};

const Case kCases[] = {
    {"read/text/ours", ReadOursMemory},
    {"read/text/ours-Load", ReadOursLoad},
    {"read/text/pugixml", ReadPugixml},
    {"read/text/tinyxml2", ReadTinyxml2},
    {"read/text/libxml2", ReadLibxml2},
    {"read/text/expat-sax", ReadExpat},
    {"read/fi/ours", ReadFastInfoset},
    {"build/tree/ours", BuildTree},
    {"write/text-indented/ours", WriteOursIndented},
    {"write/text-compact/ours", WriteOursCompact},
    {"write/text/pugixml", WritePugixml},
    {"write/text/tinyxml2", WriteTinyxml2},
    {"write/text/libxml2", WriteLibxml2},
    {"write/fi/ours", WriteFastInfoset},
};

const struct {
    Kind        kind;
    const char* size;
    std::size_t bytes;
} kDocuments[] = {
    {Kind::Settings, "1MB", 1u << 20},  {Kind::Settings, "20MB", 20u << 20}, {Kind::SavedGame, "1MB", 1u << 20},
    {Kind::SavedGame, "20MB", 20u << 20}, {Kind::DataHeavy, "5MB", 5u << 20},  {Kind::TextHeavy, "5MB", 5u << 20},
    {Kind::Tiny, "15B", 0},
};

}  // namespace

int main(int argc, char** argv) {
    LIBXML_TEST_VERSION
    for (const auto& document : kDocuments) {
        for (const Case& c : kCases) {
            const std::string name = std::string(c.name) + "/" + xmlbench::KindName(document.kind) + "/" + document.size;
            benchmark::RegisterBenchmark(name.c_str(), [c, document](benchmark::State& state) {
                c.run(state, xmlbench::GetDocument(document.kind, document.bytes));
            })->Unit(document.kind == Kind::Tiny ? benchmark::kMicrosecond : benchmark::kMillisecond)->UseRealTime();
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    xmlCleanupParser();
    return 0;
}
