/*
 * Runs engine code on fuzz inputs against one shared set-up with a null graphics backend. The
 * set-up is built on first use and kept for the process, while a Session adds what belongs to a
 * single input: a memory disk, a resource manager and an entity manager. A Session plugs its
 * managers into the shared application and its destructor takes them out again, so sessions must
 * follow one another and not overlap. The helpers turn input bytes into files and treat an
 * RV3Exception from parsing as an ordinary rejection; other exceptions pass through.
 */
#include "FuzzEngine.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "FuzzTargets.h"
#include "platform/fs/FileSystem.h"
#include "platform/gfx9/CallLog.h"
#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/null/NullBackend.h"
#include "platform/null/MemoryFileSystem.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/app/RV3App.h"
#include "rv3/app/RV3Display.h"
#include "rv3/app/RV3EngineEntityClasses.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityFiles.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/files/RV3AppStrings.h"
#include "rv3/files/RV3Buffer.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/gui/text/RV3FontManager.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/types/RV3ExpressionManager.h"
#include "rv3/win32/RV3Win32FileSystem.h"

namespace fuzz {

namespace {

constexpr uint32_t kDeviceSide = 16;
constexpr uint32_t kLargestTexture = 256;
constexpr uint32_t kScratchSystemId = RV3MakeId("FONT");

// A new folder of this process under the system's temporary folder (named
// after the clock, so that fuzzers running side by side never share one).
const std::filesystem::path& ScratchFolder() {
    // create_directory returns false when the folder already exists, and the loop then tries the
    // next number: if 1000 is taken, 1001 follows. Other failures throw and end the loop.
    static const std::filesystem::path folder = [] {
        const auto base = std::filesystem::temp_directory_path();
        for (auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();; ++stamp) {
            std::filesystem::path made = base / ("kestrion-fuzz-" + std::to_string(stamp));
            if (std::filesystem::create_directory(made)) return made;
        }
    }();
    return folder;
}

}  // namespace

// What every input shares; made on first use and kept for the process.
struct Base {
    // The order matters: the null backend and its texture limits are set before the display and
    // device are made, the file systems are mounted before the application gets the file manager,
    // and the expression and shader managers are initialized last, against an application that
    // already has its files and display.
    Base() {
        LoadStrings();
        gfx9::SetBackend(gfx9::Backend::Null);
        gfx9::D3DCAPS9 caps = gfx9::null::DefaultCaps();
        caps.MaxTextureWidth = kLargestTexture;
        caps.MaxTextureHeight = kLargestTexture;
        gfx9::null::SetCaps(gfx9::D3DDEVTYPE_HAL, caps);
        display.Init();
        display.SetDevice(gfx9::null::CreateTestDevice(kDeviceSide, kDeviceSide));
        // A log that grew with every input would hold memory past each one,
        // which libFuzzer takes for a leak worth a full search.
        display.GetDevice()->Log().SetEnabled(false);
        files.Initialize();
        files.Mount(std::make_unique<RV3Win32FileSystem>(L""), RV3MakeId("DFLT"));
        files.Mount(std::make_unique<RV3Win32FileSystem>(L"ents"), kRV3EntitiesFileSystemId);
        files.Mount(std::make_unique<RV3Win32FileSystem>(ToWide(ScratchFolder().string())), kScratchSystemId);
        app.SetFileManager(&files);
        app.SetDisplay(&display);
        app.SetShaderManager(&shaders);
        expressions.Initialize(&app);
        app.SetExpressionManager(&expressions);
        shaders.Init(&app);
    }
    // Runs before any member is destroyed, so the shaders shut down while the application, display
    // and files still exist.
    ~Base() { shaders.Shutdown(); }

    RV3AppStrings              strings;
    // Takes the address of strings, which is therefore declared first and destroyed last.
    RV3FileManager             files{&strings};
    RV3Display                 display;
    RV3ShaderManager           shaders;
    RV3ExpressionManager       expressions;
    RV3App                     app;
};

namespace {

Base& TheBase() {
    static Base base;
    return base;
}

}  // namespace

// The disk in memory is the session's own, so an input finds no file of the one before.
struct Session::State {
    // Members are initialized in declaration order, so disk exists before current is built from
    // it, and current is destroyed before disk.
    explicit State(Base& base) : base(base), current(disk) {}

