/*
 * Reads facts from shader source text without compiling it. A small scanner splits GLSL into
 * words, numbers and punctuation, each with its line; the checks of how a text begins work on the
 * raw characters instead. Guessing the stage looks for telling words anywhere in the token list.
 * Reading uniforms cuts the list into top-level statements, parses the declarations among them and
 * hands out registers from running counters, stopping at the first error. Tokens are views into
 * the caller's text, which has to stay alive while they are used; constants and error messages own
 * their strings.
 */
#include "platform/gfx9/D3DXShaderSource.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <set>

namespace gfx9 {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsWordStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsWordChar(char c) { return IsWordStart(c) || IsDigit(c); }

// Skips a comment starting at `at` ("//" to the end of the line, "/* */",
// and ";" to the end of the line when `semicolonComments`); answers where the
// comment ends, or `at` when none starts there. An unclosed block comment
// runs to the end of the text.
std::size_t SkipComment(std::string_view s, std::size_t at, bool semicolonComments) {
    // The compare is cut off at the end of the text, so a lone "/" as the last character is simply
    // unequal. `at` itself must be inside the text, since s[at] is read.
    const bool lineComment = s.compare(at, 2, "//") == 0 || (semicolonComments && s[at] == ';');
    if (lineComment) {
        const std::size_t end = s.find('\n', at);
        // Stops on the newline, not after it, so that Tokenize still sees it, counts the line and
        // allows a directive on the next one.
        return end == std::string_view::npos ? s.size() : end;
    }
    if (s.compare(at, 2, "/*") == 0) {
        const std::size_t end = s.find("*/", at + 2);
        return end == std::string_view::npos ? s.size() : end + 2;
    }
    return at;
}

// The first position that is neither blank nor inside a comment.
std::size_t SkipBlanksAndComments(std::string_view s, bool semicolonComments) {
    std::size_t at = 0;
    while (at < s.size()) {
        if (IsBlank(s[at])) {
            ++at;
            continue;
        }
        const std::size_t next = SkipComment(s, at, semicolonComments);
        // No progress means that neither a blank nor a comment starts here, so this is the first
        // real character.
        if (next == at) break;
        at = next;
    }
    return at;
}

enum class TokenKind { Word, Number, Punct };

// `text` points into the scanned source and owns nothing. `line` counts from 1 and ends up in the
// error messages.
struct Token {
    TokenKind kind;
    std::string_view text;
    uint32_t line;
};

// Where a preprocessor line that starts at `at` ends (its newline, or the end
// of the text); backslash-newline continues it, counted in `line`.
std::size_t SkipDirective(std::string_view s, std::size_t at, uint32_t& line) {
    while (at < s.size() && s[at] != '\n') {
        if (s[at] == '\\') {
            // Accepts both line endings after the backslash. For a directive spread over two
            // lines, `line` grows by one here, and Tokenize adds the other when it meets the final
            // newline.
            std::size_t next = at + 1;
            if (next < s.size() && s[next] == '\r') ++next;
            if (next < s.size() && s[next] == '\n') {
                ++line;
                at = next + 1;
                continue;
            }
        }
        ++at;
    }
    return at;
}

// Words, numbers and single punctuation characters, without comments and
// preprocessor lines (uniforms are read as written, not as preprocessed).
std::vector<Token> Tokenize(std::string_view s) {
    std::vector<Token> tokens;
    uint32_t line = 1;
    // True while only blanks, comments or directives have been seen on the current line. A "#"
    // counts as the start of a directive only then; elsewhere it is plain punctuation.
    bool lineStart = true;
    std::size_t at = 0;
    while (at < s.size()) {
        const char c = s[at];
        if (c == '\n') {
            ++line;
            lineStart = true;
            ++at;
            continue;
        }
        if (IsBlank(c)) {
            ++at;
            continue;
        }
        // Semicolons must not start comments here, because in GLSL they end statements and
        // UniformReader splits on them.
        const std::size_t afterComment = SkipComment(s, at, false);
        if (afterComment != at) {
            // A block comment can span lines, and its newlines are jumped over, so they are
            // counted here to keep later line numbers right.
            line += static_cast<uint32_t>(std::count(s.begin() + at, s.begin() + afterComment, '\n'));
            at = afterComment;
            continue;
        }
        if (c == '#' && lineStart) {
            at = SkipDirective(s, at, line);
            continue;
        }
        lineStart = false;
        const std::size_t begin = at;
        TokenKind kind = TokenKind::Punct;
        if (IsWordStart(c)) {
            kind = TokenKind::Word;
            while (at < s.size() && IsWordChar(s[at])) ++at;
        } else if (IsDigit(c) || (c == '.' && at + 1 < s.size() && IsDigit(s[at + 1]))) {
            // Letters and dots stay in the token, so "0x1F" and "1.0f" are each one piece. "1e-5"
            // becomes three tokens, which does no harm: number values are read only for array
            // lengths and bindings.
            kind = TokenKind::Number;
            while (at < s.size() && (IsWordChar(s[at]) || s[at] == '.')) ++at;
        } else {
            ++at;
        }
        tokens.push_back(Token{kind, s.substr(begin, at - begin), line});
    }
    return tokens;
}

struct StageMarker {
    std::string_view word;
    ShaderStage stage;
};

// Compared with whole word tokens, so a longer identifier such as "my_discard" does not match.
constexpr StageMarker kStageMarkers[] = {
    {"gl_Position", ShaderStage::Vertex},    {"gl_PointSize", ShaderStage::Vertex},
    {"gl_VertexID", ShaderStage::Vertex},    {"gl_InstanceID", ShaderStage::Vertex},
    {"rv3_SetPosition", ShaderStage::Vertex}, {"gl_FragCoord", ShaderStage::Pixel},
    {"gl_FragColor", ShaderStage::Pixel},    {"gl_FragData", ShaderStage::Pixel},
    {"gl_FragDepth", ShaderStage::Pixel},    {"gl_FrontFacing", ShaderStage::Pixel},
    {"discard", ShaderStage::Pixel},         {"rv3_SetColor", ShaderStage::Pixel},
};

struct Float4Type {
    std::string_view word;
    uint32_t registers;  // per element
};

// Integer and boolean types share the float4 registers. A vector takes a full register however few
// components it has; a matrix takes one per column, so mat4x2 needs 4 and mat2x4 needs 2.
constexpr Float4Type kFloat4Types[] = {
    {"float", 1},  {"vec2", 1},   {"vec3", 1},   {"vec4", 1},   {"int", 1},    {"ivec2", 1},  {"ivec3", 1},
    {"ivec4", 1},  {"uint", 1},   {"uvec2", 1},  {"uvec3", 1},  {"uvec4", 1},  {"bool", 1},   {"bvec2", 1},
    {"bvec3", 1},  {"bvec4", 1},  {"mat2", 2},   {"mat3", 3},   {"mat4", 4},   {"mat2x2", 2}, {"mat2x3", 2},
    {"mat2x4", 2}, {"mat3x2", 3}, {"mat3x3", 3}, {"mat3x4", 3}, {"mat4x2", 4}, {"mat4x3", 4}, {"mat4x4", 4},
};

constexpr std::string_view kSamplerPrefixes[] = {"sampler", "isampler", "usampler"};

// Words that may stand before the type of a uniform declaration.
constexpr std::string_view kQualifiers[] = {"uniform",   "lowp",   "mediump", "highp",         "invariant",
                                            "precise",   "flat",   "smooth",  "noperspective", "centroid"};

// Array lengths beyond any register file are refused before they can overflow.
constexpr uint32_t kMaxArrayLength = 256;

struct TypeLayout {
    RegisterSet set;
    uint32_t registers;  // per element
};

std::optional<TypeLayout> LayoutOf(std::string_view type) {
    for (const Float4Type& entry : kFloat4Types)
        if (entry.word == type) return TypeLayout{RegisterSet::Float4, entry.registers};
    // The type has to be longer than the prefix: "sampler2D" and "usampler3D" pass, a bare
    // "sampler" does not.
    for (std::string_view prefix : kSamplerPrefixes)
        if (type.size() > prefix.size() && type.substr(0, prefix.size()) == prefix)
            return TypeLayout{RegisterSet::Sampler, 1};
    return std::nullopt;
}

bool IsQualifier(std::string_view word) {
    return std::find(std::begin(kQualifiers), std::end(kQualifiers), word) != std::end(kQualifiers);
}

// Reads the uniform declarations of the top-level statements of a token list.
class UniformReader {
public:
    // Keeps a reference, so the token list must outlive the reader. A reader serves one Read: the
    // counters and names are not reset, and the result is moved out at the end.
    explicit UniformReader(const std::vector<Token>& tokens) : tokens_(tokens) {}

