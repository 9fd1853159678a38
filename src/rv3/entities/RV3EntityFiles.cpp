/*
 * Opens files of the entities archive and reads them whole, through a pointer that closes each
 * file before deleting it.
 */
#include "rv3/entities/RV3EntityFiles.h"

#include "rv3/entities/RV3EntityHost.h"
#include "rv3/files/RV3File.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/files/RV3FileReference.h"
#include "rv3/files/RV3FileSystem.h"

void RV3FileCloser::operator()(RV3File* file) const {
    if (!file) return;
    file->Close();
    delete file;
}

RV3EntityFilePtr OpenEntityFile(const RV3EntityHost* app, const std::string& path) {
    if (!app || !app->GetFileManager()) return nullptr;
    std::unique_ptr<RV3File> file =
        app->GetFileManager()->Open(RV3FileReference(path, kRV3EntitiesFileSystemId), RV3_FILE_READ | RV3_FILE_BINARY);
    // Moves ownership to the closing pointer; null stays null.
    return RV3EntityFilePtr(file.release());
}

std::string ReadWholeFile(RV3File& file, bool* complete) {
    file.Seek(0, 0);
    const int size = file.GetSize();
    // A size of zero or less gives an empty string, and the file's status alone then decides
    // complete.
    std::string bytes(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    uint32_t read = 0;
    if (size > 0) read = file.ReadRaw(static_cast<uint32_t>(size), bytes.data());
    // A count above the requested size cannot be a length, so it counts as nothing read.
    if (read > bytes.size()) read = 0;
    const bool whole = read == bytes.size() && file.GetStatus() == RV3File::kStatusOk;
    bytes.resize(read);
    if (complete) *complete = whole;
    return bytes;
}
