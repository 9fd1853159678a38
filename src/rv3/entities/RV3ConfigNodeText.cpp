// The text side of RV3ConfigNode: reading markup and legacy files into a
// tree, includes and requirements, and writing a tree back as markup.

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "rv3/entities/RV3EntityHost.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigBinary.h"
#include "rv3/entities/RV3ConfigFileChain.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3ConfigScanner.h"
#include "rv3/entities/RV3ConfigString.h"
#include "rv3/entities/RV3ConfigText.h"
#include "rv3/entities/RV3EntityFiles.h"
#include "rv3/entities/RV3EntityManagerServices.h"
#include "rv3/entities/RV3XMLTag.h"
#include "rv3/files/RV3File.h"
#include "rv3/types/RV3ValueKind.h"

namespace {

// Files shorter than this are not configuration files.
constexpr int kMinimumFileSize = 32;
// How many bytes of a legacy block decide whether it holds text or numbers.
constexpr int32_t kBlockSniffLength = 52;
constexpr int32_t kMaxBlockNumbers = 50000;

bool StartsWith(const char* text, std::size_t length, std::size_t at, const char* prefix) {
    const std::size_t n = std::strlen(prefix);
    return at + n <= length && std::memcmp(text + at, prefix, n) == 0;
}

// The offset of needle at or after from, or length when it is not there.
std::size_t FindFrom(const char* text, std::size_t length, std::size_t from, const char* needle) {
    const std::size_t n = std::strlen(needle);
    for (std::size_t at = from; at + n <= length; ++at)
        if (std::memcmp(text + at, needle, n) == 0) return at;
    return length;
}

void Put(RV3File& stream, const std::string& text) {
    stream.WriteRaw(static_cast<uint32_t>(text.size()), text.data());
}

// Whether the generated attribute text already declares the attribute.
bool Declares(const std::string& generated, const std::string& name) {
    std::size_t at = 0;
    while ((at = generated.find('=', at)) != std::string::npos) {
        std::size_t start = at;
        while (start > 0 && generated[start - 1] != ' ') --start;
        if (rv3cfg::EqualsNoCase(std::string_view(generated).substr(start, at - start), name)) return true;
        ++at;
    }
    return false;
}

bool IsDefinitionName(const std::string& name) { return name == "entity" || name == "legacy"; }

// What a legacy block that holds no key lines contains, by its first bytes.
enum class BlockContent { kText, kFloats, kShorts };

BlockContent ClassifyBlock(const char* text, int32_t length) {
    for (int32_t at = 0; at < length && at < kBlockSniffLength; ++at) {
        if (rv3cfg::IsAsciiLetter(text[at])) return BlockContent::kText;
        if (text[at] == '.') return BlockContent::kFloats;
    }
    return BlockContent::kShorts;
}

[[noreturn]] void ThrowNestedTooDeep(const std::string& fileName) {
    const std::string what = fileName.empty() ? std::string("Configuration text") : "Configuration file " + fileName;
    RV3_THROW(RV3Exception,
              FormatString("%s nests more than %d levels deep.", what.c_str(), static_cast<int>(RV3ConfigNode::kMaxDepth)),
              "Entities\\RV3ConfigNode");
}

// How many levels the node's subtree spans, the node itself counted.
int32_t SubtreeHeight(const RV3ConfigNode& top) {
    int32_t height = 0;
    std::vector<std::pair<const RV3ConfigNode*, int32_t>> pending{{&top, 1}};
    while (!pending.empty()) {
        const auto [node, level] = pending.back();
        pending.pop_back();
        height = std::max(height, level);
        for (const auto& child : node->Children()) pending.emplace_back(child.get(), level + 1);
    }
    return height;
}

// A legacy block without key lines: its text as one string, or its numbers
// (floats when a "." comes before any letter, else shorts) read from the
// value as the reader sees it.
void AddBlockValue(RV3ConfigNode& node, RV3ConfigScanner& reader, const RV3ConfigScanner& block, std::string name) {
    RV3EntityHost* app = node.GetApp();
    const BlockContent content = ClassifyBlock(block.Text(), block.Length());
    if (content == BlockContent::kText) {
        node.AddChild(std::make_unique<RV3ConfigString>(app, std::move(name), 0, std::string(block.Text(), block.Length())));
        return;
    }
    const bool floats = content == BlockContent::kFloats;
    const int32_t elementSize = floats ? 4 : 2;
    // Every number takes a byte of the value at least, so a short block sets little aside.
    const int32_t capacity = std::min(kMaxBlockNumbers, reader.ValueLength() + 1);
    std::vector<uint8_t> numbers(static_cast<std::size_t>(capacity) * elementSize);
    const int32_t count = floats ? reader.ReadFloats(reinterpret_cast<float*>(numbers.data()), capacity)
                                 : reader.ReadShorts(reinterpret_cast<int16_t*>(numbers.data()), capacity);
    if (count < 1) return;
    const int32_t byteSize = count * elementSize;
    std::unique_ptr<uint8_t[]> data(new uint8_t[static_cast<std::size_t>(byteSize)]);
    std::memcpy(data.get(), numbers.data(), static_cast<std::size_t>(byteSize));
    auto binary = std::make_unique<RV3ConfigBinary>(app, std::move(name), 0, count, std::move(data), byteSize,
                                                    floats ? RV3ValueFloat : RV3ValueShort);
    binary->SetEncoding(RV3ConfigBinary::kEncodingBase64);
    node.AddChild(std::move(binary));
}

// A legacy value that is no block: one string, or a string list when it has
// further items.
void AddListValue(RV3ConfigNode& node, RV3ConfigScanner& reader, std::string name) {
    std::string item;
    reader.ReadString(item);
    auto strings = std::make_unique<RV3ConfigString>(node.GetApp(), std::move(name), 0, std::move(item));
    if (reader.NextListItem()) {
        do {
            reader.ReadString(item);
            strings->AddValue(item);
        } while (reader.NextListItem());
        strings->SetStringList(true);
        strings->AddAttribute({kRV3KeyType, "type", "stringlist"});
    }
    node.AddChild(std::move(strings));
}

}  // namespace

