/*
 * Converts a bool to and from text through one word table, and to and from a command line where
 * the name's presence alone means true.
 */
#include "rv3/types/RV3BoundSerializerBool.h"

namespace {

struct BoolWord {
    const wchar_t* word;
    bool           value;
};

// Entries must be lower case: the input is folded before an exact comparison, so an upper-case
// entry would never match.
constexpr BoolWord kBoolWords[] = {
    {L"1", true}, {L"true", true}, {L"on", true}, {L"0", false}, {L"false", false}, {L"off", false},
};

std::wstring FoldASCII(std::wstring_view text) {
    std::wstring folded(text);
    for (wchar_t& c : folded)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return folded;
}

}  // namespace

void RV3BoundSerializer<bool>::ToString(std::wstring& out) { out = *m_value ? L"true" : L"false"; }

// "ON" folds to "on" and stores true; " on" keeps its blank, matches no entry and throws with the
// value unchanged.
void RV3BoundSerializer<bool>::FromString(const RV3StringRef& text) {
    const std::wstring folded = FoldASCII(text.Get());
    for (const BoolWord& word : kBoolWords) {
        if (folded != word.word) continue;
        *m_value = word.value;
        return;
    }
    throw rv3::BadLexicalCast();
}

void RV3BoundSerializer<bool>::WriteNamedParam(const std::wstring& name, std::wstring& line) {
    if (!*m_value || IsAtDefault()) return;
    line += L' ';
    line += name;
}

bool RV3BoundSerializer<bool>::ReadNamedParam(const std::wstring& name, RV3ParamList& params) {
    const RV3ParamList::Mark mark = params.GetMark();
    if (FindName(name, params)) {
        const RV3ParamList::Mark nameMark = params.GetMark();
        params.SkipConsumed();
        *m_value = true;
        params.ConsumeFrom(nameMark);
        params.SeekFrom(mark.position);
        return true;
    }
    // Undoes what the search did to the parameter list before a default or false is stored.
    params.Restore(mark);
    if (TakeDefault()) return true;
    *m_value = false;
    return false;
}
