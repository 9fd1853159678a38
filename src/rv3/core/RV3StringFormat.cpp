// printf-style formatting for narrow and wide text. Each thread formats into
// buffers of its own, so the sound worker and the main thread can build
// messages at the same time.
//
// The wide formatter is our own: the C library reads "%s" in a wide format
// as a narrow string and fails as a whole when output would not fit, while
// the engine's formats pass wide strings to "%s" and expect long output to be
// cut. Numbers are still formatted by the C library, one conversion at a time.

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

constexpr std::size_t kBufferSize = kRV3FormatMaxLength + 1;

thread_local char t_narrowBuffer[kBufferSize];
thread_local std::wstring t_wideBuffer;

// Keeps width and precision far beyond the output limit while stopping a
// format's digits from overflowing int.
constexpr int kMaxFieldSize = 1 << 20;

std::string FormatNarrowV(const char* format, va_list args) {
    const int length = std::vsnprintf(t_narrowBuffer, kBufferSize, format, args);
    if (length < 0) return std::string();
    return std::string(t_narrowBuffer, std::min<std::size_t>(static_cast<std::size_t>(length), kRV3FormatMaxLength));
}

enum class Length { None, Char, Short, Long, LongLong, IntMax, Size, PtrDiff, LongDouble, Int32 };

struct Conversion {
    std::string flags;
    int width = -1;
    int precision = -1;
    bool leftAlign = false;
    Length length = Length::None;
    bool wideLength = false;   // "l" or "w": wide text for %s/%c
    bool narrowLength = false; // "h": narrow text for %s/%c
};

// Length modifiers, longest spelling first so "ll" and "I64" win over "l"/"I".
struct LengthSpelling {
    const wchar_t* text;
    Length length;
};
constexpr LengthSpelling kLengths[] = {
    {L"hh", Length::Char},   {L"ll", Length::LongLong}, {L"I64", Length::LongLong}, {L"I32", Length::Int32},
    {L"h", Length::Short},   {L"l", Length::Long},      {L"w", Length::Long},       {L"q", Length::LongLong},
    {L"j", Length::IntMax},  {L"z", Length::Size},      {L"I", Length::Size},       {L"t", Length::PtrDiff},
    {L"L", Length::LongDouble},
};