int RV3ConfigNode::ParseStream(RV3File* file, const std::string& rootName, int flags, const std::string& fileName) {
    if (!file || file->GetSize() < kMinimumFileSize) return 0;
    file->Seek(0, 0);
    char head[kMinimumFileSize] = {};
    file->ReadRaw(kMinimumFileSize, head);
    char first = 0;
    for (char c : head)
        if (!rv3cfg::IsMarkupBlank(c)) {
            first = c;
            break;
        }
    file->Seek(0, 0);

    int result = 1;
    if (first == '<') {
        const std::string text = ReadWholeFile(*file);
        ParseMarkup(text.c_str(), text.size(), fileName);
    } else {
        result = ReadLegacy(*file, flags, fileName);
    }
    if (result != 1) return result;

    if (!rootName.empty()) {
        Rewind();
        if (!FindChild(rootName)) {
            if (!(flags & kAcceptLegacyRoot)) return 0;
            Rewind();
            if (!FindChild("legacy")) return 0;
        }
        return AdoptCurrentChild();
    }
    return 1;
}

int RV3ConfigNode::ParseText(const char* text, std::size_t length) {
    ParseMarkup(text, length, std::string());
    return 1;
}

void RV3ConfigNode::ParseMarkup(const char* text, std::size_t length, const std::string& fileName) {
    RV3XMLBlockQueue queue;
    Tokenize(text, length, queue);
    BuildTree(queue, fileName);
}

