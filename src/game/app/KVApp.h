#pragma once
// The game program's application object. It brings the program up in two
// phases, InitSystems (identity texts, files and archives, string tables,
// expression manager, settings) and Initialize (every manager in a fixed
// order, then the game and the AI plan manager), owns the settings and the
// time controls the frame loop reads, and writes the settings back when it
// is destroyed. Every start-up failure raises RV3Exception.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/app/KVGameScriptContext.h"
#include "game/app/settings/KVSettings.h"
#include "game/audio/KVSoundDesigner.h"
#include "game/scenes/KVTimeControls.h"
#include "game/scripts/KVScriptHost.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/input/RV3InputManager.h"

class KVAIPlanManager;
class KVGame;
class RV3ShaderParam;

// The user's settings file could not be read: the start fails, and the person
// is told that removing the file starts the game from detected settings.
class KVSettingsFileException : public RV3Exception {
public:
    using RV3Exception::RV3Exception;
    ~KVSettingsFileException() override;
};

class KVApp : public RV3App, public KVScriptHost, public KVTimeControls {
public:
    // Time modes of the frame loop.
    static constexpr int32_t kTimeNormal = 0;
    static constexpr int32_t kTimeSlow   = 1;
    static constexpr int32_t kTimeFast   = 2;
    static constexpr int32_t kTimePaused = 3;
    // The game's shader constants take the indexes from this one up.
    static constexpr int32_t kFirstShaderParamIndex = 39;
    static constexpr uint32_t kShaderParamCount = 22;

    // Settings at their defaults; registers the game's script commands.
    explicit KVApp(void* instanceHandle = nullptr);
    // Writes the settings (keeping the file's graphics presets), deletes the
    // sound designer and the AI plan manager, unregisters the time
    // controls, then the engine's teardown.
    ~KVApp() override;

    // First phase: identity texts, file manager with the working folder and
    // the archives, "lang.txt" and the four string tables, the expression
    // manager, then the settings.
    void InitSystems();
    // Reads "Settings.xml" of the user folder into settings, or detects them
    // when there is none or it holds nothing; a damaged file raises "Error
    // loading settings file:".
    void LoadSettings(KVSettings& settings);
    // Second phase: display and window, resource, shader and sound managers,
    // entity manager with the classes, key bindings, root window, game and AI
    // plan manager: true.
    bool Initialize() override;
    // Resets the device, then has the entity types drop their device resources.
    void ResetDevice() override;
    // The engine's classes, then the game's rows that have a prototype: true
    // (false without an entity manager).
    bool RegisterEntityClasses() override;
    // Registers the game's 22 shader constants and hands their table to the
    // shader manager.
    void RegisterShaderParams() override;

    // The game object, or null before Initialize made it.
    KVGame* GetGame() const;
    // The script commands' context over the game; null while GetGame is.
    KVScriptContext* GetScriptContext() const override;
    // The frame's display and managers, as the script commands reach them.
    RV3Display* GetDisplay() const override { return RV3App::GetDisplay(); }
    RV3EntityManagerServices* GetEntityManager() const override { return RV3App::GetEntityManager(); }
    RV3ResourceManager* GetResourceManager() const override { return RV3App::GetResourceManager(); }
    RV3SoundManager* GetSoundManager() const override { return RV3App::GetSoundManager(); }
    // Whether a title menu is anywhere in the root window's tree.
    bool IsTitleSceneShown() const;
    // Whether a script named "cutscene" is running.
    bool IsCutsceneRunning();

    KVSettings& GetSettings() override { return m_settings; }
    int32_t GetTimeMode() const { return m_timeMode; }
    void SetTimeMode(int32_t mode) { m_timeMode = mode; }
    // Slow when it was anything else, else normal: the new mode.
    int32_t ToggleSlowTime() override;
    // Paused when it was anything else, else normal: the new mode.
    int32_t TogglePause() override;
    // Pauses and lets exactly one frame pass.
    void StepTime() override;
    bool GetSingleStep() const { return m_singleStep; }
    void SetSingleStep(bool step) { m_singleStep = step; }
    RV3InputCallbackHandle& GetSlowTimeHandle() override { return m_slowTimeHandle; }
    RV3InputCallbackHandle& GetPauseTimeHandle() override { return m_pauseTimeHandle; }
    RV3InputCallbackHandle& GetStepTimeHandle() override { return m_stepTimeHandle; }

    KVSoundDesigner* GetSoundDesigner() const override { return m_soundDesigner.get(); }
    void SetSoundDesigner(std::unique_ptr<KVSoundDesigner> designer);
    // The designer made over this application's settings, its sound groups cached, its music loaded.
    void QueueSoundLoadItems(KVLoadQueue& queue) override;
    KVAIPlanManager* GetAIPlanManager() const override { return m_aiPlanManager.get(); }
    // The handles of the game's shader constants, in index order from 39.
    const std::array<RV3ShaderParam*, kShaderParamCount>& GetShaderParams() const { return m_shaderParams; }

    // The command line as wide texts, the program first; the game reads the last.
    const std::vector<std::wstring>& GetArguments() const override { return m_arguments; }
    void SetArguments(std::vector<std::wstring> arguments) { m_arguments = std::move(arguments); }

private:
    void MountArchives();
    void CreateDisplay();
    void CreateResourceManager();
    void CreateShaderManager();
    void CreateSoundManager();
    void CreateEntityManager();
    void BindCursorRegistry();
    void LoadKeyBindings();
    // The images shown for the player's inputs wherever bindings are named (KVAppBindingTexts.cpp).
    void GiveBindingTexts();
    void CreateGame();

    KVSettings                                 m_settings;
    int32_t                                    m_timeMode = kTimeNormal;
    bool                                       m_singleStep = false;
    RV3InputCallbackHandle                     m_slowTimeHandle;
    RV3InputCallbackHandle                     m_pauseTimeHandle;
    RV3InputCallbackHandle                     m_stepTimeHandle;
    std::unique_ptr<KVSoundDesigner>           m_soundDesigner;
    std::unique_ptr<KVAIPlanManager>         m_aiPlanManager;
    std::array<RV3ShaderParam*, kShaderParamCount> m_shaderParams{};
    std::vector<std::wstring>                  m_arguments;
    // Pointed at the game each time a command asks (GetScriptContext).
    mutable KVGameScriptContext                m_scriptContext;
};

// The program's one application object, read by the window procedure and
// the crash handlers; null before it is made and after it is destroyed.
KVApp* TheApp();
void SetTheApp(KVApp* app);