const char* CLength(Length length) {
    switch (length) {
        case Length::Char: return "hh";
        case Length::Short: return "h";
        case Length::Long: return "l";
        case Length::LongLong: return "ll";
        case Length::IntMax: return "j";
        case Length::Size: return "z";
        case Length::PtrDiff: return "t";
        case Length::LongDouble: return "L";
        case Length::None:
        case Length::Int32: return "";
    }
    return "";
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

int ReadNumber(const wchar_t*& p) {
    int value = 0;
    for (; IsDigit(*p); ++p) value = std::min(kMaxFieldSize, value * 10 + (*p - L'0'));
    return value;
}

class WideFormatter {
public:
    WideFormatter(std::wstring& out, va_list args) : m_out(out) { va_copy(m_args, args); }
    ~WideFormatter() { va_end(m_args); }
    WideFormatter(const WideFormatter&) = delete;
    WideFormatter& operator=(const WideFormatter&) = delete;

    void Run(const wchar_t* format) {
        for (const wchar_t* p = format; *p && !Full(); ++p) {
            if (*p != L'%') {
                Put(*p);
                continue;
            }
            const wchar_t* start = p;
            Conversion conv;
            ++p;
            ReadFlags(p, conv);
            ReadWidth(p, conv);
            ReadPrecision(p, conv);
            ReadLength(p, conv);
            if (*p == 0) {
                PutRange(start, p);
                return;
            }
            if (!Convert(*p, conv)) PutRange(start, p + 1);
        }
    }

private:
    bool Full() const { return m_out.size() >= kRV3FormatMaxLength; }
    void Put(wchar_t c) {
        if (!Full()) m_out.push_back(c);
    }
    void PutRange(const wchar_t* first, const wchar_t* last) {
        for (; first != last; ++first) Put(*first);
    }

    void ReadFlags(const wchar_t*& p, Conversion& conv) {
        for (; *p == L'-' || *p == L'+' || *p == L' ' || *p == L'#' || *p == L'0'; ++p) {
            conv.flags.push_back(static_cast<char>(*p));
            if (*p == L'-') conv.leftAlign = true;
        }
    }

    void ReadWidth(const wchar_t*& p, Conversion& conv) {
        if (*p == L'*') {
            ++p;
            int width = va_arg(m_args, int);
            if (width < 0) {
                // A negative width from the arguments means left alignment.
                conv.leftAlign = true;
                conv.flags.push_back('-');
                width = width == INT_MIN ? kMaxFieldSize : -width;
            }
            conv.width = std::min(kMaxFieldSize, width);
        } else if (IsDigit(*p)) {
            conv.width = ReadNumber(p);
        }
    }

    void ReadPrecision(const wchar_t*& p, Conversion& conv) {
        if (*p != L'.') return;
        ++p;
        if (*p == L'*') {
            ++p;
            const int precision = va_arg(m_args, int);
            conv.precision = precision < 0 ? -1 : std::min(kMaxFieldSize, precision);
        } else {
            conv.precision = ReadNumber(p);
        }
    }

    void ReadLength(const wchar_t*& p, Conversion& conv) {
        for (const LengthSpelling& spelling : kLengths) {
            const std::wstring_view text(spelling.text);
            if (std::wstring_view(p).substr(0, text.size()) != text) continue;
            conv.length = spelling.length;
            conv.wideLength = (text == L"l" || text == L"w");
            conv.narrowLength = (text == L"h");
            p += text.size();
            return;
        }
    }

    // Returns false for a conversion character it does not know; the caller
    // then copies the conversion as written.
    bool Convert(wchar_t type, const Conversion& conv) {
        switch (type) {
            case L'%': Put(L'%'); return true;
            case L's': return PutString(conv, !conv.narrowLength);
            case L'S': return PutString(conv, conv.wideLength);
            case L'c': return PutChar(conv, !conv.narrowLength);
            case L'C': return PutChar(conv, conv.wideLength);
            case L'd': case L'i': return PutSigned(conv, static_cast<char>(type));
            case L'o': case L'u': case L'x': case L'X': return PutUnsigned(conv, static_cast<char>(type));
            case L'e': case L'E': case L'f': case L'F': case L'g': case L'G': case L'a': case L'A':
                return PutFloat(conv, static_cast<char>(type));
            case L'p': return PutNumber(conv, 'p', va_arg(m_args, void*));
            case L'n': va_arg(m_args, void*); return true;  // writing through arguments is never wanted
            default: return false;
        }
    }

    void PutPadded(const std::wstring& text, const Conversion& conv) {
        const std::size_t width = conv.width > 0 ? static_cast<std::size_t>(conv.width) : 0;
        const std::size_t padding = width > text.size() ? width - text.size() : 0;
        if (!conv.leftAlign)
            for (std::size_t i = 0; i < padding && !Full(); ++i) Put(L' ');
        for (wchar_t c : text) Put(c);
        if (conv.leftAlign)
            for (std::size_t i = 0; i < padding && !Full(); ++i) Put(L' ');
    }

    // Narrow text in a wide format is UTF-8 by the engine's convention; bytes
    // that are not fall back to one character each rather than failing.
    static std::wstring WidenNarrow(const char* text) {
        const std::string narrow(text);
        try {
            return ToWide(narrow);
        } catch (const RV3UnicodeException&) {
            return std::wstring(narrow.begin(), narrow.end());
        }
    }

    bool PutString(const Conversion& conv, bool wide) {
        std::wstring text;
        if (wide) {
            const wchar_t* s = va_arg(m_args, const wchar_t*);
            text = s ? s : L"(null)";
        } else {
            const char* s = va_arg(m_args, const char*);
            text = s ? WidenNarrow(s) : L"(null)";
        }
        if (conv.precision >= 0 && text.size() > static_cast<std::size_t>(conv.precision))
            text.resize(static_cast<std::size_t>(conv.precision));
        PutPadded(text, conv);
        return true;
    }

    bool PutChar(const Conversion& conv, bool wide) {
        const int value = va_arg(m_args, int);
        const wchar_t c = wide ? static_cast<wchar_t>(value & 0xFFFF) : static_cast<wchar_t>(static_cast<unsigned char>(value));
        PutPadded(std::wstring(1, c), conv);
        return true;
    }

    bool PutSigned(const Conversion& conv, char type) {
        switch (conv.length) {
            case Length::Long: return PutNumber(conv, type, va_arg(m_args, long));
            case Length::LongLong: return PutNumber(conv, type, va_arg(m_args, long long));
            case Length::IntMax: return PutNumber(conv, type, va_arg(m_args, intmax_t));
            case Length::Size:
            case Length::PtrDiff: return PutNumber(conv, type, va_arg(m_args, ptrdiff_t));
            default: return PutNumber(conv, type, va_arg(m_args, int));
        }
    }

    bool PutUnsigned(const Conversion& conv, char type) {
        switch (conv.length) {
            case Length::Long: return PutNumber(conv, type, va_arg(m_args, unsigned long));
            case Length::LongLong: return PutNumber(conv, type, va_arg(m_args, unsigned long long));
            case Length::IntMax: return PutNumber(conv, type, va_arg(m_args, uintmax_t));
            case Length::Size:
            case Length::PtrDiff: return PutNumber(conv, type, va_arg(m_args, size_t));
            default: return PutNumber(conv, type, va_arg(m_args, unsigned int));
        }
    }

    bool PutFloat(const Conversion& conv, char type) {
        if (conv.length == Length::LongDouble) return PutNumber(conv, type, va_arg(m_args, long double));
        return PutNumber(conv, type, va_arg(m_args, double));
    }

    // One numeric conversion through the C library, rebuilt with the width and
    // precision already resolved.
    template <typename T>
    bool PutNumber(const Conversion& conv, char type, T value) {
        std::string spec = "%" + conv.flags;
        if (conv.width >= 0) spec += std::to_string(conv.width);
        if (conv.precision >= 0) spec += "." + std::to_string(conv.precision);
        if (type != 'p') spec += CLength(conv.length);
        spec.push_back(type);

        char small[128];
        int length = std::snprintf(small, sizeof small, spec.c_str(), value);
        if (length < 0) return true;
        std::string text;
        if (static_cast<std::size_t>(length) < sizeof small) {
            text.assign(small, static_cast<std::size_t>(length));
        } else {
            text.resize(static_cast<std::size_t>(length) + 1);
            length = std::snprintf(text.data(), text.size(), spec.c_str(), value);
            text.resize(length < 0 ? 0 : static_cast<std::size_t>(length));
        }
        for (char c : text) Put(static_cast<wchar_t>(static_cast<unsigned char>(c)));
        return true;
    }

    std::wstring& m_out;
    va_list m_args;
};

std::wstring FormatWideV(const wchar_t* format, va_list args) {
    t_wideBuffer.clear();
    t_wideBuffer.reserve(kBufferSize);
    WideFormatter(t_wideBuffer, args).Run(format);
    return t_wideBuffer;
}

}  // namespace

std::string FormatString(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string result = FormatNarrowV(format, args);
    va_end(args);
    return result;
}

void FormatString(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    out = FormatNarrowV(format, args);
    va_end(args);
}

std::wstring FormatWString(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    std::wstring result = FormatWideV(format, args);
    va_end(args);
    return result;
}

void FormatWString(std::wstring& out, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    out = FormatWideV(format, args);
    va_end(args);
}
