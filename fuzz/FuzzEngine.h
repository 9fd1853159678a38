#pragma once
// The application the engine's loaders run in under fuzzing, made once per
// process: a display over a null device of 16 x 16 whose textures may be at
// most 256 texels a side (so that no input costs more than milliseconds),
// its shader manager, an expression manager, and a file manager whose disk
// ("DFLT") and entities archive ("ENTS", the folder "ents" of the disk) lie
// in a file system in memory.
//
// Each input runs inside a Session: a fresh file system in memory is the
// platform's current one, and fresh resource and entity managers are made
// for it and taken away when it ends, so nothing one input leaves is seen by
// the next.

#include <functional>
#include <memory>
#include <string>

class RV3App;
class RV3ConfigNode;
class RV3FontManager;
class RV3EntityManager;
class RV3ResourceManager;

namespace fuzz {

class Session {
public:
    // Makes the managers; shared vertex and index buffers only when asked (meshes need them).
    explicit Session(bool sharedBuffers = false);
    // Entity types first (they hold chunks of the shared buffers), then the resources.
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Stores a file on the disk in memory ("resources\shaders\x.shader"; the
    // entities archive is the folder "ents").
    void PutFile(const std::string& path, const std::string& bytes);
    // Puts the input as the one entity file and loads every type it defines;
    // a refused file leaves the types read before the refusal.
    void LoadEntityFile(const uint8_t* data, std::size_t size);

    RV3App& App();
    RV3ResourceManager& Resources();
    // With the engine's entity classes registered.
    RV3EntityManager& Entities();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Configuration text stored in the entities archive as `name` (so includes
// and requirements of itself resolve), read into a tree by `parse`, which
// may refuse it, then written back as markup.
void ReadAndWriteConfig(const std::string& name, const std::string& text,
                        const std::function<void(RV3ConfigNode& root)>& parse);

// The build's copy of the data set's fonts is the working folder while it
// lives (font registries name their files relative to it); the previous
// working folder comes back after.
class FontFolder {
public:
    FontFolder();
    ~FontFolder();
    FontFolder(const FontFolder&) = delete;
    FontFolder& operator=(const FontFolder&) = delete;

private:
    std::string m_previous;
};

// Writes bytes as the file `name` of a scratch folder of this process on the
// real disk, which the application's disk file system "FONT" reads; the path.
std::string WriteScratchFile(const std::string& name, const std::string& bytes);
// The application without a session: its file manager reads the real disk,
// the scratch folder among its systems.
RV3App& DiskApp();

// A font registry of the families "Sans", "Serif" and "Mono" over the build's
// DejaVu fonts, read once per process.
RV3FontManager& DejaVuFonts();

}  // namespace fuzz
