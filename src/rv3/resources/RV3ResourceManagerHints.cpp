/*
 * Parses a hints file into per-texture hints and keeps the named boolean settings that those hints
 * depend on. LoadTextureHints turns each hint node into one RV3TextureHint and attaches a copy of
 * it to the textures the node names. A requirement is stored as a pointer to its setting's value,
 * so a later SetHintSetting is seen through hints loaded earlier. HintSetting creates a missing
 * setting, while FindHintSetting only looks one up.
 */
#include "rv3/resources/RV3ResourceManager.h"

#include <memory>
#include <string>

#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/files/RV3File.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/files/RV3FileReference.h"
#include "rv3/files/RV3FileSystem.h"
#include "rv3/resources/RV3ResourceHost.h"
#include "rv3/resources/RV3TextureHint.h"
#include "rv3/resources/RV3TextureResource.h"
#include "rv3/types/RV3ValueKind.h"

namespace {

// Closes the hints file on every way out, a parse error included.
struct ClosingFile {
    std::unique_ptr<RV3File> file;
    ~ClosingFile() {
        if (file) file->Close();
    }
};

// The first child of that name, searched from the hint's first child.
RV3ConfigNode* FirstChild(RV3ConfigNode& hint, const char* name) {
    hint.Rewind();
    return hint.FindChild(name) ? hint.CurrentChild() : nullptr;
}

}  // namespace

bool RV3ResourceManager::LoadTextureHints(const std::string& path) {
    RV3FileManager* files = m_app ? m_app->GetFileManager() : nullptr;
    if (!files) return false;
    ClosingFile opened{files->Open(RV3FileReference(path), RV3_FILE_READ | RV3_FILE_BINARY)};
    if (!opened.file) return false;
    RV3ConfigNode root(m_app, std::string(), 0);
    if (!root.ParseStream(opened.file.get(), "texturehints", 0, path)) return false;

    root.Rewind();
    while (root.FindChild("hint")) {
        RV3ConfigNode& node = *root.CurrentChild();
        RV3TextureHint hint;
        if (RV3ConfigNode* child = FirstChild(node, "usemipmaps"))
            child->GetValues(&hint.useMipMaps, RV3ValueBool, 1, 1);
        if (RV3ConfigNode* child = FirstChild(node, "allowcleanup"))
            child->GetValues(&hint.allowCleanup, RV3ValueBool, 1, 1);
        if (RV3ConfigNode* child = FirstChild(node, "require")) {
            std::string name;
            child->GetValues(&name, RV3ValueString, sizeof(std::string), 1);
            hint.requirements.push_back(HintSetting(name));
        }
        // The searches above moved the node's child position, so it goes back to the start here.
        // Unlike require, of which only the first is read, lod may repeat and keeps its file
        // order.
        node.Rewind();
        while (node.FindChild("lod")) {
            RV3TextureHint::Lod lod;
            node.Scan("%f %d", &lod.threshold, &lod.shift);
            hint.lods.push_back(lod);
        }
        // Those that must stay loaded are also kept from the clean-up.
        const uint32_t flags = hint.allowCleanup ? kRegisterOnly : kRegisterOnly | kKeep;
        // The lod loop runs until nothing more matches; without this rewind, file names standing
        // before that point would be missed.
        node.Rewind();
        while (node.FindChild("filename")) {
            std::string fileName;
            node.CurrentChild()->GetValues(&fileName, RV3ValueString, sizeof(std::string), 1);
            // A texture obtained here is given back by the DecRef below; a null one is skipped and
            // does not fail the load.
            RV3TextureResource* texture = GetTexture(fileName, flags);
            if (!texture) continue;
            // The first hint that names a texture wins.
            if (!texture->GetHint()) texture->SetHint(std::make_unique<RV3TextureHint>(hint));
            texture->DecRef();
        }
    }
    return true;
}

void RV3ResourceManager::SetHintSetting(const std::string& name, bool value) { *HintSetting(name) = value; }

const bool* RV3ResourceManager::FindHintSetting(const std::string& name) const {
    const auto found = m_hintSettings.find(name);
    return found == m_hintSettings.end() ? nullptr : &found->second;
}

bool* RV3ResourceManager::HintSetting(const std::string& name) {
    // An existing entry is left alone by emplace, so a value set before the file is loaded
    // survives; a new name starts as false.
    return &m_hintSettings.emplace(name, false).first->second;
}
