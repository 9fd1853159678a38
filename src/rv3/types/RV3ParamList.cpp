/*
 * Cuts a command line into tokens one character at a time, then tracks which of them readers have
 * taken. The tokenizer is a state machine that needs Finish after the last Feed, because a
 * trailing word is stored and an open quote or escape reported only there. Taking a token clears
 * its flag and logs its index, so Restore can undo takings back to a mark. EscapeParam shares the
 * tokenizer's escape table, which keeps written text readable.
 */
#include "rv3/types/RV3ParamList.h"

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"

namespace {

struct EscapePair {
    wchar_t character;
    wchar_t letter;  // what follows the backslash in the written form
};

// The one set of escapes, read and written alike.
constexpr EscapePair kEscapes[] = {
    {L'\t', L't'}, {L'\n', L'n'}, {L' ', L' '}, {L'"', L'"'}, {L'\'', L'\''}, {L'\\', L'\\'},
};

enum class State { Between, Word, Single, Double };

class Tokenizer {
public:
    explicit Tokenizer(std::vector<RV3ParamList::Token>& tokens) : m_tokens(tokens) {}

    void Feed(wchar_t c) {
        // Tested before the state, so an escaped space or quote becomes text and neither separates
        // nor closes a token.
        if (m_escape) {
            AppendEscaped(c);
            return;
        }
        if (c == L'\\') {
            m_escape = true;
            return;
        }
        switch (m_state) {
        case State::Between: FeedBetween(c); break;
        case State::Word: FeedWord(c); break;
        case State::Single: FeedQuoted(c, L'\''); break;
        case State::Double: FeedQuoted(c, L'"'); break;
        }
    }

    void Finish() {
        if (m_state == State::Single || m_state == State::Double)
            RV3_THROW(RV3Exception, L"Unclosed quote while parsing parameter '" + m_text + L"'.", "RV3ParamList");
        if (m_escape)
            RV3_THROW(RV3Exception, std::wstring(L"Command ends with unfinished escape sequence."), "RV3ParamList");
        if (m_state == State::Word) EndToken();
    }

private:
    void AppendEscaped(wchar_t c) {
        for (const EscapePair& pair : kEscapes) {
            if (pair.letter != c) continue;
            m_text += pair.character;
            m_escape = false;
            // An escape between tokens starts a word; without this the next space would not end
            // it.
            if (m_state == State::Between) m_state = State::Word;
            return;
        }
        RV3_THROW(RV3Exception, std::wstring(L"Invalid escape sequence \\") + c + L" found.", "RV3ParamList");
    }

    void FeedBetween(wchar_t c) {
        switch (c) {
        case L' ':
        case L'\t': break;
        case L'\'': m_state = State::Single; break;
        case L'"': m_state = State::Double; break;
        default:
            m_text += c;
            m_state = State::Word;
        }
    }

    // For example, a"b c" gives the three tokens a, b and c.
    void FeedWord(wchar_t c) {
        // A double quote ends the word without opening a quoted section.
        if (c == L' ' || c == L'"')
            EndToken();
        else
            m_text += c;
    }

    void FeedQuoted(wchar_t c, wchar_t closing) {
        if (c == closing)
            EndToken();
        else
            m_text += c;
    }

    void EndToken() {
        m_tokens.push_back({std::move(m_text), true});
        // A moved-from string has unspecified content, so it is emptied before the next token.
        m_text.clear();
        m_state = State::Between;
    }

    std::vector<RV3ParamList::Token>& m_tokens;
    std::wstring                      m_text;
    State                             m_state = State::Between;
    bool                              m_escape = false;
};

}  // namespace

RV3ParamList::RV3ParamList(const std::wstring& text) {
    Tokenizer tokenizer(m_tokens);
    for (wchar_t c : text) tokenizer.Feed(c);
    tokenizer.Finish();
    m_cursor = 0;
}

// The first step is unconditional: it leaves the current token even if that is still available.
void RV3ParamList::SkipConsumed() {
    if (AtEnd()) return;
    ++m_cursor;
    while (!AtEnd() && !m_tokens[m_cursor].available) ++m_cursor;
}

void RV3ParamList::SeekFrom(Position position) {
    m_cursor = position < m_tokens.size() ? position : m_tokens.size();
    while (!AtEnd() && !m_tokens[m_cursor].available) ++m_cursor;
}

void RV3ParamList::ConsumeFrom(const Mark& mark) {
    for (Position i = mark.position; i < m_cursor && i < m_tokens.size(); ++i) {
        // Tokens taken earlier are not logged again, so Restore cannot free one that was taken
        // before its mark.
        if (!m_tokens[i].available) continue;
        m_tokens[i].available = false;
        m_log.push_back(i);
    }
}

void RV3ParamList::Restore(const Mark& mark) {
    while (m_log.size() > mark.logLength) {
        m_tokens[m_log.back()].available = true;
        m_log.pop_back();
    }
    // Unlike SeekFrom, this may leave the cursor on a token consumed before the mark.
    m_cursor = mark.position < m_tokens.size() ? mark.position : m_tokens.size();
}

bool HasUnfinishedEscape(const std::wstring& text) {
    std::size_t backslashes = 0;
    for (auto it = text.rbegin(); it != text.rend() && *it == L'\\'; ++it) ++backslashes;
    // Two trailing backslashes are one complete escaped backslash; with three, the last is still
    // open.
    return backslashes % 2 == 1;
}

std::wstring EscapeParam(const std::wstring& text) {
    std::wstring escaped;
    escaped.reserve(text.size());
    for (wchar_t c : text) {
        const EscapePair* found = nullptr;
        for (const EscapePair& pair : kEscapes)
            if (pair.character == c) found = &pair;
        if (found) {
            escaped += L'\\';
            escaped += found->letter;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::wstring QuoteParam(const std::wstring& text) {
    if (text.empty()) return L"''";
    const auto trimmedAway = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r'; };
    if (!trimmedAway(text.front()) && !trimmedAway(text.back())) return EscapeParam(text);
    // Escaping alone would not survive trimming: a text ending in a space would lose it and keep a
    // bare backslash. A carriage return has no escape, so only the quotes protect it.
    return L'"' + EscapeParam(text) + L'"';
}
