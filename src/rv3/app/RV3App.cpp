/*
 * Holds the engine together: it keeps the managers, runs each frame's update and drawing, and
 * passes requests from windows and scripts to the manager concerned. A manager that can be lent
 * has two pointers, one that owns and one that is current; the rest of the code uses the current
 * one, and the owning one decides what gets deleted. Drawing checks the device first, draws the
 * window tree with render objects locked, then unlocks them for the game's post-draw work and
 * presents. Teardown follows a fixed order, with scripts and game gone before the managers.
 */
#include "rv3/app/RV3App.h"

#include <exception>
#include <ostream>
#include <string>
#include <utility>

#include "platform/EmbeddedResource.h"
#include "platform/SystemInfo.h"
#include "platform/gfx9/D3DXBuffer.h"
#include "platform/gfx9/D3DXTexture.h"
#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/Gfx9Ref.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/app/RV3Display.h"
#include "rv3/app/RV3EngineEntityClasses.h"
#include "rv3/app/RV3Game.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/gui/RV3EntityGUIScene.h"
#include "rv3/gui/RV3RootWindow.h"
#include "rv3/resources/RV3RenderTextureResource.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/resources/RV3ScreenResource.h"
#include "rv3/sound/RV3SoundManager.h"
#include "rv3/types/RV3ExpressionManager.h"

namespace {

// The program's module paths were read into buffers of this many characters.
constexpr std::size_t kMaxPathLength = 260;

// Locks the application's render objects for the drawing of the window tree
// and unlocks them however the drawing ends.
class RenderObjectsLock {
public:
    explicit RenderObjectsLock(RV3App& app) : m_app(app) { m_app.SetRenderObjectsLocked(true); }
    // Locking is a plain flag and not a count, so a nested lock would already unlock at the end of
    // the inner one.
    ~RenderObjectsLock() { m_app.SetRenderObjectsLocked(false); }
    RenderObjectsLock(const RenderObjectsLock&) = delete;
    RenderObjectsLock& operator=(const RenderObjectsLock&) = delete;

private:
    RV3App& m_app;
};

// The application drops its window tree without destroying it, as the
// engine's teardown always has, so no window destructor runs during the
// teardown. The trees are kept here so that their memory stays reachable
// rather than lost.
void AbandonWindowTree(std::unique_ptr<RV3RootWindow> root) {
    // The vector is allocated and never deleted, so no destructor touches the trees at program
    // exit either.
    static auto* const abandoned = new std::vector<RV3RootWindow*>;
    if (root) abandoned->push_back(root.release());
}

// Forgets a manager, then deletes it when the application owns it: whatever
// its destruction reaches sees it gone rather than half destroyed.
template <class Owned, class Current>
void Drop(std::unique_ptr<Owned>& owned, Current*& current) {
    current = nullptr;
    owned.reset();
}

// Makes a lent manager the current one; an owned one of the kind is deleted
// unless it is the one lent.
template <class Owned, class Current>
void Lend(std::unique_ptr<Owned>& owned, Current*& current, Current* lent) {
    // The cast brings both pointers to the same type, since an owned entity manager is held by its
    // full class but lent by its services interface. Lending the owned object back keeps it owned.
    // Lending null deletes the owned one and leaves none current.
    if (owned && static_cast<Current*>(owned.get()) != lent) owned.reset();
    current = lent;
}

}  // namespace

RV3App::RV3App(void* instanceHandle)
    : m_fontManager(this), m_inputManager(this), m_scriptManager(this), m_instanceHandle(instanceHandle) {
    // Init waits for the constructor's body because by then every member, the input manager
    // included, has been constructed.
    m_cursorManager.Init(this);
}

// The cursor manager is shut down first, while the input manager and all other managers still
// exist.
RV3App::~RV3App() {
    m_cursorManager.Shutdown();

    RV3PtrList<RV3Script>& scripts = m_scriptManager.GetScripts();
    // The list is asked for its first script again on each pass, so no iterator is kept across an
    // erase. Commands are cleared while the script is still in the list.
    while (!scripts.Empty()) {
        auto first = scripts.Begin();
        first->ClearCommands();
        scripts.Erase(first);
    }

    m_game.reset();
    // Moving the tree out leaves m_rootWindow null, so GetRootWindow returns null for the rest of
    // the teardown.
    AbandonWindowTree(std::move(m_rootWindow));

    Drop(m_ownedEntityManager, m_entityManager);
    Drop(m_ownedShaderManager, m_shaderManager);
    // These two have no separate current pointer. A unique_ptr's reset empties it before deleting,
    // which gives the same effect as Drop.
    m_resourceManager.reset();
    m_soundManager.reset();
    Drop(m_ownedExpressionManager, m_expressionManager);
    Drop(m_ownedFileManager, m_fileManager);
    // The members held by value follow in reverse order of declaration, the display after them.
}

