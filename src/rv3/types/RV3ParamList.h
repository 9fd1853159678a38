#pragma once
// The parameters of one script command line, cut into tokens once and then
// read by the command's bound serializer: positional values at a cursor, and
// named values wherever they stand among the tokens not yet taken. Each token
// is taken at most once; every taking is logged so that a reader can go back
// to a mark and give back what it took when a later read runs out of tokens.
//
// Text form of one command's parameters (UTF-16 code units):
//   tokens are separated by runs of spaces and tabs; a tab after token text
//   (outside quotes) belongs to the token;
//   '...' and "..." quote a token; the other quote is ordinary inside them,
//   and a closing quote ends the token even when nothing came between;
//   a double quote inside an unquoted word ends the word and is dropped,
//   a single quote there is ordinary;
//   a backslash escapes one of: t (tab), n (line feed), space, ", ', \ ;
//   any other escaped character is an error, inside quotes too.
// EscapeParam writes exactly these six escapes, so a space followed by the
// escaped form of a text reads back as one token equal to that text.

#include <cstddef>
#include <string>
#include <vector>

class RV3ParamList {
public:
    // Token positions are indices; the end position is the token count.
    using Position = std::size_t;

    struct Token {
        std::wstring text;              // quotes removed, escapes resolved; may be empty
        bool         available = true;  // false while the token is consumed
    };

    // Where a reader stood: the cursor and how many takings were logged.
    struct Mark {
        Position    position;
        std::size_t logLength;
    };

    // Tokenizes text; malformed text raises RV3Exception.
    explicit RV3ParamList(const std::wstring& text);

    // True when the cursor stands past the last token.
    bool AtEnd() const { return m_cursor == m_tokens.size(); }
    // The text of the token under the cursor; only when not at the end.
    const std::wstring& CurrentText() const { return m_tokens[m_cursor].text; }
    // The cursor and the current log length.
    Mark GetMark() const { return {m_cursor, m_log.size()}; }

    // Moves one token on, then past every consumed token; nothing at the end.
    void SkipConsumed();
    // Puts the cursor on position, then past every consumed token.
    void SeekFrom(Position position);
    // Puts the cursor on the first available token of the whole list.
    void Rewind() { SeekFrom(0); }
    // Consumes and logs, in text order, every available token from the
    // mark's position up to the cursor (not including it).
    void ConsumeFrom(const Mark& mark);
    // Gives back, last first, every token consumed since the mark, then puts
    // the cursor on the mark's position exactly.
    void Restore(const Mark& mark);

    const std::vector<Token>& Tokens() const { return m_tokens; }
    Position Cursor() const { return m_cursor; }

private:
    std::vector<Token>    m_tokens;  // never grows or shrinks after construction
    std::vector<Position> m_log;     // consumed tokens, oldest first
    Position              m_cursor = 0;
};

// True when text ends in an odd number of backslashes: its last backslash
// still waits for the character it escapes (the line continues).
bool HasUnfinishedEscape(const std::wstring& text);

// text with tab, line feed, space, both quotes and backslash escaped; every
// other code unit (carriage return included) is copied unchanged.
std::wstring EscapeParam(const std::wstring& text);

// text as one parameter of a line written to be read back: the empty text as
// '', a text that the trimming of script lines would cut at either end (a
// blank, tab or carriage return first or last) in double quotes, escaped.
std::wstring QuoteParam(const std::wstring& text);
