#pragma once
// The engine's application object: owns every manager of the engine, the
// root of the interface window tree and the game object, runs one frame's
// update (Think) and drawing (Draw) for the main loop, captures the saved-game
// thumbnail and tears the engine down in a fixed order. The game's
// application class derives from it; its Initialize creates the managers and
// hands them over with the Adopt operations.
//
// Tools and tests that need only part of an application may lend it objects
// they own themselves with the Set operations instead; the application never
// deletes what it was lent. Any manager may be null until start-up created it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rv3/input/RV3CursorManager.h"
#include "rv3/gui/text/RV3FontManager.h"
#include "rv3/input/RV3InputManager.h"
#include "rv3/script/RV3ScriptHost.h"
#include "rv3/script/RV3ScriptManager.h"
#include "rv3/app/RV3Timer.h"
#include "rv3/3d/RV3RenderHost.h"
#include "rv3/files/RV3AppStrings.h"
#include "rv3/sound/RV3SoundHost.h"

class RV3Display;
class RV3EntityManager;
class RV3EntityManagerServices;
class RV3ExpressionManager;
class RV3FileManager;
class RV3Game;
class RV3ResourceManager;
class RV3RootWindow;
class RV3ShaderManager;
class RV3SoundManager;

class RV3App : public RV3ScriptHost, public RV3SoundHost {
public:
    // Creates the font registry, the input and cursor managers, the frame
    // timer and the script manager, then binds the cursor manager to the input.
    explicit RV3App(void* instanceHandle = nullptr);
    // Tears the engine down: cursor bindings, running scripts, the game, the
    // root window (dropped, not destroyed), the entity, shader, resource,
    // sound, expression and file managers, the members held by value, and
    // the display last.
    virtual ~RV3App();
    RV3App(const RV3App&) = delete;
    RV3App& operator=(const RV3App&) = delete;

    // Creates the root window (replacing and deleting an older one): true.
    virtual bool Initialize();
    // Makes every entity type drop its device resources, to be rebuilt on next use.
    void ResetDevice() override;
    // Registers the engine's entity classes: false without an entity manager.
    virtual bool RegisterEntityClasses();
    // Registers shader-constant names; the engine has none of its own.
    virtual void RegisterShaderParams();

    // One frame's update: display, game, input and cursor, then the window tree.
    void Think(float frameMs);
    // One frame's drawing into the primary screen, then the game's post-draw
    // work and the present. A lost device skips the frame, one that needs a
    // reset is reset; raises RV3Exception when the device reports anything else.
    // A frame that ends before the post-draw work gives the game its skipped-draw work instead.
    void Draw(float frameMs);
    // Fills bytes (emptied first) with a PNG of the game scene drawn at that
    // size; stays empty without a game scene or a render texture.
    void CaptureThumbnail(std::vector<uint8_t>& bytes, uint32_t width, uint32_t height);
    // The program file's version text, "Unknown" when it cannot be read.
    static std::wstring GetFileVersion();

    void AdoptDisplay(std::unique_ptr<RV3Display> display);
    void AdoptGame(std::unique_ptr<RV3Game> game);
    void AdoptFileManager(std::unique_ptr<RV3FileManager> manager);
    void AdoptEntityManager(std::unique_ptr<RV3EntityManager> manager);
    void AdoptResourceManager(std::unique_ptr<RV3ResourceManager> manager);
    void AdoptSoundManager(std::unique_ptr<RV3SoundManager> manager);
    void AdoptShaderManager(std::unique_ptr<RV3ShaderManager> manager);
    void AdoptExpressionManager(std::unique_ptr<RV3ExpressionManager> manager);

    // These lend a manager; an adopted one of the kind is deleted first.
    void SetDisplay(RV3Display* display);
    void SetFileManager(RV3FileManager* manager);
    void SetEntityManager(RV3EntityManagerServices* manager);
    void SetExpressionManager(RV3ExpressionManager* manager);
    void SetShaderManager(RV3ShaderManager* manager);