bool RV3App::Initialize() {
    SetRootWindow(std::make_unique<RV3RootWindow>(*this));
    return true;
}

// Does nothing when there is no entity manager or when a lent one is not the full class.
void RV3App::ResetDevice() {
    if (RV3EntityManager* entities = FullEntityManager()) entities->FlushTypeResources(0);
}

bool RV3App::RegisterEntityClasses() {
    RV3EntityManager* entities = FullEntityManager();
    if (!entities) return false;
    RegisterEngineEntityClasses(*entities);
    return true;
}

void RV3App::RegisterShaderParams() {}

void RV3App::Think(float frameMs) {
    // Counted before anything else runs, so code called during the first update already sees frame
    // 1.
    ++m_frameCount;
    if (m_display) m_display->ApplyModeChange(frameMs);
    if (m_game) m_game->Think(frameMs);
    {
        RV3ProfileScope section("cursorinputthink", __LINE__);
        // The overflow is zeroed before input and cursor run, so last frame's value does not carry
        // over into this one.
        m_cursorManager.SetEdgeOverflow(0.0f, 0.0f);
        m_inputManager.Think(frameMs);
        m_cursorManager.Think(frameMs);
    }
    {
        RV3ProfileScope section("rootguithink", __LINE__);
        if (m_rootWindow) m_rootWindow->Think(frameMs);
    }
}

// DrawFrame returns false on each path that ends before PostDrawThink, so the game gets either
// PostDrawThink or PostDrawSkipped for a frame, never both. An exception gives it neither.
void RV3App::Draw(float frameMs) {
    if (!DrawFrame(frameMs) && m_game) m_game->PostDrawSkipped(frameMs);
}

// The device is tested before anything is drawn. A device without a primary screen still gets the
// window tree drawn, but nothing is presented and the frame counts as skipped.
bool RV3App::DrawFrame(float frameMs) {
    RV3ScreenResource* screen = m_rootWindow ? m_rootWindow->GetScreenResource() : nullptr;
    gfx9::Device* device = m_display ? m_display->GetDevice() : nullptr;
    if (!device) return false;

    const gfx9::HRESULT level = device->TestCooperativeLevel();
    if (level == gfx9::D3DERR_DEVICELOST) return false;
    // Direct3D 9 refuses to reset a device while resources in its default pool are alive, so the
    // entity types let go of theirs here. This frame is given up, and the next one tests the
    // device again.
    if (level == gfx9::D3DERR_DEVICENOTRESET) {
        ResetDevice();
        return false;
    }
    if (gfx9::FAILED(level))
        RV3_THROW(RV3Exception, std::string("An error occurred while attempting to draw to the screen."), "RV3App");

    {
        RenderObjectsLock lock(*this);
        {
            RV3ProfileScope section("root_draw_textures", __LINE__);
            // Runs before the screen's Begin, so the tree's textures are finished before the
            // windows are drawn to the screen.
            if (m_rootWindow) m_rootWindow->DrawTextures();
        }
        if (screen) {
            // Leaving here still unlocks the render objects, through the lock's destructor.
            if (screen->Begin() != 1) return false;
            // Clears to opaque black, the farthest depth and stencil 0.
            device->Clear(0, nullptr, gfx9::D3DCLEAR_TARGET | gfx9::D3DCLEAR_ZBUFFER | gfx9::D3DCLEAR_STENCIL,
                          0xFF000000, 1.0f, 0);
            screen->BeginScene();
        }
        RV3ProfileScope section("root_draw_window", __LINE__);
        if (m_rootWindow) m_rootWindow->Draw();
        // Drawn after the window tree, so the cursor lies on top of it.
        m_cursorManager.Draw();
    }

    // The lock ended with the block above, so the game's post-draw work may destroy mesh entities
    // again.
    if (!screen) return false;
    screen->EndScene();
    if (m_game) m_game->PostDrawThink(frameMs);
    m_display->WaitForGpu();
    RV3ProfileScope section("present", __LINE__);
    screen->Present();
    return true;
}

