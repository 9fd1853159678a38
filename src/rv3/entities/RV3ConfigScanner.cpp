#include "rv3/entities/RV3ConfigScanner.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <utility>
#include <vector>

#include "rv3/entities/RV3EntityHost.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigFileChain.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3ConfigText.h"
#include "rv3/entities/RV3EntityFiles.h"
#include "rv3/entities/RV3EntityManagerServices.h"
#include "rv3/files/RV3File.h"
#include "rv3/types/ParseTypedXMLValue.h"

namespace {

constexpr int32_t kMaxIncludeDepth = 10;
constexpr int64_t kMaxIncludedBytes = int64_t{16} << 20;
constexpr std::size_t kMaxKeyLength = 254;
constexpr std::size_t kMaxNumberLength = 99;

bool IsLineEnd(char c) { return c == '\n' || c == '\r' || c == '\0'; }
bool IsSpaceOrTab(char c) { return c == ' ' || c == '\t'; }
bool IsKeyByte(char c) { return rv3cfg::IsAsciiLetter(c) || rv3cfg::IsAsciiDigit(c) || c == '_'; }
bool IsNumberByte(char c) { return rv3cfg::IsAsciiDigit(c) || c == '-' || c == '.'; }

// atoi: an optional sign and decimal digits, the rest ignored; out-of-range
// values are held at the 32-bit limits.
int32_t LeadingDecimal(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;
    int64_t value = 0;
    const auto result = std::from_chars(first, last, value);
    if (result.ec == std::errc::result_out_of_range)
        value = (first != last && *first == '-') ? std::numeric_limits<int32_t>::min()
                                                 : std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

std::string Trimmed(const std::string& text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && rv3cfg::IsMarkupBlank(text[first])) ++first;
    while (last > first && rv3cfg::IsMarkupBlank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

}  // namespace

// A text and where its braces pair, shared by a scanner and the blocks cut
// from it. Pairs are found by counting every brace, as every search inside
// braces counts them, so the pair of a "{" is the same whichever block's
// view it is seen from.
struct RV3ConfigScanner::SharedText {
    std::string text;
    std::vector<std::pair<int32_t, int32_t>> pairs;  // offsets of "{" and its "}", by the "{"
    std::vector<int32_t>                     nuls;   // offsets of the NUL bytes, ascending
    bool                                     indexed = false;

    void Index() {
        pairs.clear();
        nuls.clear();
        std::vector<std::size_t> open;  // slots in pairs of the "{" not paired yet
        const auto length = static_cast<int32_t>(text.size());
        for (int32_t at = 0; at < length; ++at) {
            const char c = text[static_cast<std::size_t>(at)];
            if (c == '{') {
                open.push_back(pairs.size());
                pairs.emplace_back(at, -1);
            } else if (c == '}' && !open.empty()) {
                pairs[open.back()].second = at;
                open.pop_back();
            } else if (c == '\0') {
                nuls.push_back(at);
            }
        }
        std::erase_if(pairs, [](const auto& pair) { return pair.second < 0; });
        indexed = true;
    }
};

RV3ConfigScanner::RV3ConfigScanner(RV3EntityHost* app, int32_t depth) : m_app(app), m_depth(depth) {}

RV3ConfigScanner::~RV3ConfigScanner() = default;

void RV3ConfigScanner::Clear() {
    m_shared.reset();
    m_begin = m_length = 0;
    m_keyStart = m_keySpan = m_position = m_valueStart = m_valueLength = 0;
    m_regions.clear();
}

bool RV3ConfigScanner::LoadFromFile(RV3File& file) {
    LoadIncluded(file, std::make_shared<int64_t>(kMaxIncludedBytes));
    return true;
}

void RV3ConfigScanner::LoadIncluded(RV3File& file, std::shared_ptr<int64_t> allowance) {
    Clear();
    m_includeAllowance = std::move(allowance);
    bool complete = true;
    std::string text = ReadWholeFile(file, &complete);
    if (!complete) WriteLog("Error reading file");
    Load(std::move(text));
}

bool RV3ConfigScanner::LoadFromMemory(const char* bytes, std::size_t size) {
    Clear();
    if (!bytes || size == 0 || size > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) return false;
    m_includeAllowance = std::make_shared<int64_t>(kMaxIncludedBytes);
    Load(std::string(bytes, size));
    return true;
}

void RV3ConfigScanner::Load(std::string text) {
    m_shared = std::make_shared<SharedText>();
    m_shared->text = std::move(text);
    m_begin = 0;
    m_length = static_cast<int32_t>(m_shared->text.size());
    AfterLoad();
}

void RV3ConfigScanner::AfterLoad() {
    if (m_depth <= kMaxIncludeDepth) ExpandIncludes();
    if (!m_shared->indexed) m_shared->Index();
    ProcessRequirements();
    m_keyStart = m_keySpan = m_position = m_valueStart = m_valueLength = 0;
}

const char* RV3ConfigScanner::Text() const { return m_shared ? m_shared->text.data() + m_begin : ""; }

char RV3ConfigScanner::ByteAt(int32_t offset) const {
    return m_shared->text[static_cast<std::size_t>(m_begin + offset)];
}

int32_t RV3ConfigScanner::PairOf(int32_t open) const {
    if (!m_shared->indexed) {
        // Only while includes are being expanded, and each search goes on
        // after the pair, so the text is still walked once.
        int32_t braces = 0;
        for (int32_t at = open; at < m_length; ++at) {
            const char c = ByteAt(at);
            if (c == '{') ++braces;
            if (c == '}' && --braces == 0) return at;
        }
        return -1;
    }
    const auto& pairs = m_shared->pairs;
    const auto found = std::lower_bound(pairs.begin(), pairs.end(), m_begin + open,
                                        [](const auto& pair, int32_t offset) { return pair.first < offset; });
    if (found == pairs.end() || found->first != m_begin + open) return -1;
    const int32_t close = found->second - m_begin;
    return close < m_length ? close : -1;
}

int32_t RV3ConfigScanner::NulFrom(int32_t from) const {
    if (!m_shared->indexed) {
        for (int32_t at = from; at < m_length; ++at)
            if (ByteAt(at) == '\0') return at;
        return m_length;
    }
    const auto& nuls = m_shared->nuls;
    const auto found = std::lower_bound(nuls.begin(), nuls.end(), m_begin + from);
    return found != nuls.end() && *found - m_begin < m_length ? *found - m_begin : m_length;
}

std::string& RV3ConfigScanner::OwnText() {
    if (m_shared.use_count() != 1 || m_begin != 0 || m_length != static_cast<int32_t>(m_shared->text.size())) {
        auto own = std::make_shared<SharedText>();
        own->text.assign(Text(), static_cast<std::size_t>(m_length));
        m_shared = std::move(own);
        m_begin = 0;
    }
    m_shared->indexed = false;
    return m_shared->text;
}

int32_t RV3ConfigScanner::BraceDepth() const {
    if (!m_shared || !m_shared->indexed) return 0;
    // Pairs never cross, so the pairs still open at a "{" are those around it.
    std::vector<int32_t> closes;
    int32_t depth = 0;
    for (const auto& [open, close] : m_shared->pairs) {
        if (open < m_begin || close >= m_begin + m_length) continue;
        while (!closes.empty() && closes.back() < open) closes.pop_back();
        closes.push_back(close);
        depth = std::max(depth, static_cast<int32_t>(closes.size()));
    }
    return depth;
}

bool RV3ConfigScanner::FindKey(std::string_view name) {
    const std::string wanted = rv3cfg::Lowered(std::string(name));
    enum class KeyState { kLineStart, kWord, kPassedOver };
    KeyState state = KeyState::kLineStart;
    std::string word;
    int32_t wordStart = 0;
    bool inComment = false;
    const int32_t length = Length();
    for (int32_t at = m_position; at < length; ++at) {
        const char c = ByteAt(at);
        if (IsLineEnd(c)) {
            inComment = false;
            state = KeyState::kLineStart;
            continue;
        }
        if (inComment) continue;
        if (c == '#') {
            inComment = true;
            continue;
        }
        if (c == '}') {
            m_position = at;
            return false;
        }
        if (c == '{') {
            // Nothing inside braces is searched: on to the pair, or to the end without one.
            const int32_t close = PairOf(at);
            if (close < 0) break;
            at = close;
            state = KeyState::kLineStart;
            continue;
        }
        if (state == KeyState::kPassedOver) continue;
        if (state == KeyState::kLineStart) {
            if (IsSpaceOrTab(c)) continue;
            state = KeyState::kWord;
            word.clear();
            wordStart = at;
        }
        if (IsKeyByte(c)) {
            word += rv3cfg::LowerAscii(c);
            const bool stillMatches = wanted.empty() || wanted.compare(0, word.size(), word) == 0;
            if (word.size() > kMaxKeyLength || !stillMatches) state = KeyState::kPassedOver;
        } else if (IsSpaceOrTab(c)) {
            if (word.empty() || (!wanted.empty() && word != wanted)) {
                state = KeyState::kPassedOver;
                continue;
            }
            return TakeValue(wordStart, at);
        }
    }
    m_position = length;
    return false;
}

bool RV3ConfigScanner::TakeValue(int32_t wordStart, int32_t wordEnd) {
    const int32_t length = Length();
    int32_t at = wordEnd;
    bool sawEquals = false;
    while (at < length && (IsSpaceOrTab(ByteAt(at)) || ByteAt(at) == '=')) {
        sawEquals = sawEquals || ByteAt(at) == '=';
        ++at;
    }
    if (!sawEquals) {
        m_position = at;
        return false;
    }
    m_keyStart = wordStart;
    m_keySpan = at - wordStart;
    m_valueStart = at;
    const int32_t end = ValueEnd(at);
    m_valueLength = end - at;
    m_position = end;
    return true;
}

int32_t RV3ConfigScanner::ValueEnd(int32_t start) const {
    const int32_t length = Length();
    char lastNonBlank = 0;
    bool inComment = false;
    int32_t at = start;
    for (; at < length; ++at) {
        const char c = ByteAt(at);
        if (c == '\0') break;
        if (c == '\n' || c == '\r') {
            if (lastNonBlank == '@') {
                inComment = false;
                continue;
            }
            break;
        }
        if (inComment) continue;
        if (c == '#') {
            inComment = true;
            continue;
        }
        if (c == '{') {
            // Braces carry the value over line ends up to their pair; only a NUL ends it inside them.
            const int32_t close = PairOf(at);
            const int32_t nul = NulFrom(at);
            if (close < 0 || nul < close) return nul;
            at = close;
            lastNonBlank = '}';
            continue;
        }
        if (!IsSpaceOrTab(c)) lastNonBlank = c;
    }
    return at;
}

std::string RV3ConfigScanner::GetKey() const {
    if (m_keySpan <= 0) return std::string();
    const std::string_view span(Text() + m_keyStart, static_cast<std::size_t>(m_keySpan));
    return std::string(span.substr(0, span.find(' ')));
}

bool RV3ConfigScanner::NextListItem() {
    const int32_t end = m_valueStart + m_valueLength;
    bool inQuote = false;
    bool firstQuoteClosed = false;
    for (int32_t at = m_valueStart; at < end; ++at) {
        const char c = ByteAt(at);
        if (c == '\n' || c == '\r') return false;
        if (c == '"' && !firstQuoteClosed) {
            firstQuoteClosed = inQuote;
            inQuote = !inQuote;
        } else if (c == ',' && !inQuote) {
            ++at;
            while (at < end && static_cast<unsigned char>(ByteAt(at)) <= ' ') ++at;
            m_valueStart = at;
            m_valueLength = end - at;
            return m_valueLength > 0;
        }
    }
    return false;
}

template <class T, class Convert>
int32_t RV3ConfigScanner::ReadNumbers(T* out, int32_t count, Convert convert) const {
    int32_t read = 0;
    std::string token;
    const int32_t end = m_valueStart + m_valueLength;
    // The byte after the value (a line end or the terminating NUL) ends the last number.
    for (int32_t at = m_valueStart; at <= end && read < count; ++at) {
        const char c = at < Length() ? ByteAt(at) : '\0';
        if (IsNumberByte(c)) {
            if (token.size() < kMaxNumberLength) token += c;
        } else if (c != ' ' && !token.empty()) {
            out[read++] = convert(token);
            token.clear();
        }
    }
    return read;
}

int32_t RV3ConfigScanner::ReadFloats(float* out, int32_t count) {
    return ReadNumbers(out, count, [](const std::string& token) { return ParseLeadingFloat(token); });
}

int32_t RV3ConfigScanner::ReadInts(int32_t* out, int32_t count) {
    return ReadNumbers(out, count, [](const std::string& token) { return LeadingDecimal(token); });
}

int32_t RV3ConfigScanner::ReadShorts(int16_t* out, int32_t count) {
    return ReadNumbers(out, count,
                       [](const std::string& token) { return static_cast<int16_t>(LeadingDecimal(token)); });
}

bool RV3ConfigScanner::ReadBool(bool& out) {
    static constexpr std::string_view kTrue = "123456789TYty";
    static constexpr std::string_view kFalse = "0FNfn";
    const int32_t end = m_valueStart + m_valueLength;
    for (int32_t at = m_valueStart; at < end; ++at) {
        const char c = ByteAt(at);
        if (kTrue.find(c) != std::string_view::npos) {
            out = true;
            return true;
        }
        if (kFalse.find(c) != std::string_view::npos) {
            out = false;
            return true;
        }
    }
    return true;
}

bool RV3ConfigScanner::ReadString(std::string& out) {
    out.clear();
    const int32_t end = m_valueStart + m_valueLength;
    int32_t at = m_valueStart;
    while (at < end && ByteAt(at) == ' ') ++at;
    const bool quoted = at < end && ByteAt(at) == '"';
    if (quoted) ++at;
    for (; at < end; ++at) {
        const char c = ByteAt(at);
        if (c == '\\' && at + 1 < end && (ByteAt(at + 1) == '\\' || ByteAt(at + 1) == 'n')) {
            out += ByteAt(++at) == 'n' ? '\n' : '\\';
            continue;
        }
        if (quoted) {
            if (c == '"') break;
            if (c == '\t') out += "     ";
            else out += c;
            continue;
        }
        if (c == ',') break;
        if (c == '\t') continue;
        if (c == '#') {
            while (!out.empty() && (rv3cfg::IsMarkupBlank(out.back()))) out.pop_back();
            break;
        }
        if (c == '@') {
            // A block: the text inside its braces, up to the matching one.
            int32_t open = at + 1;
            while (open < end && ByteAt(open) != '{') ++open;
            if (open < end) {
                int32_t close = PairOf(open);
                if (close < 0 || close >= end) close = end;
                out.append(Text() + open + 1, static_cast<std::size_t>(close - open - 1));
            }
            break;
        }
        out += c;
    }
    return true;
}

bool RV3ConfigScanner::ScanTargets(std::string_view format, const ScanTarget* targets, std::size_t targetCount) {
    std::size_t used = 0;
    bool moved = true;
    for (std::size_t at = 0; at + 1 < format.size(); ++at) {
        if (format[at] != '%') continue;
        const char letter = rv3cfg::LowerAscii(format[++at]);
        if (letter != 'b' && letter != 'd' && letter != 'f' && letter != 's') continue;
        if (!moved) return false;
        if (used >= targetCount || targets[used].letter != letter)
            RV3_THROW(RV3Exception, std::string("ScanFormat argument does not fit the conversion %") + letter + ".",
                      "Entities\\RV3ConfigScanner");
        void* target = targets[used++].pointer;
        switch (letter) {
            case 'b': ReadBool(*static_cast<bool*>(target)); break;
            case 'd': ReadInts(static_cast<int32_t*>(target), 1); break;
            case 'f': ReadFloats(static_cast<float*>(target), 1); break;
            default: ReadString(*static_cast<std::string*>(target)); break;
        }
        moved = NextListItem();
    }
    return true;
}

bool RV3ConfigScanner::IsBlock() const {
    const int32_t end = m_valueStart + m_valueLength;
    for (int32_t at = m_valueStart; at < end; ++at) {
        const char c = ByteAt(at);
        if (!IsSpaceOrTab(c)) return c == '@';
    }
    return false;
}

std::unique_ptr<RV3ConfigScanner> RV3ConfigScanner::ExtractBlock() const {
    const int32_t end = m_valueStart + m_valueLength;
    int32_t open = m_valueStart;
    for (; open < end; ++open) {
        const char c = ByteAt(open);
        if (c == '}') return nullptr;
        if (c == '{') break;
    }
    if (open >= end) return nullptr;
    const int32_t close = PairOf(open);
    if (close < 0 || close >= end || close - open - 1 < 2) return nullptr;
    // A block keeps the depth of the include its text came from, so a file
    // that includes itself inside a block stops expanding like any other
    // chain of includes instead of nesting blocks without end.
    auto block = std::make_unique<RV3ConfigScanner>(m_app, DepthOf(open + 1, close));
    block->m_shared = m_shared;
    block->m_begin = m_begin + open + 1;
    block->m_length = close - open - 1;
    block->m_includeAllowance = m_includeAllowance;
    block->AfterLoad();
    return block;
}

int32_t RV3ConfigScanner::DepthOf(int32_t start, int32_t end) const {
    int32_t depth = m_depth;
    for (const IncludedRegion& region : m_regions)
        if (region.start < end && start < region.end) depth = std::max(depth, region.depth);
    return depth;
}

void RV3ConfigScanner::ExpandIncludes() {
    m_position = 0;
    while (FindKey("_include")) {
        const int32_t lineStart = m_keyStart;
        const int32_t lineEnd = m_position;
        std::string path;
        ReadString(path);
        RV3EntityFilePtr file = OpenEntityFile(m_app, Trimmed(path));
        if (!file) continue;
        RV3ConfigScanner included(m_app, m_depth + 1);
        included.LoadIncluded(*file, m_includeAllowance);
        file.reset();
        if (included.Length() > *m_includeAllowance)
            RV3_THROW(RV3Exception, std::string("Configuration includes add more than 16 MB of text."),
                      "Entities\\RV3ConfigScanner");
        *m_includeAllowance -= included.Length();
        std::string& text = OwnText();
        text.replace(static_cast<std::size_t>(lineStart), static_cast<std::size_t>(lineEnd - lineStart),
                     included.Text(), static_cast<std::size_t>(included.Length()));
        m_length = static_cast<int32_t>(text.size());
        const int32_t insertedEnd = lineStart + included.Length();
        m_regions.push_back({lineStart, insertedEnd, m_depth + 1});
        for (const IncludedRegion& inner : included.m_regions)
            m_regions.push_back({lineStart + inner.start, lineStart + inner.end, inner.depth});
        m_position = insertedEnd;
    }
}

void RV3ConfigScanner::ProcessRequirements() {
    RV3EntityManagerServices* entities = m_app ? m_app->GetEntityManager() : nullptr;
    if (!entities || !m_app->GetFileManager()) return;
    m_position = 0;
    while (FindKey("_requires")) {
        const int32_t resume = m_position;
        std::string className;
        std::string typeName;
        std::string fileName;
        const bool complete = ScanFormat("%s %s %s", &className, &typeName, &fileName);
        m_position = resume;
        // Every requirement line counts: one that is met already does not
        // end the processing of the others.
        if (!complete || entities->FindType(className, typeName, kRV3UnknownKindTag)) continue;
        RV3EntityFilePtr file = OpenEntityFile(m_app, fileName);
        if (!file) continue;
        RV3ConfigFileChain chain(fileName);
        RV3ConfigNode definitions(m_app, "entity", 0);
        definitions.ParseStream(file.get(), "", RV3ConfigNode::kRequireClassOrType, fileName);
        file.reset();
        // Every definition of the file is loaded, not just the first.
        for (const auto& child : definitions.Children()) {
            if (child->GetName() != "entity" && child->GetName() != "legacy") continue;
            child->ProcessRequires();
            entities->LoadEntityType(child.get(), false);
        }
    }
}