    RV3Display* GetDisplay() const { return m_display; }
    RV3Game* GetGame() const { return m_game.get(); }
    bool HasGame() const override { return m_game != nullptr; }
    RV3FileManager* GetFileManager() const override { return m_fileManager; }
    RV3EntityManagerServices* GetEntityManager() const override { return m_entityManager; }
    RV3ResourceManager* GetResourceManager() const override { return m_resourceManager.get(); }
    RV3SoundManager* GetSoundManager() const { return m_soundManager.get(); }
    RV3ShaderManager* GetShaderManager() const override { return m_shaderManager; }
    RV3ExpressionManager* GetExpressionManager() const override { return m_expressionManager; }
    RV3RootWindow* GetRootWindow() const override { return m_rootWindow.get(); }
    RV3FontManager& GetFontManager() { return m_fontManager; }
    RV3InputManager& GetInputManager() override { return m_inputManager; }
    RV3CursorManager& GetCursorManager() override { return m_cursorManager; }
    plat::Window* GetGameWindow() const override;
    RV3ScriptManager& GetScriptManager() { return m_scriptManager; }
    // Starts a script through the script manager (windows schedule them).
    void CreateScript(const std::wstring& text, const std::wstring& name) override;
    // Windows' bindings go to the input manager, the pointer is the cursor manager's.
    void RegisterBinding(std::unique_ptr<RV3GUIBindingRegistration>& slot, const std::wstring& name,
                         const RV3GUIBindingHandlers& handlers) override;
    // Text listeners go to the input manager.
    void AddTextListener(std::unique_ptr<RV3GUIBindingRegistration>& slot,
                         std::function<bool(wchar_t)> listener) override;
    RV3FontManager* GetFonts() override { return &m_fontManager; }
    RV3Vector GetCursorClipPosition() const override { return m_cursorManager.GetClipPosition(); }
    void DrawCursor() override { m_cursorManager.Draw(); }
    bool IsInterfaceHidden() const override { return m_hideInterface != 0; }
    RV3Camera* GetGameCamera() const override;
    RV3EntityGUIScene* GetGameScene() const override;
    void ShowInterface() override { m_hideInterface = 0; }
    // The console's lines go to the console script's log; its commands to the console script.
    void PrintConsoleLine(const std::wstring& text) override;
    void RunConsoleLine(const std::wstring& line) override;
    // Title, company, language and short title; the file manager reads them.
    RV3AppStrings& GetStrings() { return m_strings; }
    RV3Timer& GetFrameTimer() { return m_frameTimer; }
    void* GetInstanceHandle() const { return m_instanceHandle; }

    // Set by the main loop when its message pump ends; the loop then stops.
    bool HasDisplay() const override { return m_display != nullptr; }
    gfx9::Device* GetDevice() const override;
    gfx9::Direct3D* GetDirect3D() const override;
    RV3ScreenResource* GetPrimaryScreen() const override;
    RV3BoundStateCache* GetBoundStateCache() const override;
    // True while the application draws the window tree: mesh entities must
    // not be destroyed then, nor buildings flush their meshes.
    bool GetRenderObjectsLocked() const override { return m_renderObjectsLocked; }
    void SetRenderObjectsLocked(bool locked) { m_renderObjectsLocked = locked; }

    bool GetQuit() const override { return m_quit; }
    void SetQuit(bool quit) override { m_quit = quit; }
    // Frames begun so far (counted at the start of Think).
    int32_t GetFrameCount() const { return m_frameCount; }
    // Level of detail: the distance from which a unit mode's detail meshes are readied for
    // drawing (KVUnitMode::TouchLodMeshes); 0 readies them all.
    float GetDetailDistance() const { return m_detailDistance; }
    void SetDetailDistance(float distance) { m_detailDistance = distance; }
    // Scenes skip their interface elements while it is set.
    uint8_t GetHideInterface() const { return m_hideInterface; }
    void SetHideInterface(uint8_t hide) { m_hideInterface = hide; }
    uint8_t GetDebug() const override { return m_debug; }
    // The display's window, where the sound device takes its focus from.
    plat::Window* GetSoundWindow() const override;
    bool GetSoundDebugMode() const override { return m_debug != 0; }
    void SetDebug(uint8_t debug) override { m_debug = debug; }

protected:
    // Keeps the root window, deleting the one held before.
    void SetRootWindow(std::unique_ptr<RV3RootWindow> root);

private:
    // Draw's frame; whether it reached the game's post-draw work.
    bool DrawFrame(float frameMs);
    // The entity manager as the frame needs it, or null (none, or a stand-in lent by a test).
    RV3EntityManager* FullEntityManager() const;

    // Declared first so that it goes last, after the members held by value.
    std::unique_ptr<RV3Display> m_ownedDisplay;
    RV3Display*                 m_display = nullptr;

    RV3FontManager                 m_fontManager;
    std::unique_ptr<RV3RootWindow> m_rootWindow;
    RV3InputManager                m_inputManager;
    RV3CursorManager               m_cursorManager;
    RV3AppStrings                  m_strings;
    RV3Timer                       m_frameTimer;
    RV3ScriptManager               m_scriptManager;

    void* m_instanceHandle;
    bool  m_quit = false;
    bool  m_renderObjectsLocked = false;

    std::unique_ptr<RV3Game>              m_game;
    std::unique_ptr<RV3FileManager>       m_ownedFileManager;
    RV3FileManager*                       m_fileManager = nullptr;
    std::unique_ptr<RV3EntityManager>     m_ownedEntityManager;
    RV3EntityManagerServices*             m_entityManager = nullptr;
    std::unique_ptr<RV3ResourceManager>   m_resourceManager;
    std::unique_ptr<RV3SoundManager>      m_soundManager;
    std::unique_ptr<RV3ShaderManager>     m_ownedShaderManager;
    RV3ShaderManager*                     m_shaderManager = nullptr;
    std::unique_ptr<RV3ExpressionManager> m_ownedExpressionManager;
    RV3ExpressionManager*                 m_expressionManager = nullptr;

    int32_t m_frameCount = 0;
    float   m_detailDistance = 0.0f;
    uint8_t m_hideInterface = 0;
    uint8_t m_debug = 0;
};