// Draws the game scene into a temporary render texture, encodes that as PNG in memory and copies
// the result out. Each failure on the way leaves bytes empty, because they are filled in the last
// step alone.
void RV3App::CaptureThumbnail(std::vector<uint8_t>& bytes, uint32_t width, uint32_t height) {
    bytes.clear();
    RV3EntityGUIScene* scene = m_game ? m_game->GetGameScene() : nullptr;
    if (!scene || !m_resourceManager) return;

    RV3RenderTextureResource* texture = m_resourceManager->CreateRenderTexture(
        width, height, gfx9::D3DFMT_A8R8G8B8, gfx9::D3DFMT_D24S8, 1, std::string());
    // As in DrawFrame, this comes before the target's Begin, so it does not fall inside the
    // drawing of the thumbnail.
    if (m_rootWindow) m_rootWindow->DrawTextures();
    if (!texture) return;

    if (texture->Begin(0)) {
        scene->DrawScreen();
        texture->End();
        // The reference releases the buffer at the end of this block, so the bytes have to be
        // copied before then.
        gfx9::Ref<gfx9::D3DXBuffer> png;
        if (gfx9::SUCCEEDED(gfx9::D3DXSaveTextureToFileInMemory(png.Receive(), gfx9::D3DXIFF_PNG,
                                                               texture->GetRenderTexture(), nullptr))) {
            const auto* first = static_cast<const uint8_t*>(png->GetBufferPointer());
            bytes.assign(first, first + png->GetBufferSize());
        }
    }
    // Reached also when Begin or the encoding failed, so the texture is given back either way. It
    // is released here just when no other reference remains.
    if (texture->DecRef() <= 0) texture->Release();
}

// The text comes from the embedded resource; the program's path is merely checked. An empty path
// or one of 260 characters or more gives "Unknown", while 259 characters still pass. An
// RV3UnicodeException from a conversion gives "Unknown" too, but other exceptions reach the
// caller.
std::wstring RV3App::GetFileVersion() {
    const std::wstring unknown = L"Unknown";
    try {
        const std::wstring path = ToWide(plat::ProgramPath());
        if (path.empty() || path.size() >= kMaxPathLength) return unknown;
        const auto version = plat::FindEmbeddedResource("FileVersion", "VERSION");
        if (!version || version->empty()) return unknown;
        return ToWide(std::string(version->begin(), version->end()));
    } catch (const RV3UnicodeException&) {
        return unknown;
    }
}

// The Adopt operations that keep two pointers set both, so the adopted object is owned and
// current. An object adopted earlier is deleted by the assignment; one that was lent is just no
// longer pointed to. Adopting null leaves none.
void RV3App::AdoptDisplay(std::unique_ptr<RV3Display> display) {
    m_ownedDisplay = std::move(display);
    m_display = m_ownedDisplay.get();
}

void RV3App::AdoptGame(std::unique_ptr<RV3Game> game) { m_game = std::move(game); }

void RV3App::AdoptFileManager(std::unique_ptr<RV3FileManager> manager) {
    m_ownedFileManager = std::move(manager);
    m_fileManager = m_ownedFileManager.get();
}

void RV3App::AdoptEntityManager(std::unique_ptr<RV3EntityManager> manager) {
    m_ownedEntityManager = std::move(manager);
    m_entityManager = m_ownedEntityManager.get();
}

void RV3App::AdoptResourceManager(std::unique_ptr<RV3ResourceManager> manager) {
    m_resourceManager = std::move(manager);
}

plat::Window* RV3App::GetSoundWindow() const { return GetGameWindow(); }

void RV3App::AdoptSoundManager(std::unique_ptr<RV3SoundManager> manager) { m_soundManager = std::move(manager); }

void RV3App::AdoptShaderManager(std::unique_ptr<RV3ShaderManager> manager) {
    m_ownedShaderManager = std::move(manager);
    m_shaderManager = m_ownedShaderManager.get();
}

void RV3App::AdoptExpressionManager(std::unique_ptr<RV3ExpressionManager> manager) {
    m_ownedExpressionManager = std::move(manager);
    m_expressionManager = m_ownedExpressionManager.get();
}

void RV3App::SetDisplay(RV3Display* display) { Lend(m_ownedDisplay, m_display, display); }

plat::Window* RV3App::GetGameWindow() const { return m_display ? m_display->GetWindow() : nullptr; }

void RV3App::SetFileManager(RV3FileManager* manager) { Lend(m_ownedFileManager, m_fileManager, manager); }

// Accepts anything that implements the services interface. With a lent object that is not an
// RV3EntityManager, FullEntityManager returns null, so ResetDevice does nothing and
// RegisterEntityClasses returns false.
void RV3App::SetEntityManager(RV3EntityManagerServices* manager) {
    Lend(m_ownedEntityManager, m_entityManager, manager);
}

void RV3App::SetExpressionManager(RV3ExpressionManager* manager) {
    Lend(m_ownedExpressionManager, m_expressionManager, manager);
}

void RV3App::SetShaderManager(RV3ShaderManager* manager) { Lend(m_ownedShaderManager, m_shaderManager, manager); }

gfx9::Device* RV3App::GetDevice() const { return m_display ? m_display->GetDevice() : nullptr; }

gfx9::Direct3D* RV3App::GetDirect3D() const { return m_display ? m_display->GetDirect3D() : nullptr; }

RV3ScreenResource* RV3App::GetPrimaryScreen() const { return m_display ? m_display->GetPrimaryScreen() : nullptr; }

