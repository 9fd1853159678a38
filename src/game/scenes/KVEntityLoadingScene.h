#pragma once
// The loading screen: shown from the first frame until the world is ready,
// it runs the game's load steps one call per frame behind one or more
// splash images, then fades in its own screen with a progress bar, a
// turning shield, loading tips and the running step's notice, and when the
// steps are done fades out, makes the next scene (the game scene), gives it
// the focus and closes. Frames keep running while it is a child of the root
// window, even with the game's window in the background. The session queues
// its steps through KVLoadQueue.
//
// Its windows are found by name among its direct children whenever they
// are needed; each is optional, and one that is missing is skipped:
//   "Splash..."         splash images (a name longer than six characters;
//                       with a '_', shown only when the part after the last
//                       '_' is the loaded language's name)
//   "Background"        the screen's background, whose alpha leads its fade-in
//   "Title", "LoadingShield"
//   "Shield", "Shield2", "Shield3"  one of them is chosen per run and faded in
//   "Status"            page: the loading tip
//   "ImportantStatus"   page: the running step's notice, never faded
//   "ProgressBar"       its width (from the type's "ProgressBar" element) shows the progress
// Without a splash for the language the splash states pass at once.
//
// A step that raises an engine error (a data file, the map or the scenario
// refused) is given up and the steps after it run; the next scene is made as
// ever, and the first refusal is shown in a box over its title menu, which
// opens as at a start without a file named.
//
// Every period is measured on the platform's millisecond clock (the virtual
// clock of a headless run) and written as a load-time row.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/session/KVLoadQueue.h"
#include "game/session/LoadItem.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/gui/RV3EntityGUISceneType.h"
#include "rv3/gui/RV3GUIDialog.h"
#include "rv3/input/RV3InputManager.h"

class RV3App;
class RV3EntityGUIWindow;

// The empty step the loading screen runs before and after the queued ones:
// done at its first call, with a title and a detail as its status.
class NullLoadItem : public LoadItem {
public:
    NullLoadItem(RV3App* app, std::wstring title, std::wstring detail)
        : LoadItem(app), m_title(std::move(title)), m_detail(std::move(detail)) {}
    int Step(float*) override { return 1; }
    bool IsDone() override { return true; }
    std::wstring GetStatusText() override { return m_title; }
    std::wstring GetStatusDetail() override { return m_detail; }

private:
    std::wstring m_title;
    std::wstring m_detail;
};

class KVEntityLoadingScene : public RV3GUIDialog, public KVLoadQueue {
public:
    enum class LoadingState : int32_t {
        Start,
        InitItems,
        SplashFadeIn,
        SplashLoading,
        SplashFadeOut,
        ScreenFadeIn,
        ScreenLoading,
        Finished,
        FadeOut,
    };

    // A loading scene of the type (not owned).
    explicit KVEntityLoadingScene(RV3EntityBaseType* type);
    ~KVEntityLoadingScene() override;

    // Takes the display's main screen (false without one), sets the dialog
    // up, puts an empty step before the queued ones and the "done" step after
    // them, hides every splash and the screen's windows, starts the random
    // sequences afresh from the clock, chooses the shield by the game's
    // sequence, hides the pointer and registers "CancelAndMenu".
    bool Init() override;
    // The state machine, then the scene's think.
    void Think(float frameMs) override;
    // Deletes the steps left, then drops the screen.
    bool ReleaseScreenResource() override;

    // "CancelAndMenu": ends the current splash early while steps run under
    // it, once the sound designer exists; loading work is never skipped.
    void OnCancelAndMenu();
    // The next loading tip as a centred paragraph.
    std::wstring MakeTipText() const;

    void AddLoadItem(std::unique_ptr<LoadItem> item) override { m_items.push_back(std::move(item)); }
    const std::list<std::unique_ptr<LoadItem>>& GetLoadItems() const { return m_items; }
    void SetNextScene(const std::string& className, const std::string& typeName) override {
        m_nextSceneClass = className;
        m_nextSceneType = typeName;
    }
    const std::string& GetNextSceneClass() const { return m_nextSceneClass; }
    const std::string& GetNextSceneType() const { return m_nextSceneType; }

    LoadingState GetState() const { return m_state; }
    uint32_t GetTotalItems() const { return m_totalItems; }
    uint32_t GetDoneItems() const { return m_doneItems; }
    float GetOverallProgress() const { return m_overallProgress; }
    const std::string& GetShieldName() const { return m_shieldName; }
    const std::string& GetDefaultText() const { return m_defaultText; }
    // What the steps refused (a step that raises is given up), in running order.
    const std::vector<std::wstring>& GetRefusals() const { return m_refusals; }
    // The splash windows still to show, the current one first.
    const std::list<RV3EntityGUIWindow*>& GetSplashWindows() const { return m_splashWindows; }
    const RV3InputCallbackHandle& GetCancelHandle() const { return m_cancelHandle; }

private:
    RV3EntityGUIWindow* Child(const std::string& name) const;
    void SetChildAlpha(const std::string& name, float alpha);
    void SetStatusText(const std::string& name, const std::wstring& text);
    void WriteRow(const std::string& name);
    // The work of both loading states; answers whether a step completed.
    bool StepItems(float frameMs, bool underSplash);
    void FinishFadeOut();
    void ShowRefusal(RV3EntityGUIWindow& next);
    bool SoundDesignerExists() const;

    RV3App*                              m_app = nullptr;  // not owned
    LoadingState                         m_state = LoadingState::Start;
    uint32_t                             m_totalItems = 0;
    uint32_t                             m_doneItems = 0;
    float                                m_itemProgress = 0.0f;
    float                                m_overallProgress = 0.0f;
    std::list<std::unique_ptr<LoadItem>> m_items;  // the steps in running order
    std::list<std::unique_ptr<LoadItem>>::iterator m_initCursor;  // the next step whose Init has not answered true
    uint32_t                             m_stamp = 0;
    float                                m_shieldTimer = 0.0f;
    float                                m_tipTimer = 0.0f;
    std::string                          m_shieldName;
    std::string                          m_nextSceneClass;
    std::string                          m_nextSceneType;
    std::string                          m_defaultText;
    std::list<RV3EntityGUIWindow*>       m_splashWindows;  // children, not owned
    std::vector<std::wstring>            m_refusals;
    RV3InputCallbackHandle               m_cancelHandle;
};

// The type of the loading screen (class "KVLoadingScene"): a scene type
// that also reads "defaulttext", keeps no resources of its own and answers
// only 'LOAD' and 'UNKN'.
class KVEntityLoadingSceneType : public RV3EntityGUISceneType {
public:
    static constexpr uint32_t kClassId = RV3MakeId("LOAD");

    KVEntityLoadingSceneType(RV3EntityHost* app, RV3ConfigNode* definition);

    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    int CacheResources(bool) override { return 1; }
    int FlushResources() override { return 1; }
    bool IsA(uint32_t classId) const override { return classId == kClassId || classId == kRV3ClassUNKN; }

    const std::string& GetDefaultText() const { return m_defaultText; }

private:
    std::string m_defaultText;
};

using KVEntityLoadingScenePrototype = RV3EntityTypePrototypeOf<KVEntityLoadingSceneType>;
