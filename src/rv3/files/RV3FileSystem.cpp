/*
 * Supplies the defaults a file system inherits when it has no folders to list or create, no links
 * to check and nothing to close. The UTF-8 Exists forwards to the wide one, so a subclass need
 * only implement that; the two CreateFolder forms are independent.
 */
#include "rv3/files/RV3FileSystem.h"

#include <utility>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

RV3FileSystem::RV3FileSystem(std::wstring root) : m_root(std::move(root)) {}

RV3FileSystem::~RV3FileSystem() = default;

int RV3FileSystem::Close() { return 1; }

bool RV3FileSystem::Exists(const std::string& path) { return Exists(ToWide(path)); }

bool RV3FileSystem::LiesInside(const std::wstring&) { return true; }

std::string RV3FileSystem::Refusal(const std::wstring&) { return std::string(); }

int RV3FileSystem::ListFolders(const std::string&, std::vector<std::string>&) { return 0; }

int RV3FileSystem::CreateFolder(const std::wstring&) { return 0; }

int RV3FileSystem::CreateFolder(const std::string&) { return 0; }

void RV3FileSystem::SetRoot(const std::wstring& root) { m_root = root; }

const std::wstring& RV3FileSystem::GetRoot() const { return m_root; }

void RV3FileSystem::SetId(uint32_t id) {
    // Id 0 means unset, so storing 0 leaves the system open to a later id.
    if (m_id != 0)
        RV3_THROW(RV3Exception,
                  FormatWString(L"Cannot set file system ID (%d). ID already set (%d).", static_cast<int>(id),
                                static_cast<int>(m_id)),
                  "rv3\\files\\RV3FileSystem");
    m_id = id;
}