int RV3ConfigNode::Tokenize(const char* text, std::size_t length, RV3XMLBlockQueue& queue) {
    std::string run;
    std::size_t at = 0;
    while (at < length) {
        const char c = text[at];
        if (c != '<') {
            if (!run.empty() || !rv3cfg::IsMarkupBlank(c)) run += c;
            ++at;
            continue;
        }
        if (!run.empty()) {
            queue.push_back(std::make_unique<RV3XMLData>(std::move(run)));
            run.clear();
        }
        if (length - at - 1 >= 9 && StartsWith(text, length, at + 1, "![CDATA[")) {
            const std::size_t start = at + 9;
            const std::size_t end = FindFrom(text, length, start, "]]>");
            queue.push_back(std::make_unique<RV3XMLDataUnparsed>(std::string(text + start, end - start)));
            at = end == length ? length : end + 3;
            continue;
        }
        if (StartsWith(text, length, at + 1, "!--")) {
            const std::size_t end = FindFrom(text, length, at + 4, "-->");
            if (end == length) return 0;
            at = end + 3;
            continue;
        }
        const void* close = std::memchr(text + at, '>', length - at);
        if (!close) return 0;
        const std::size_t tagEnd = static_cast<std::size_t>(static_cast<const char*>(close) - text);
        auto tag = std::make_unique<RV3XMLTag>();
        tag->Parse(std::string_view(text + at, tagEnd - at + 1));
        at = tagEnd + 1;
        if (tag->name == "_include" && rv3cfg::EqualsNoCase(tag->GetAttributeText("dontcache"), "true"))
            IncludeInline(*tag, queue);
        else
            queue.push_back(std::move(tag));
    }
    return 1;
}

void RV3ConfigNode::IncludeInline(const RV3XMLTag& tag, RV3XMLBlockQueue& queue) {
    const std::string fileName = tag.GetAttributeText("file");
    RV3EntityFilePtr file = OpenEntityFile(m_app, fileName);
    if (!file) return;
    RV3ConfigFileChain chain(fileName);
    const std::string text = ReadWholeFile(*file);
    file.reset();
    Tokenize(text.c_str(), text.size(), queue);
}

RV3ConfigNode* RV3ConfigNode::BuildFromBlocks(RV3XMLBlockQueue& queue) { return BuildTree(queue, std::string()); }

RV3ConfigNode* RV3ConfigNode::BuildTree(RV3XMLBlockQueue& queue, const std::string& fileName) {
    // The element whose content comes next, and its level; an end tag climbs
    // back to the parent, so nesting costs no stack.
    RV3ConfigNode* open = this;
    int32_t level = Level();
    while (!queue.empty()) {
        std::unique_ptr<RV3XMLBlock> block = std::move(queue.front());
        queue.pop_front();
        switch (block->kind) {
            case RV3XMLBlock::kData: open->SetText(static_cast<RV3XMLData&>(*block).text); break;
            case RV3XMLBlock::kUnparsed: open->AddText(static_cast<RV3XMLDataUnparsed&>(*block).text); break;
            case RV3XMLBlock::kTag: {
                const RV3XMLTag& tag = static_cast<const RV3XMLTag&>(*block);
                if (tag.isEndTag && !tag.isEmptyElement) {
                    if (!rv3cfg::EqualsNoCase(tag.name, open->m_name))
                        RV3_THROW(RV3Exception,
                                  FormatString("Error Parsing XML. End tag (%s) does not match start tag (%s).",
                                               tag.name.c_str(), open->m_name.c_str()),
                                  "Entities\\RV3ConfigNode");
                    if (open == this) return this;
                    open = open->m_parent;
                    --level;
                    break;
                }
                if (tag.isEmptyElement && tag.name == "_include") {
                    open->IncludeCached(tag, fileName);
                    break;
                }
                if (level + 1 > kMaxDepth) ThrowNestedTooDeep(fileName);
                if (tag.isEmptyElement) {
                    open->AddChild(std::make_unique<RV3ConfigNode>(m_app, tag));
                    break;
                }
                const std::string type = tag.GetAttributeTextById(kRV3KeyType);
                std::unique_ptr<RV3ConfigNode> child;
                const bool text = type.empty() || rv3cfg::EqualsNoCase(type, "string") ||
                                  rv3cfg::EqualsNoCase(type, "stringlist");
                if (text)
                    child = std::make_unique<RV3ConfigString>(m_app, tag);
                else
                    child = std::make_unique<RV3ConfigBinary>(m_app, tag);
                RV3ConfigNode* added = child.get();
                open->AddChild(std::move(child));
                open = added;
                ++level;
                break;
            }
        }
    }
    return nullptr;
}