// The shader manager itself serves as the cache, through its base class; null stays null.
RV3BoundStateCache* RV3App::GetBoundStateCache() const { return m_shaderManager; }

void RV3App::CreateScript(const std::wstring& text, const std::wstring& name) {
    m_scriptManager.CreateScript(text, name);
}

namespace {

// A window's binding, held for it by the input manager's handle.
class AppBindingRegistration : public RV3GUIBindingRegistration {
public:
    RV3InputCallbackHandle handle;
};

// A window's text listener: the handle refers to this object, which holds the function.
class AppTextListenerRegistration : public RV3GUIBindingRegistration {
public:
    // The input manager takes a plain function and a user pointer, so this static function turns
    // the pointer back into the registration and calls the stored listener.
    static bool Call(wchar_t character, void* user) {
        return static_cast<AppTextListenerRegistration*>(user)->listener(character);
    }
    std::function<bool(wchar_t)> listener;
    RV3TextListenerHandle        handle;
};

}  // namespace

// Translates a window's handlers into an input callback specification. The lambdas hold copies of
// the handler functions, so the handlers object need not outlive the call. A handler that is empty
// is left out, since calling an empty std::function throws.
void RV3App::RegisterBinding(std::unique_ptr<RV3GUIBindingRegistration>& slot, const std::wstring& name,
                             const RV3GUIBindingHandlers& handlers) {
    if (!slot) slot = std::make_unique<AppBindingRegistration>();
    // The cast is unchecked: a slot passed in filled must have been filled by this method, never
    // by AddTextListener, whose registration is another class.
    auto& registration = static_cast<AppBindingRegistration&>(*slot);
    RV3InputCallbackSpec spec(handlers.owner);
    spec.cursorDriven = handlers.cursorDriven;
    if (handlers.press)
        spec.SetHandler1([press = handlers.press](const RV3InputCallbackBinding&, RV3InputCallbackSpec&) { return press(); });
    if (handlers.release)
        spec.SetHandler2(
            [release = handlers.release](const RV3InputCallbackBinding&, RV3InputCallbackSpec&) { release(); });
    if (handlers.accepts)
        spec.SetHandler4([accepts = handlers.accepts](const RV3InputCallbackBinding&, RV3InputCallbackSpec&,
                                                      RV3WindowIteratorPhase phase) {
            // Windows receive the phase, and below the axis, as plain integers.
            return accepts(static_cast<int32_t>(phase));
        });
    if (handlers.axis)
        spec.SetHandler3([axis = handlers.axis](const RV3InputCallbackBinding&, RV3InputCallbackSpec&,
                                                const RV3InputAxis& moved, float value) {
                             axis(static_cast<int32_t>(moved.axisId), value);
                         });
    spec.id = handlers.id;
    registration.handle.Register(&m_inputManager, name, spec);
}

void RV3App::AddTextListener(std::unique_ptr<RV3GUIBindingRegistration>& slot,
                             std::function<bool(wchar_t)> listener) {
    // The old registration is destroyed before the new listener is added, so the two never exist
    // side by side. If adding throws, the slot stays empty.
    slot.reset();
    auto registration = std::make_unique<AppTextListenerRegistration>();
    registration->listener = std::move(listener);
    // The input manager is given the registration's address. Moving the unique_ptr into the slot
    // afterwards does not move the object, so the address remains valid for as long as the slot
    // holds it.
    m_inputManager.AddTextListener(&AppTextListenerRegistration::Call, registration.get(), registration->handle);
    slot = std::move(registration);
}

void RV3App::PrintConsoleLine(const std::wstring& text) {
    m_scriptManager.GetConsoleScript().Log() << text << std::endl;
}

void RV3App::RunConsoleLine(const std::wstring& line) {
    std::unique_ptr<RV3ScriptCommand> command = m_scriptManager.CreateCommand(line);
    // The command is queued on the console script and not run here. A line that yields no command
    // is dropped silently.
    if (command) m_scriptManager.GetConsoleScript().AppendCommand(std::move(command));
}

RV3Camera* RV3App::GetGameCamera() const { return m_game ? m_game->GetCamera() : nullptr; }

RV3EntityGUIScene* RV3App::GetGameScene() const { return m_game ? m_game->GetGameScene() : nullptr; }

// The assignment destroys the previous tree, window destructors included, unlike the application's
// teardown, which abandons it.
void RV3App::SetRootWindow(std::unique_ptr<RV3RootWindow> root) { m_rootWindow = std::move(root); }

// The dynamic_cast returns null both for a null pointer and for an object of another class, so
// callers need a single test.
RV3EntityManager* RV3App::FullEntityManager() const { return dynamic_cast<RV3EntityManager*>(m_entityManager); }