    bool Read(std::vector<ShaderConstant>& constants, std::string& error);

private:
    bool Statement(std::size_t begin, std::size_t end);
    std::size_t SkipLayout(std::size_t at, std::size_t end, std::optional<uint32_t>& binding);
    bool ArrayLength(std::size_t& at, std::size_t end, uint32_t& length);
    std::size_t SkipInitializer(std::size_t at, std::size_t end) const;
    bool Add(const Token& name, std::string_view type, const TypeLayout& layout, uint32_t elements,
             std::optional<uint32_t>& binding);
    bool Fail(std::size_t at, const std::string& why);
    bool Is(std::size_t at, std::size_t end, std::string_view text) const {
        return at < end && tokens_[at].text == text;
    }

    const std::vector<Token>& tokens_;
    std::vector<ShaderConstant> constants_;
    // Names seen so far in the whole text; float4 uniforms and samplers share this one set.
    std::set<std::string, std::less<>> names_;
    // Next free float4 register. Samplers have their own counter, so declaring one between two
    // vectors leaves no gap.
    uint32_t nextFloat4_ = 0;
    uint32_t nextSampler_ = 0;
    std::string error_;
};

bool UniformReader::Read(std::vector<ShaderConstant>& constants, std::string& error) {
    // A top-level statement ends at a ";" outside braces, or at the "}" that
    // closes a function body.
    int depth = 0;
    std::size_t begin = 0;
    for (std::size_t at = 0; at < tokens_.size(); ++at) {
        const std::string_view text = tokens_[at].text;
        if (text == "{") ++depth;
        // An unmatched "}" leaves the depth at 0 instead of making it negative, which would keep
        // later statements from being recognised.
        if (text == "}" && depth > 0) --depth;
        const bool ends = depth == 0 && (text == ";" || text == "}");
        if (!ends) continue;
        // The closing token is part of the range. A function body arrives whole, but Statement
        // looks only at the leading words and lets it pass.
        if (!Statement(begin, at + 1)) {
            error = error_;
            return false;
        }
        begin = at + 1;
    }
    // Tokens left after the last terminator are still read, so a final "uniform vec4 a" without
    // its semicolon is registered too.
    if (begin < tokens_.size() && !Statement(begin, tokens_.size())) {
        error = error_;
        return false;
    }
    // Reached only when every statement was accepted; on failure the caller's list keeps its old
    // contents.
    constants = std::move(constants_);
    return true;
}

// Handles one statement, the tokens from `at` up to but not including `end`. Anything that is not
// a uniform declaration counts as success and adds nothing.
bool UniformReader::Statement(std::size_t at, std::size_t end) {
    std::optional<uint32_t> binding;
    bool uniform = false;
    // Qualifiers and layout may come in any order and number; the first other word is taken as the
    // type.
    while (at < end && tokens_[at].kind == TokenKind::Word) {
        if (tokens_[at].text == "layout") {
            at = SkipLayout(at + 1, end, binding);
        } else if (IsQualifier(tokens_[at].text)) {
            uniform = uniform || tokens_[at].text == "uniform";
            ++at;
        } else {
            break;
        }
    }
    if (!uniform || at >= end || Is(at, end, ";")) return true;

    const Token& type = tokens_[at];
    if (type.kind != TokenKind::Word) return Fail(at, "expected a type after 'uniform'");
    if (type.text == "struct") return Fail(at, "uniform structures have no register layout here");
    // A block such as "uniform Lights { ... }" has its name where a type would stand, so the brace
    // is checked before the type lookup to give the more fitting message.
    if (Is(at + 1, end, "{")) return Fail(at, "uniform blocks have no register layout here");
    const std::optional<TypeLayout> layout = LayoutOf(type.text);
    if (!layout) return Fail(at, "uniform type '" + std::string(type.text) + "' has no register layout here");
    ++at;

    // An array length on the type applies to every name, one on a name to that name alone:
    // "vec4[3] a, b" gives 3 and 3, "vec4 a[3], b" gives 3 and 1.
    uint32_t typeLength = 1;
    const bool typeIsArray = Is(at, end, "[");
    if (typeIsArray && !ArrayLength(at, end, typeLength)) return false;

    for (;;) {
        // `at` may equal `end` here, which can be past the last token, so the error is reported at
        // the statement's last token instead.
        if (at >= end || tokens_[at].kind != TokenKind::Word)
            return Fail(std::min(at, end - 1), "expected the name of a uniform");
        const Token& name = tokens_[at++];
        uint32_t length = typeLength;
        if (Is(at, end, "[")) {
            if (typeIsArray) return Fail(at, "arrays of arrays have no register layout here");
            if (!ArrayLength(at, end, length)) return false;
        }
        if (Is(at, end, "=")) at = SkipInitializer(at + 1, end);
        if (!Add(name, type.text, *layout, length, binding)) return false;
        if (Is(at, end, ",")) {
            ++at;
            continue;
        }
        if (at >= end || Is(at, end, ";")) return true;
        return Fail(at, "unexpected '" + std::string(tokens_[at].text) + "' in a uniform declaration");
    }
}

// Skips "( ... )" after "layout", keeping the value of "binding = N".
std::size_t UniformReader::SkipLayout(std::size_t at, std::size_t end, std::optional<uint32_t>& binding) {
    // Without a parenthesis nothing is skipped, and Statement goes on with the same token.
    if (!Is(at, end, "(")) return at;
    int depth = 0;
    for (; at < end; ++at) {
        const std::string_view text = tokens_[at].text;
        if (text == "(") ++depth;
        if (text == ")" && --depth == 0) return at + 1;
        // The value is taken only if it consists entirely of decimal digits; otherwise `binding`
        // stays as it was. Should several bindings be given, the last one wins.
        if (text == "binding" && Is(at + 1, end, "=") && at + 2 < end && tokens_[at + 2].kind == TokenKind::Number) {
            uint32_t value = 0;
            const std::string_view digits = tokens_[at + 2].text;
            const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            if (ec == std::errc() && ptr == digits.data() + digits.size()) binding = value;
        }
    }
    return at;
}

// Reads "[ N ]" at `at` into `length` and moves past it.
bool UniformReader::ArrayLength(std::size_t& at, std::size_t end, uint32_t& length) {
    const std::size_t open = at;
    // Three tokens must fit before `end`. Errors point at the opening bracket, and `at` moves only
    // on success.
    if (at + 2 >= end || tokens_[at + 1].kind != TokenKind::Number || tokens_[at + 2].text != "]")
        return Fail(open, "a uniform array needs a number as its length");
    const std::string_view digits = tokens_[at + 1].text;
    uint32_t value = 0;
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole token has to be a decimal number, so "4u" and "4.0" are refused, as are 0 and 257.
    // With the limit, even the largest matrix array stays at 4 * 256 = 1024 registers.
    if (ec != std::errc() || ptr != digits.data() + digits.size() || value == 0 || value > kMaxArrayLength)
        return Fail(open, "a uniform array needs a length from 1 to " + std::to_string(kMaxArrayLength));
    length = value;
    at += 3;
    return true;
}

// Moves past an initializer: up to the next "," or ";" outside parentheses.
std::size_t UniformReader::SkipInitializer(std::size_t at, std::size_t end) const {
    int depth = 0;
    for (; at < end; ++at) {
        const std::string_view text = tokens_[at].text;
        if (text == "(") ++depth;
        if (text == ")") --depth;
        // Commas inside parentheses belong to the value: in "= vec4(1, 0, 0, 1), b" the stop comes
        // at the comma before b. That comma is left for Statement, which uses it to go on to the
        // next name.
        if (depth <= 0 && (text == "," || text == ";")) break;
    }
    return at;
}

// Records one uniform and gives it registers. `binding` is both read and advanced, so the order of
// calls within a declaration matters.
bool UniformReader::Add(const Token& name, std::string_view type, const TypeLayout& layout, uint32_t elements,
                        std::optional<uint32_t>& binding) {
    if (!names_.emplace(name.text).second) {
        error_ = "line " + std::to_string(name.line) + ": error: uniform '" + std::string(name.text) +
                 "' is declared twice";
        return false;
    }
    ShaderConstant constant;
    constant.name = std::string(name.text);
    constant.type = std::string(type);
    constant.set = layout.set;
    constant.elements = elements;
    constant.registerCount = layout.registers * elements;
    // Float4 uniforms ignore any binding and are packed without gaps: "mat4 m", "vec3 v[2]" and
    // "float f" in that order start at registers 0, 4 and 6.
    if (layout.set == RegisterSet::Float4) {
        constant.registerIndex = nextFloat4_;
        nextFloat4_ += constant.registerCount;
    } else if (binding) {
        // Later names of the same declaration follow the bound unit.
        constant.registerIndex = *binding;
        // With binding = 3 and "sampler2D a[2], b", a takes units 3 and 4, and b gets 5.
        binding = *binding + constant.registerCount;
    } else {
        constant.registerIndex = nextSampler_;
        nextSampler_ += constant.registerCount;
    }
    constants_.push_back(std::move(constant));
    return true;
}

// Returns false in each case so that callers can write "return Fail(...)". `at` must be the index
// of an existing token, as its line is looked up.
bool UniformReader::Fail(std::size_t at, const std::string& why) {
    error_ = "line " + std::to_string(tokens_[at].line) + ": error: " + why;
    return false;
}

}  // namespace