int32_t RV3ConfigNode::Level() const {
    int32_t level = 0;
    for (const RV3ConfigNode* node = m_parent; node; node = node->m_parent) ++level;
    return level;
}

void RV3ConfigNode::IncludeCached(const RV3XMLTag& tag, const std::string& includerName) {
    const std::string fileName = rv3cfg::Lowered(tag.GetAttributeText("file"));
    RV3EntityManagerServices* entities = m_app ? m_app->GetEntityManager() : nullptr;
    RV3ConfigNode* cached = entities ? entities->FindInclude(fileName) : nullptr;
    // Without an entity manager there is no cache: the file is parsed for this include alone.
    std::unique_ptr<RV3ConfigNode> uncached;
    if (!cached) {
        RV3EntityFilePtr file = OpenEntityFile(m_app, fileName);
        if (!file)
            RV3_THROW(RV3Exception, FormatString("Entity include file not found: %s.", fileName.c_str()),
                      "Entities\\RV3ConfigNode");
        auto tree = std::make_unique<RV3ConfigNode>(m_app, std::string(), 0);
        int parsed = 0;
        {
            RV3ConfigFileChain chain(fileName);
            parsed = tree->ParseStream(file.get(), "", kAcceptLegacyRoot, fileName);
        }
        file.reset();
        if (parsed != 1) return;
        cached = tree.get();
        if (entities)
            entities->StoreInclude(fileName, std::move(tree));
        else
            uncached = std::move(tree);
    }
    // The cached tree's root stays behind: its elements take its place one level below this node.
    if (Level() + SubtreeHeight(*cached) - 1 > kMaxDepth) ThrowNestedTooDeep(includerName);
    for (const auto& element : cached->m_children) AddChild(element->Clone());
}

int RV3ConfigNode::ParseLegacy(RV3File& file, int flags) { return ReadLegacy(file, flags, std::string()); }

int RV3ConfigNode::ReadLegacy(RV3File& file, int flags, const std::string& fileName) {
    RV3ConfigScanner reader(m_app, 0);
    if (!reader.LoadFromFile(file)) return 0;
    // Blocks nest no deeper than their braces: a text whose braces nest too
    // deep is refused before any block of it is read.
    if (reader.BraceDepth() > kMaxDepth) ThrowNestedTooDeep(fileName);
    if (flags & kRequireClassOrType) {
        if (!reader.FindKey("")) return 0;
        const std::string first = reader.GetKey();
        if (!rv3cfg::EqualsNoCase(first, "class") && !rv3cfg::EqualsNoCase(first, "type")) return 0;
    }
    reader.Rewind();
    auto legacy = std::make_unique<RV3ConfigNode>(m_app, "legacy", 0);
    RV3ConfigNode* added = legacy.get();
    AddChild(std::move(legacy));
    added->BuildLegacy(reader, fileName);
    return 1;
}

void RV3ConfigNode::ParseLegacyEntries(RV3ConfigScanner& reader) { BuildLegacy(reader, std::string()); }

void RV3ConfigNode::BuildLegacy(RV3ConfigScanner& reader, const std::string& fileName) {
    // The blocks being read, innermost last, each with the node its entries go to.
    struct OpenBlock {
        RV3ConfigNode*                    node;
        RV3ConfigScanner*                 reader;
        std::unique_ptr<RV3ConfigScanner> owned;  // null for the reader handed in
    };
    std::vector<OpenBlock> open;
    open.push_back({this, &reader, nullptr});
    const int32_t level = Level();
    while (!open.empty()) {
        RV3ConfigNode& node = *open.back().node;
        RV3ConfigScanner& scanner = *open.back().reader;
        if (!scanner.FindKey("")) {
            open.pop_back();
            continue;
        }
        if (level + static_cast<int32_t>(open.size()) > kMaxDepth) ThrowNestedTooDeep(fileName);
        std::string name = rv3cfg::Lowered(scanner.GetKey());
        if (!scanner.IsBlock()) {
            AddListValue(node, scanner, std::move(name));
            continue;
        }
        std::unique_ptr<RV3ConfigScanner> block = scanner.ExtractBlock();
        if (!block) continue;
        if (!block->FindKey("")) {
            AddBlockValue(node, scanner, *block, std::move(name));
            continue;
        }
        block->Rewind();
        auto child = std::make_unique<RV3ConfigNode>(m_app, std::move(name), 0);
        RV3ConfigNode* added = child.get();
        node.AddChild(std::move(child));
        RV3ConfigScanner* inner = block.get();
        open.push_back({added, inner, std::move(block)});
    }
}

