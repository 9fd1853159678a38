#pragma once
// An image or data file that a resource loads from: opened for binary
// reading through the application's file manager with every mounted file
// system searched, its whole content in memory, and closed again when the
// object goes.

#include <cstdint>
#include <memory>
#include <string>

class RV3File;

class RV3ResourceFile {
public:
    // Opens the file; IsOpen tells whether any file system had it (false
    // also when there is no file manager to ask).
    explicit RV3ResourceFile(const std::string& name);
    // Closes the file when one was opened.
    ~RV3ResourceFile();
    RV3ResourceFile(const RV3ResourceFile&) = delete;
    RV3ResourceFile& operator=(const RV3ResourceFile&) = delete;

    bool IsOpen() const { return m_file != nullptr; }
    // The whole content (null for an empty file) and its size in bytes.
    const uint8_t* Data() const { return m_data; }
    uint32_t Size() const { return m_size; }

private:
    std::unique_ptr<RV3File> m_file;
    const uint8_t*           m_data = nullptr;
    uint32_t                 m_size = 0;
};
