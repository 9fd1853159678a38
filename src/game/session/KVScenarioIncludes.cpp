/*
 * Finds, opens and parses the documents that a scenario document includes, and refuses a name or
 * file that breaks the include rules. Enter turns the name into its resolved form, holds that
 * against the top document and the stack of open includes, reads the file and then pushes the
 * name. Each successful Enter needs one Leave, which pops the innermost name, because the depth
 * limit and the check for self-inclusion both rest on that stack. Refusals leave as one exception
 * type carrying the file and the reason.
 */
#include "game/session/KVScenarioIncludes.h"

#include <algorithm>
#include <ios>
#include <memory>
#include <sstream>

#include "game/session/KVGameText.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityFiles.h"
#include "rv3/files/RV3File.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/files/RV3FileReference.h"
#include "rv3/files/RV3FileSystem.h"

namespace {

constexpr uint32_t kTextIncludeError = 1811;

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

[[noreturn]] void Refuse(const std::wstring& file, const std::wstring& error) {
    RV3_THROW(KVScenarioLoadRecoverableException, KVScenarioIncludes::RefusalText(file, error), "KVGame");
}

}  // namespace

KVScenarioIncludes::KVScenarioIncludes(RV3FileManager* files) : m_files(files) {}

KVScenarioIncludes::KVScenarioIncludes(RV3FileManager* files, const std::wstring& topFile)
    : m_files(files), m_top(ResolvedName(topFile)) {}

std::wstring KVScenarioIncludes::RefusalText(const std::wstring& file, const std::wstring& error) {
    std::wstring text = KVGameText(kTextIncludeError);
    ReplaceAll(text, L"%FILE%", file);
    ReplaceAll(text, L"%ERROR%", error);
    return text;
}

// Walks the name part by part and joins what is left with "/": "Data\.\Maps//A.XML" gives
// "data/maps/a.xml".
std::wstring KVScenarioIncludes::ResolvedName(const std::wstring& file) {
    // A drive or a home folder makes a name absolute as surely as a leading separator.
    if (file.empty() || IsSeparator(file.front()) || file.front() == L'~' || file.find(L':') != std::wstring::npos)
        return std::wstring();
    std::wstring resolved;
    size_t start = 0;
    while (start <= file.size()) {
        size_t end = start;
        while (end < file.size() && !IsSeparator(file[end])) ++end;
        const std::wstring part = file.substr(start, end - start);
        if (part == L"..") return std::wstring();
        if (!part.empty() && part != L".") {
            if (!resolved.empty()) resolved += L'/';
            for (wchar_t c : part) resolved += (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
        }
        start = end + 1;
    }
    return resolved;
}

RV3XMLTree KVScenarioIncludes::Enter(const std::wstring& file) {
    const std::wstring resolved = ResolvedName(file);
    if (resolved.empty())
        Refuse(file, L"An included file must be named by a relative path inside the game's data folders, without \"..\".");
    // The resolved name is not empty here, so an empty m_top matches nothing.
    if (resolved == m_top || std::find(m_open.begin(), m_open.end(), resolved) != m_open.end())
        Refuse(file, L"The file is being read already: a document cannot include itself.");
    // With a limit of 8, the eighth nested include arrives at depth 7 and passes; the ninth finds
    // 8 and is refused.
    if (GetDepth() >= kMaxDepth)
        Refuse(file, FormatWString(L"Includes may be nested at most %d deep.", kMaxDepth));
    RV3XMLTree tree = Read(file);
    // Pushed only once Read has succeeded, so a refused file leaves the stack as it was and needs
    // no Leave.
    m_open.push_back(resolved);
    return tree;
}

void KVScenarioIncludes::Leave() {
    if (!m_open.empty()) m_open.pop_back();
}

RV3XMLTree KVScenarioIncludes::Read(const std::wstring& file) const {
    RV3XMLTree tree;
    try {
        RV3EntityFilePtr opened;
        if (m_files) opened.reset(m_files->Open(RV3FileReference(file), RV3_FILE_READ | RV3_FILE_BINARY).release());
        if (!opened) Refuse(file, L"The file is not in the game's data folders.");
        std::istringstream in(ReadWholeFile(*opened));
        tree.Load(in);
    } catch (const KVScenarioLoadRecoverableException&) {
        // Refuse, called in the try block, has already built the full text; passing it on keeps it
        // from being wrapped a second time.
        throw;
    } catch (const RV3Exception& error) {
        Refuse(file, ToWide(error.what()));
    } catch (const std::ios_base::failure& error) {
        Refuse(file, ToWide(error.what()));
    }
    if (tree.GetName().empty()) Refuse(file, L"The file holds no document.");
    return tree;
}