    Base&                      base;
    plat::fs::MemoryFileSystem disk;
    plat::fs::ScopedCurrent    current;
    RV3ResourceManager*      resources = nullptr;  // owned by the application
    RV3EntityManager         entities;
};

namespace {

// Interface element types load the shared interface shader when they are made.
const std::string& InterfaceShader() {
    // Read once through a C++ stream and not the engine's file system, so the real file is reached
    // even though a session's memory disk is already in place.
    static const std::string bytes = [] {
        std::ifstream in(KESTRION_FUZZ_STRINGS_DIR "/../../../data/resources/shaders/GUIBasic.shd", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    return bytes;
}

}  // namespace

// TheBase() is evaluated before State is constructed, so the shared set-up is complete before the
// first memory disk comes into play.
Session::Session(bool sharedBuffers) : m_state(std::make_unique<State>(TheBase())) {
    // Each session starts with an empty disk, so the shader has to be put there again, ahead of
    // anything that may load it.
    m_state->disk.WriteFile("resources\\shaders\\GUIBasic.shd", InterfaceShader());
    RV3App& app = m_state->base.app;
    auto resources = std::make_unique<RV3ResourceManager>();
    resources->Init(&app);
    if (sharedBuffers) {
        resources->CreateSharedVB(64 * 1024);
        resources->CreateSharedIB(4096);
        resources->CreateSharedVBForFVF(258, 256);
    }
    // The plain pointer must be taken before the move below, which leaves the unique_ptr empty.
    m_state->resources = resources.get();
    app.AdoptResourceManager(std::move(resources));
    m_state->entities.Init(&app);
    RegisterEngineEntityClasses(m_state->entities);
    app.SetEntityManager(&m_state->entities);
}

// The entities are cleared while the resource manager is still attached. The application outlives
// the session, so its pointer to the entity manager has to be reset before m_state goes away.
Session::~Session() {
    RV3App& app = m_state->base.app;
    m_state->entities.Clear();
    app.SetEntityManager(nullptr);
    app.AdoptResourceManager(nullptr);
}

void Session::PutFile(const std::string& path, const std::string& bytes) { m_state->disk.WriteFile(path, bytes); }

RV3App& Session::App() { return m_state->base.app; }

RV3ResourceManager& Session::Resources() { return *m_state->resources; }

RV3EntityManager& Session::Entities() { return m_state->entities; }

void ReadAndWriteConfig(const std::string& name, const std::string& text,
                        const std::function<void(RV3ConfigNode& root)>& parse) {
    Session session;
    session.PutFile("ents/" + name, text);
    RV3ConfigNode root(&session.App(), std::string(), 0);
    try {
        parse(root);
    } catch (const RV3Exception&) {
        return;
    }
    // Writing happens outside the try block: once a text has been accepted, an exception while
    // writing it back reaches the caller. The buffer's content is not examined.
    RV3Buffer written;
    for (const auto& element : root.Children()) element->Write(written, "");
}

void Session::LoadEntityFile(const uint8_t* data, std::size_t size) {
    // The string is built from pointer and length, so zero bytes in the input are kept. The path
    // lies under the mounted "ents" folder, and a second call in the same session writes to the
    // same path.
    PutFile("ents/fuzz.xnt", std::string(reinterpret_cast<const char*>(data), size));
    try {
        Entities().LoadAllEntityTypes();
    } catch (const RV3Exception&) {
    }
}

// The working folder belongs to the whole process. The old one is saved in the initializer, before
// the body changes it, and the destructor restores it.
FontFolder::FontFolder() : m_previous(std::filesystem::current_path().string()) {
    std::filesystem::current_path(KESTRION_FUZZ_FONTS_DIR);
}

FontFolder::~FontFolder() { std::filesystem::current_path(m_previous); }

std::string WriteScratchFile(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = ScratchFolder() / name;
    // The temporary stream closes at the end of this statement, so the file is written out before
    // its path is returned. An earlier file of the same name is replaced.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

// Gives the shared application without setting up a session, so no memory disk is installed by
// this call.
RV3App& DiskApp() { return TheBase().app; }

RV3FontManager& DejaVuFonts() {
    static RV3FontManager* fonts = [] {
        // Six faces come from four font files: italic slants the regular Sans file by a transform,
        // and bolditalic thickens the bold one.
        static const char kRegistry[] =
            "<fontregistry>\n"
            "<family><name>Sans</name>"
            "<face><style>regular</style><file>DejaVuSans.ttf</file></face>"
            "<face><style>bold</style><file>DejaVuSans-Bold.ttf</file></face>"
            "<face><style>italic</style><file>DejaVuSans.ttf</file><transform><xy>0.2</xy></transform></face>"
            "<face><style>bolditalic</style><file>DejaVuSans-Bold.ttf</file><embolden>0.04</embolden></face>"
            "</family>\n"
            "<family><name>Serif</name><face><style>regular</style><file>DejaVuSerif.ttf</file></face></family>\n"
            "<family><name>Mono</name><face><style>regular</style><file>DejaVuSansMono.ttf</file></face></family>\n"
            "</fontregistry>\n";
        WriteScratchFile("dejavu.xnt", kRegistry);
        // The registry names its fonts without a folder, so the font folder is made current around
        // LoadRegistry and left again when the lambda returns.
        FontFolder folder;
        auto* made = new RV3FontManager(&TheBase().app);  // kept for the process: glyphs outlive every input
        made->LoadRegistry("dejavu.xnt");
        return made;
    }();
    return *fonts;
}

}  // namespace fuzz