int RV3ConfigNode::ProcessRequires() {
    RV3EntityManagerServices* entities = m_app ? m_app->GetEntityManager() : nullptr;
    if (!entities || !m_app->GetFileManager()) return 0;
    Rewind();
    while (FindChild("_requires")) {
        std::string className;
        std::string typeName;
        std::string fileName;
        if (Scan("%s %s %s", &className, &typeName, &fileName) != 1) continue;
        if (entities->FindType(className, typeName, kRV3UnknownKindTag)) continue;
        try {
            RV3ConfigFileChain chain(fileName);
            LoadRequiredFile(fileName);
        } catch (const std::exception& error) {
            RV3_THROW(RV3Exception,
                      "Error caught while parsing required file named '" + fileName + "':\n\n" + error.what(),
                      "Entities\\RV3ConfigNode");
        }
        if (!entities->FindType(className, typeName, kRV3UnknownKindTag))
            RV3_THROW(RV3Exception,
                      FormatString("Required entity (%s - %s) was not found in given file (%s).", className.c_str(),
                                   typeName.c_str(), fileName.c_str()),
                      "Entities\\RV3ConfigNode");
    }
    return 1;
}

void RV3ConfigNode::LoadRequiredFile(const std::string& fileName) {
    RV3EntityFilePtr file = OpenEntityFile(m_app, fileName);
    if (!file) RV3_THROW(RV3Exception, "Unable to open required file '" + fileName + "'.\n", "Entities\\RV3ConfigNode");
    RV3ConfigNode definitions(m_app, "entity", 0);
    definitions.ParseStream(file.get(), "", kRequireClassOrType, fileName);
    file.reset();
    RV3EntityManagerServices* entities = m_app->GetEntityManager();
    for (const auto& child : definitions.m_children) {
        if (!IsDefinitionName(child->m_name)) continue;
        child->ProcessRequires();
        entities->LoadEntityType(child.get(), false);
    }
}

void RV3ConfigNode::Write(RV3File& stream, const std::string& indent) const {
    const void* raw = nullptr;
    const bool hasContent = GetRawValues(raw) != 0 || !m_children.empty();
    const std::string name = m_name.empty() ? "unknown" : m_name;
    const std::string generated = AttributeText();
    const std::string attributes = generated + OwnAttributeText(generated);
    if (!hasContent) {
        Put(stream, indent + "<" + name + " " + attributes + "/>\n");
        return;
    }
    Put(stream, indent + "<" + name + " " + attributes + ">");
    WriteValueText(stream);
    if (!m_children.empty()) {
        Put(stream, "\n");
        for (const auto& child : m_children) child->Write(stream, indent + "\t");
        Put(stream, indent);
    }
    Put(stream, "</" + name + ">\n");
}

std::string RV3ConfigNode::OwnAttributeText(const std::string& generated) const {
    // The node's own attributes are written too (after those that declare
    // the values), or a file written back would lose them.
    std::string text;
    for (const RV3ConfigAttribute& attribute : m_attributes) {
        if (Declares(generated, attribute.name)) continue;
        const char quote = attribute.value.find('"') == std::string::npos ? '"' : '\'';
        if (!generated.empty() || !text.empty()) text += ' ';
        text += attribute.name + "=" + quote + attribute.value + quote;
    }
    return text;
}

void RV3ConfigNode::WriteValueText(RV3File& /*stream*/) const {}

std::string RV3ConfigNode::AttributeText() const { return std::string(); }