D3DXShaderSource::D3DXShaderSource(std::string_view text) : text_(text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // Only the view is shortened. Left in place, the mark would be neither blank nor "#", and the
    // checks of how the text begins would fail.
    if (text_.substr(0, kByteOrderMark.size()) == kByteOrderMark) text_.remove_prefix(kByteOrderMark.size());
}

bool D3DXShaderSource::IsGlsl() const {
    std::size_t at = SkipBlanksAndComments(text_, false);
    if (at >= text_.size() || text_[at] != '#') return false;
    // Spaces and tabs may stand between "#" and the word, as in "#  version 330", but a newline
    // may not.
    ++at;
    while (at < text_.size() && (text_[at] == ' ' || text_[at] == '\t')) ++at;
    constexpr std::string_view kVersion = "version";
    if (text_.compare(at, kVersion.size(), kVersion) != 0) return false;
    at += kVersion.size();
    // The word has to end here, so "#versions" is refused; the version number itself is not looked
    // at.
    return at >= text_.size() || !IsWordChar(text_[at]);
}

bool D3DXShaderSource::ParseVersionWord(std::string_view word, ShaderStage& stage, uint32_t& major,
                                        uint32_t& minor) {
    // Testing the length first makes the indexing valid. Both separators must be the same, so
    // "vs_2.0" fails, and each number is a single digit. The outputs are written only once the
    // word is accepted.
    if (word.size() != 6 || word[1] != 's' || (word[2] != '_' && word[2] != '.') || word[4] != word[2] ||
        !IsDigit(word[3]) || !IsDigit(word[5]))
        return false;
    if (word[0] == 'v') {
        stage = ShaderStage::Vertex;
    } else if (word[0] == 'p') {
        stage = ShaderStage::Pixel;
    } else {
        return false;
    }
    major = static_cast<uint32_t>(word[3] - '0');
    minor = static_cast<uint32_t>(word[5] - '0');
    return true;
}

