#pragma once
// The engine's error family. Every failure the engine or the game reports is
// one of these, carrying its message both as wide text and as UTF-8, plus the
// literal source name and line of the throw (see RV3_THROW in RV3Base.h).
// The string tables raise RV3LanguageException, which deliberately stands
// outside the family so that handlers for RV3Exception do not swallow it.

#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>

class RV3Exception : public std::exception {
public:
    // Keeps the wide message and computes its UTF-8 form.
    RV3Exception(const std::wstring& message, const char* sourceFile, int32_t line);
    // Keeps the UTF-8 message and decodes its wide form; malformed UTF-8 makes
    // this constructor raise RV3UnicodeException instead.
    RV3Exception(const std::string& message, const char* sourceFile, int32_t line);
    RV3Exception(const RV3Exception&) = default;
    RV3Exception& operator=(const RV3Exception&) = default;
    ~RV3Exception() override;

    // The UTF-8 message.
    const char* what() const noexcept override;
    // The class's own name, shown first by Describe.
    virtual const char* TypeName() const;
    // The message as wide text.
    virtual const std::wstring& WideMessage() const;
    // "TypeName: message (source:line)".
    virtual std::wstring Describe() const;

    const std::string& NarrowMessage() const { return m_narrowMessage; }
    const char* SourceFile() const { return m_sourceFile; }
    int32_t Line() const { return m_line; }

private:
    std::wstring m_wideMessage;
    std::string m_narrowMessage;
    const char* m_sourceFile;  // a literal: kept, never copied
    int32_t m_line;
};

// Members of the family that differ only in their type name, so that catch
// sites can tell the kinds of failure apart.
#define RV3_DECLARE_EXCEPTION(Name, Base)             \
    class Name : public Base {                        \
    public:                                           \
        using Base::Base;                             \
        ~Name() override;                             \
        const char* TypeName() const override;        \
    }

RV3_DECLARE_EXCEPTION(RV3UnicodeException, RV3Exception);
RV3_DECLARE_EXCEPTION(RV3XMLException, RV3Exception);
RV3_DECLARE_EXCEPTION(RV3ScriptException, RV3Exception);
RV3_DECLARE_EXCEPTION(RV3ExceptionUnexpectedEndOfParams, RV3Exception);
RV3_DECLARE_EXCEPTION(RV3FontManagerException, RV3Exception);
RV3_DECLARE_EXCEPTION(RV3SavedGameException, RV3Exception);
RV3_DECLARE_EXCEPTION(KVScenarioLoadRecoverableException, RV3Exception);
RV3_DECLARE_EXCEPTION(Win32Exception, RV3Exception);

#undef RV3_DECLARE_EXCEPTION

// Raised by the text XML parser with the 0-based index in the parsed text at
// which it stopped; the caller turns it into a positioned RV3XMLException.
// It reports its base's type name, so users only ever see "RV3XMLException".
class RV3XMLParsingException : public RV3XMLException {
public:
    RV3XMLParsingException(const std::wstring& message, int32_t position, const char* sourceFile, int32_t line);
    ~RV3XMLParsingException() override;

    // Index in the parsed text where the error was found.
    int32_t Position() const { return m_position; }

private:
    int32_t m_position;
};

// A value of a document that is not of the kind its reader needs. The message
// is the engine's own text; the reason says in plain words what the value
// should be, for the person who wrote the file (a reader that names the
// element and its value shows that instead of the engine's text). It reports
// its base's type name.
class RV3ValueException : public RV3Exception {
public:
    RV3ValueException(const std::wstring& message, std::wstring reason, const char* sourceFile, int32_t line);
    ~RV3ValueException() override;

    const std::wstring& Reason() const { return m_reason; }

private:
    std::wstring m_reason;
};

// Raised by the language string tables; what() gives the UTF-8 text. It
// carries no source name or line.
class RV3LanguageException : public std::runtime_error {
public:
    explicit RV3LanguageException(const std::wstring& message);
    RV3LanguageException(const RV3LanguageException&) = default;
    ~RV3LanguageException() override;
};
