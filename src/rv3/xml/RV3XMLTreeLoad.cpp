// Loading a document in whichever form it was stored: RV3XMLTree::Load and
// RV3XMLTree::LoadFile.

#include <istream>
#include <memory>
#include <streambuf>
#include <string>

#include "platform/fs/FileSystem.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using Traits = std::streambuf::traits_type;

constexpr int kFastInfosetFirst  = 0xE0;
constexpr int kFastInfosetSecond = 0x00;
constexpr int kGzipFirst         = 0x1F;
constexpr int kGzipSecond        = 0x8B;

constexpr uint32_t kErrorInFile = 5;

// The octet at the buffer's position, without consuming it; -1 at the end.
// Working on the buffer, not the stream, keeps an empty input from leaving the
// stream failed, which a later reader of the same stream would trip over.
int PeekOctet(std::streambuf& in) {
    const Traits::int_type c = in.sgetc();
    return Traits::eq_int_type(c, Traits::eof()) ? -1 : static_cast<unsigned char>(Traits::to_char_type(c));
}

// The octet after the one at the buffer's position (-1 at the end), leaving
// the position where it was. Seeking back is preferred to putting back:
// some buffers (archive entries read in chunks) cannot put back across the
// edge of what they hold.
int PeekSecondOctet(std::streambuf& in) {
    // Both octets in the get area: stepping back inside it never asks the
    // buffer to put back, and a seek would make a file's buffer read again.
    if (in.in_avail() >= 2) {
        in.sbumpc();
        const int second = PeekOctet(in);
        in.sungetc();
        return second;
    }
    const std::streambuf::pos_type start = in.pubseekoff(0, std::ios_base::cur, std::ios_base::in);
    in.sbumpc();
    const int second = PeekOctet(in);
    if (start != std::streambuf::pos_type(std::streambuf::off_type(-1))) {
        if (in.pubseekpos(start, std::ios_base::in) == start) return second;
    } else if (!Traits::eq_int_type(in.sungetc(), Traits::eof())) {
        return second;
    }
    // Reading on would start one octet into the document.
    RV3_THROW(RV3Exception, std::wstring(L"Could not return to the start of the document"), "RV3XMLElement");
}

bool StartsWith(std::streambuf& in, int first, int second) {
    return PeekOctet(in) == first && PeekSecondOctet(in) == second;
}

// The entry's text with every placeholder replaced in one pass, so a value
// that itself contains a placeholder (a file named "%ERROR%.xml") stays as given.
std::wstring FillPlaceholders(const std::wstring& text, const std::wstring& file, const std::wstring& error) {
    static const std::wstring kFile  = L"%FILE%";
    static const std::wstring kError = L"%ERROR%";
    std::wstring out;
    std::size_t  position = 0;
    while (position < text.size()) {
        if (text.compare(position, kFile.size(), kFile) == 0) {
            out += file;
            position += kFile.size();
        } else if (text.compare(position, kError.size(), kError) == 0) {
            out += error;
            position += kError.size();
        } else {
            out += text[position++];
        }
    }
    return out;
}

// A message from outside the engine's family as wide text. Undecodable bytes
// become U+FFFD rather than a Unicode error that would hide the real one.
std::wstring ForeignMessage(const char* what) {
    const std::string text = what ? what : "";
    try {
        return ToWide(text);
    } catch (const RV3UnicodeException&) {
        std::wstring lenient;
        for (const char c : text) lenient += static_cast<unsigned char>(c) < 0x80 ? static_cast<wchar_t>(c) : L'\xFFFD';
        return lenient;
    }
}

[[noreturn]] void RaiseErrorInFile(const std::wstring& path, const std::wstring& error) {
    const std::wstring entry = LanguageEntryText(GetLanguage(kLanguageRV3X).GetString(kErrorInFile));
    RV3_THROW(RV3XMLException, FillPlaceholders(entry, path, error), "RV3XMLElement");
}

}  // namespace

RV3XMLTree& RV3XMLTree::Load(std::istream& in) {
    std::streambuf* buffer = in.rdbuf();
    if (buffer && StartsWith(*buffer, kFastInfosetFirst, kFastInfosetSecond)) {
        // The Fast Infoset reader arms the stream's failure exception, which
        // would fire at once on a stream some earlier read left failed.
        if (!in.good()) in.clear();
        return ReadFastInfoset(in);
    }
    return LoadText(in);
}

RV3XMLTree& RV3XMLTree::LoadFile(const std::wstring& path) {
    try {
        std::unique_ptr<std::streambuf> file = plat::fs::Current().OpenRead(ToUTF8(path));
        if (!file) RV3_THROW(RV3Exception, std::wstring(L"Could not open file"), "RV3XMLElement");
        if (StartsWith(*file, kGzipFirst, kGzipSecond))
            RV3_THROW(RV3Exception, std::wstring(L"RV3 was not built with gzip support"), "RV3XMLElement");
        std::istream in(file.get());
        return Load(in);
    } catch (const RV3Exception& error) {
        RaiseErrorInFile(path, error.WideMessage());
    } catch (const std::exception& error) {
        RaiseErrorInFile(path, ForeignMessage(error.what()));
    }
}
