#pragma once
// Reads the older line-oriented form of entity definition files from a text
// held in memory: finds keys, and reads their values as numbers, flags,
// strings and nested blocks. Loading a text expands its include lines and
// loads the entity files its requirement lines name.
//
// Legacy text form:
//   - one "key = value" per line; a line ends at LF, CR or NUL; "#" starts a
//     comment to the end of the line;
//   - the key is the first word of the line (letters, digits, "_", at most
//     254, compared ignoring case), then a space or tab, then a run of
//     blanks and "=" holding at least one "=". Other bytes inside the word
//     are passed over, so "key=value" reads as the word "keyvalue";
//   - the value runs to the end of the line, and on over line ends while its
//     last byte other than a blank is "@" or a brace it opened is still open;
//   - a value is a list of items separated by commas (a comma inside the
//     first pair of double quotes does not separate); a block value is "@"
//     followed by text in braces, which may hold key lines of its own; text in
//     braces at the top level is not searched for keys;
//   - "_include = file" is replaced by the text of the file (up to 10 levels
//     deep); "_requires = class, type, file" loads the file when the entity
//     manager lacks that type. Both files come from the entities archive.
//     Ten levels of a file that includes another several times would
//     multiply its text beyond any memory, so the includes of one load (its
//     blocks' included) may add 16 MB of text at most; past that the load
//     raises RV3Exception.
//
// A block shares its parent's text instead of copying it, and every search
// steps over a nested pair of braces in one move (the pairs are found once
// per text), so reading a file with all its blocks takes time linear in its
// length, however deep the blocks nest.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class RV3EntityHost;
class RV3File;

class RV3ConfigScanner {
public:
    // depth: 0 for a scanner made by its user; included files are read one deeper.
    RV3ConfigScanner(RV3EntityHost* app, int32_t depth);
    ~RV3ConfigScanner();
    RV3ConfigScanner(const RV3ConfigScanner&) = delete;
    RV3ConfigScanner& operator=(const RV3ConfigScanner&) = delete;

    // Frees the text and zeroes the offsets.
    void Clear();
    // Reads the whole file (logging a read error), then expands includes and
    // processes requirements; true once the text is in memory.
    bool LoadFromFile(RV3File& file);
    // Copies the text, then expands includes and processes requirements; false for no text.
    bool LoadFromMemory(const char* bytes, std::size_t size);
    // Moves to the next line whose key is name (any key for ""); true when found.
    bool FindKey(std::string_view name);
    // Starts the next key search at the beginning of the text.
    void Rewind() { m_position = 0; }
    // The key last found as written, up to its first space; "" when none.
    std::string GetKey() const;
    // Moves to the value's next comma-separated item; true when anything of the value is left.
    bool NextListItem();
    // Up to count numbers from the current item on; answers how many were read.
    int32_t ReadFloats(float* out, int32_t count);
    int32_t ReadInts(int32_t* out, int32_t count);
    int32_t ReadShorts(int16_t* out, int32_t count);
    // Sets out from the value's first deciding character (1-9 T Y / 0 F N); always true.
    bool ReadBool(bool& out);
    // The current item as text; always true.
    bool ReadString(std::string& out);
    // One conversion per %b %d %f %s (bool, int32_t, float, std::string),
    // moving to the next item after each; false when an item was missing.
    template <class... Targets>
    bool ScanFormat(std::string_view format, Targets*... targets);
    // Whether the current value starts (after blanks) with "@".
    bool IsBlock() const;
    // A new scanner over the text inside the current value's braces, or null
    // when there is no such pair, a "}" comes first or fewer than two bytes lie between.
    std::unique_ptr<RV3ConfigScanner> ExtractBlock() const;

    // The text (not NUL-terminated: a block's text lies inside its parent's) and its length.
    const char* Text() const;
    int32_t Length() const { return m_length; }
    // How deep pairs of braces nest in the text (0 without braces); braces
    // left unpaired do not count.
    int32_t BraceDepth() const;
    // Bytes of the current value (or list item) left.
    int32_t ValueLength() const { return m_valueLength; }
    int32_t Depth() const { return m_depth; }

    // One argument of ScanFormat: the conversion letter it serves and where it points.
    struct ScanTarget {
        char  letter;
        void* pointer;
    };
    static ScanTarget MakeScanTarget(bool* p) { return {'b', p}; }
    static ScanTarget MakeScanTarget(int32_t* p) { return {'d', p}; }
    static ScanTarget MakeScanTarget(float* p) { return {'f', p}; }
    static ScanTarget MakeScanTarget(std::string* p) { return {'s', p}; }

private:
    // Text that an include put in: it reads as deep as the file it came from.
    struct IncludedRegion {
        int32_t start;
        int32_t end;
        int32_t depth;
    };
    struct SharedText;

    bool ScanTargets(std::string_view format, const ScanTarget* targets, std::size_t targetCount);
    char ByteAt(int32_t offset) const;
    // The offset of the "}" that pairs with the "{" at open, or -1 when none
    // does inside this scanner's text.
    int32_t PairOf(int32_t open) const;
    // The offset of the first NUL at or after from, or Length() when there is none.
    int32_t NulFrom(int32_t from) const;
    // Takes over a text of its own and expands, indexes and processes it.
    void Load(std::string text);
    // Loads an included file, drawing on the including load's allowance.
    void LoadIncluded(RV3File& file, std::shared_ptr<int64_t> allowance);
    // Makes the text this scanner's own (a copy when shared), ready to change.
    std::string& OwnText();
    // Sets the current key and value from a key word ending at wordEnd; false without "=".
    bool TakeValue(int32_t wordStart, int32_t wordEnd);
    // Where the value starting at start ends.
    int32_t ValueEnd(int32_t start) const;
    template <class T, class Convert>
    int32_t ReadNumbers(T* out, int32_t count, Convert convert) const;
    void AfterLoad();
    void ExpandIncludes();
    void ProcessRequirements();
    // The include depth of the text between start and end.
    int32_t DepthOf(int32_t start, int32_t end) const;

    RV3EntityHost*              m_app;  // not owned
    std::shared_ptr<SharedText> m_shared;  // with every block cut from it
    int32_t                     m_begin = 0;   // where this scanner's text starts in the shared one
    int32_t                     m_length = 0;
    int32_t                     m_keyStart = 0;
    int32_t                     m_keySpan = 0;
    int32_t                     m_position = 0;
    int32_t                     m_valueStart = 0;
    int32_t                     m_valueLength = 0;
    int32_t                     m_depth;
    std::vector<IncludedRegion> m_regions;
    std::shared_ptr<int64_t>    m_includeAllowance;  // bytes includes may still add, shared by the whole load
};

template <class... Targets>
bool RV3ConfigScanner::ScanFormat(std::string_view format, Targets*... targets) {
    const ScanTarget list[] = {MakeScanTarget(targets)..., ScanTarget{0, nullptr}};
    return ScanTargets(format, list, sizeof...(Targets));
}
