/*
 * Opens a file through the resource manager's file manager and exposes the buffer of the file
 * object it holds until destruction.
 */
#include "rv3/resources/RV3ResourceFile.h"

#include "rv3/core/RV3Exception.h"
#include "rv3/files/RV3File.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/files/RV3FileReference.h"
#include "rv3/files/RV3FileSystem.h"
#include "rv3/resources/RV3ResourceManager.h"

RV3ResourceFile::RV3ResourceFile(const std::string& name) {
    RV3FileManager* files = RV3ResourceManager::CurrentFileManager();
    if (!files) return;
    m_file = files->Open(RV3FileReference(name), RV3_FILE_READ | RV3_FILE_BINARY);
    if (!m_file) return;
    const int size = m_file->GetSize();
    m_size = size > 0 ? static_cast<uint32_t>(size) : 0;
    m_data = m_size ? m_file->GetBuffer() : nullptr;
    // Keeps size and pointer in step: a non-zero size never comes with a null pointer.
    if (!m_data) m_size = 0;
}

RV3ResourceFile::~RV3ResourceFile() {
    if (!m_file) return;
    // Destructors are noexcept by default, so an exception leaving this one would end the program.
    try {
        m_file->Close();
    } catch (const RV3Exception&) {
        // Closing twice is the only failure, and this object closes once.
    }
}
