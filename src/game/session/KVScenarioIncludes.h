#pragma once
// The files a scenario document pulls in through its "include" elements.
// A document may come from another player (a saved game), so an include may
// name only a file of the game's own data folders: a relative path without
// "..", found through the file manager (never the working folder as such),
// at most kMaxDepth documents deep, and never a file that is being read
// already (a file including itself would otherwise recurse until the stack
// runs out).

#include <cstdint>
#include <string>
#include <vector>

#include "rv3/xml/RV3XMLTree.h"

class RV3FileManager;

class KVScenarioIncludes {
public:
    static constexpr int32_t kMaxDepth = 8;

    // Enter, then Leave when the document is done, whatever happens.
    class Scope {
    public:
        Scope(KVScenarioIncludes& includes, const std::wstring& file)
            : m_includes(includes), m_tree(includes.Enter(file)) {}
        ~Scope() { m_includes.Leave(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

        const RV3XMLTree& Tree() const { return m_tree; }

    private:
        KVScenarioIncludes& m_includes;
        RV3XMLTree          m_tree;
    };

    // files may be null (nothing can be included then).
    explicit KVScenarioIncludes(RV3FileManager* files);
    // As above; topFile, the document the includes start from, counts as
    // being read (when it is named as an include would name it).
    KVScenarioIncludes(RV3FileManager* files, const std::wstring& topFile);

    // The tree of the file an "include" element names, as a document one
    // level below those open now. Raises KVScenarioLoadRecoverableException
    // (game text 1811, %FILE% and %ERROR% filled) when the name is empty or
    // absolute or has a ".." part, is not found in the game's data folders,
    // is being read already, would be one level too deep, or does not parse.
    RV3XMLTree Enter(const std::wstring& file);
    // The innermost document is done.
    void Leave();
    // How many included documents are open.
    int32_t GetDepth() const { return static_cast<int32_t>(m_open.size()); }

    // The name two spellings of one file share: "\" and "/" alike, "." and
    // empty parts dropped, ASCII letters in lower case. Empty for a name
    // that is absolute, has a ".." part or names nothing.
    static std::wstring ResolvedName(const std::wstring& file);

    // Game text 1811 for a file that cannot be included, and why.
    static std::wstring RefusalText(const std::wstring& file, const std::wstring& error);

private:
    RV3XMLTree Read(const std::wstring& file) const;

    RV3FileManager*           m_files;  // not owned
    std::wstring              m_top;    // resolved name of the top document; empty when not in the data folders
    std::vector<std::wstring> m_open;   // resolved names, outermost first
};