bool D3DXShaderSource::ReadAssemblyVersion(ShaderStage& stage, uint32_t& major, uint32_t& minor) const {
    std::size_t at = SkipBlanksAndComments(text_, true);
    // Takes the longest run of word characters and dots, so "vs_2_0" at the head of a longer word
    // is not accepted by its first six characters. At the end of the text the word is empty and
    // fails the length test.
    const std::size_t begin = at;
    while (at < text_.size() && (IsWordChar(text_[at]) || text_[at] == '.')) ++at;
    return ParseVersionWord(text_.substr(begin, at - begin), stage, major, minor);
}

bool D3DXShaderSource::GuessGlslStage(ShaderStage& stage) const {
    bool vertex = false;
    bool pixel = false;
    // Working on tokens keeps markers inside comments and preprocessor lines from counting; those
    // inside function bodies do count.
    for (const Token& token : Tokenize(text_)) {
        if (token.kind != TokenKind::Word) continue;
        for (const StageMarker& marker : kStageMarkers) {
            if (marker.word != token.text) continue;
            (marker.stage == ShaderStage::Vertex ? vertex : pixel) = true;
        }
    }
    // Equal flags mean no marker at all or markers of both stages; either way `stage` is left
    // alone.
    if (vertex == pixel) return false;
    stage = vertex ? ShaderStage::Vertex : ShaderStage::Pixel;
    return true;
}

bool D3DXShaderSource::ReadGlslUniforms(std::vector<ShaderConstant>& constants, std::string& error) const {
    // Held in a named local because the reader refers to it. Each call uses a new reader, so
    // registers start from 0 again.
    const std::vector<Token> tokens = Tokenize(text_);
    return UniformReader(tokens).Read(constants, error);
}

}  // namespace gfx9
