/*
 * Builds each error's wide and UTF-8 text once, in the constructor, so later reads only hand out
 * stored strings. Describe reaches the class name through the virtual TypeName, which lets one
 * body serve the whole family. The macro supplies the members that the header's macro declares,
 * while RV3LanguageException leaves its UTF-8 text to std::runtime_error.
 */
#include "rv3/core/RV3Exception.h"

#include <utility>

#include "rv3/core/RV3StringUtils.h"

RV3Exception::RV3Exception(const std::wstring& message, const char* sourceFile, int32_t line)
    : m_wideMessage(message), m_narrowMessage(ToUTF8(message)), m_sourceFile(sourceFile), m_line(line) {}

RV3Exception::RV3Exception(const std::string& message, const char* sourceFile, int32_t line)
    : m_wideMessage(ToWide(message)), m_narrowMessage(message), m_sourceFile(sourceFile), m_line(line) {}

RV3Exception::~RV3Exception() = default;

// Nothing is converted here, which is what keeps the noexcept promise; the pointer lasts only as
// long as the exception object.
const char* RV3Exception::what() const noexcept { return m_narrowMessage.c_str(); }

const char* RV3Exception::TypeName() const { return "RV3Exception"; }

const std::wstring& RV3Exception::WideMessage() const { return m_wideMessage; }

std::wstring RV3Exception::Describe() const {
    std::wstring text = ToWide(TypeName());
    text += L": ";
    text += m_wideMessage;
    text += L" (";
    // A null source name shows as empty text, for example "(:12)".
    text += ToWide(m_sourceFile ? m_sourceFile : "");
    text += L":";
    // The line is shown as an unsigned number, as the original reports did.
    const std::string digits = std::to_string(static_cast<uint32_t>(m_line));
    // Decimal digits are ASCII, so each char widens to the same character; a line of -1 would read
    // 4294967295.
    text.append(digits.begin(), digits.end());
    text += L")";
    return text;
}

// Each class declared with RV3_DECLARE_EXCEPTION needs its line below, since its destructor and
// TypeName have no other body and the program would not link.
#define RV3_DEFINE_EXCEPTION(Name, TypeText)                   \
    Name::~Name() = default;                                   \
    const char* Name::TypeName() const { return TypeText; }

RV3_DEFINE_EXCEPTION(RV3UnicodeException, "RV3UnicodeException")
RV3_DEFINE_EXCEPTION(RV3XMLException, "RV3XMLException")
RV3_DEFINE_EXCEPTION(RV3ScriptException, "RV3ScriptException")
RV3_DEFINE_EXCEPTION(RV3ExceptionUnexpectedEndOfParams, "RV3ExceptionUnexpectedEndOfParams")
RV3_DEFINE_EXCEPTION(RV3FontManagerException, "RV3FontManagerException")
RV3_DEFINE_EXCEPTION(RV3SavedGameException, "RV3SavedGameException")
RV3_DEFINE_EXCEPTION(KVScenarioLoadRecoverableException, "KVScenarioLoadRecoverableException")
RV3_DEFINE_EXCEPTION(Win32Exception, "Win32Exception")

#undef RV3_DEFINE_EXCEPTION

RV3XMLParsingException::RV3XMLParsingException(const std::wstring& message, int32_t position, const char* sourceFile,
                                               int32_t line)
    : RV3XMLException(message, sourceFile, line), m_position(position) {}

RV3XMLParsingException::~RV3XMLParsingException() = default;

RV3ValueException::RV3ValueException(const std::wstring& message, std::wstring reason, const char* sourceFile,
                                     int32_t line)
    : RV3Exception(message, sourceFile, line), m_reason(std::move(reason)) {}

RV3ValueException::~RV3ValueException() = default;

RV3LanguageException::RV3LanguageException(const std::wstring& message) : std::runtime_error(ToUTF8(message)) {}

RV3LanguageException::~RV3LanguageException() = default;
