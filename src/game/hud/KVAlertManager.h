#pragma once
// The three alert lights of the in-game interface: a light for objects short
// of supplies, one for objects under attack and one for enemies in sight.
// World objects raise their light every tick while their condition holds; the
// manager keeps one record per object and light, groups the records by the
// map region the object stands in, makes a light blink while it holds alerts
// the player has not looked at, sounds, shows first-time tips, pauses the
// game for serious alerts when the player asked for it, drops alerts that are
// no longer raised or no longer hold, moves the camera from alert to alert by
// a hot key per light, and shows a page of a light's alerts while the mouse
// rests on it (KVAlertManagerPage.cpp), kept up to date while it is open.
//
// The strategy map and the mini-map read the current alerts of each light as
// a list (GetAlertGroup), kept in step with the records.

#include <array>
#include <cstdint>
#include <list>
#include <map>

#include "game/world/KVCmdObject.h"
#include "game/world/KVWorldObjects.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/input/RV3InputManager.h"

class KVEntityGameScene;
class KVGame;
class KVMapRegion;
class KVPlayerControls;
class KVWorldContext;
class RV3EntityGUIWindow;
class RV3XMLTree;

class KVAlertManager {
public:
    enum AlertLights : uint32_t { BuildingLight = 0, UnitAttackLight = 1, UnitVisibleLight = 2, kLightCount = 3 };

    // A current alert as the maps read it: its object and the icon cell it is drawn with.
    struct Alert {
        KVWorldObjects::WorldObjectRef object;
        uint32_t                       type = 0;
    };
    static constexpr uint32_t kGroupCount = kLightCount;

    // One pending alert of one light.
    struct AlertRecord {
        KVCmdObject::Ref object;           // empty once the object is gone
        float            lastRaisedDay = 0.0f;
        KVMapRegion*     region = nullptr;  // where it stood at the latest raise; not owned
        int32_t          level = 0;         // 0 to 4, fixed at the first raise
        float            raisedDay = 0.0f;
        RV3Vector        raisedPos{0.0f, 0.0f};
        std::list<Alert>::iterator listed;  // its entry in the light's group
    };
    using AlertMap = std::map<uint32_t, AlertRecord>;  // by object ID
    using RegionList = std::list<AlertMap::iterator>;   // in the order the alerts joined
    using RegionIndex = std::map<uint32_t, RegionList>; // by region ID, as unsigned

    // A manager with nothing to drive (tests that only list alerts).
    KVAlertManager();
    // The manager of the scene (not owned). The game's auto-pause choices are
    // left as they are: they come with the game and its saved games.
    explicit KVAlertManager(KVEntityGameScene* scene);
    // The hot keys are unregistered before the records go.
    virtual ~KVAlertManager();
    KVAlertManager(const KVAlertManager&) = delete;
    KVAlertManager& operator=(const KVAlertManager&) = delete;

    // Finds the lights, the page and its background under "Items" and binds
    // the hot keys; once, from the scene's Init. A missing element raises.
    virtual void Init();
    // The frame's pass: hover, dropping, colours and the page.
    virtual void Update();
    // What the world objects call every tick while their condition holds.
    virtual void AlertBuilding(KVCmdObject& object);
    virtual void AlertUnitAttacked(KVCmdObject& object);
    virtual void AlertUnitVisible(KVCmdObject& object);
    // The common raise behind the three; an empty reference raises nothing.
    void RaiseAlert(uint32_t light, const KVCmdObject::Ref& object);
    // The released handler of a light's hot key.
    void OnNextAlertKey(uint32_t light);
    // The object of the enemy-sighted alert with the lowest object ID; empty when none.
    KVCmdObject::Ref GetFirstAlertObject() const;
    // Forgets every alert; the lights go grey on the next frame.
    void ClearAlerts();

    // The page of a light (0 to 2), or -1 to close it (KVAlertManagerPage.cpp).
    void ShowAlertPage(int32_t light);
    // A click on a link of the page.
    void OnPageLink(const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor);

    // The alerts of a light (0 to 2) as the strategy map and the mini-map read them.
    const std::list<Alert>& GetAlertGroup(uint32_t group) const { return m_groups.at(group); }
    const AlertMap& GetAlerts(uint32_t light) const { return m_alerts.at(light); }
    const RegionIndex& GetRegionIndex(uint32_t light) const { return m_regionIndex.at(light); }
    // The object the light's hot key stands on; empty at the index's end.
    KVCmdObject::Ref GetTrackedObject(uint32_t light) const;
    bool IsUnseen(uint32_t light) const { return m_unseen.at(light); }
    int32_t GetShownPage() const { return m_shownPage; }

    // The game of the scene read through its const view, its roles (the camera's turns), and what
    // the alerts change of it (the pause and the tips); null without one.
    const KVGame* GetSession() const;
    KVWorldContext* World() const;
    KVPlayerControls* Controls() const;

    KVEntityGameScene* scene = nullptr;  // not owned

protected:
    // Whether the map point lies within that share of the visible ground
    // width of the map point under the mouse.
    virtual bool IsNearMouse(const RV3Vector& point, float fraction) const;
    // The cursor in clip space.
    virtual RV3Vector GetCursorClipPosition() const;

    // The level a new alert at the position gets against the light's others.
    int32_t ComputeAlertLevel(uint32_t light, const RV3Vector& position) const;
    void AddToRegionIndex(uint32_t light, uint32_t regionId, AlertMap::iterator alert, bool setTracker);
    void RemoveFromRegionIndex(uint32_t light, uint32_t regionId, uint32_t objectId);
    // Moves the light's tracker to the next alert whose object exists, in
    // region and list order, wrapping around; each entry is looked at no more
    // than once a call, so with no live entry the tracker ends at the index's end.
    void AdvanceTracker(uint32_t light);

    std::array<std::list<Alert>, kGroupCount> m_groups;

private:
    // Whether the record still gives cause for its light.
    bool IsStillValid(uint32_t light, uint32_t objectId, const KVCmdObject& object) const;
    void ColourLight(uint32_t light);
    // Drops the record: out of the region index, the group and the map.
    AlertMap::iterator Drop(uint32_t light, AlertMap::iterator record);
    // The first-time tips of a new brigade alert; true when one was shown.
    bool ShowFirstTimeTip(KVCmdObject& object);
    void QueueCaption(const RV3XMLTree& text, float seconds) const;
    // The game's text of that index read as markup; a text that is no markup stays one text node.
    static RV3XMLTree ParsedText(uint32_t index);
    void PlaySound(int32_t sound) const;
    // The text of the page link's attribute as a map point; raises the bad-cast error.
    static RV3Vector ReadMapPoint(const RV3XMLTree& anchor, const wchar_t* name);
    void FollowPageLink(const RV3XMLTree& anchor);

    std::array<AlertMap, kLightCount>               m_alerts;
    std::array<RegionIndex, kLightCount>            m_regionIndex;
    std::array<RV3EntityGUIWindow*, kLightCount>    m_lights{};
    RV3EntityGUIWindow*                             m_background = nullptr;  // not owned
    RV3EntityGUIPageLayout*                         m_text = nullptr;        // not owned
    std::array<RV3InputCallbackHandle, kLightCount> m_keyHandles;
    std::array<float, kLightCount>                  m_blinkPhase{};
    std::array<bool, kLightCount>                   m_unseen{};
    int32_t                                         m_shownPage = -1;
    // A light's alerts or their regions changed since its page was built:
    // the open page is built again on the next frame.
    std::array<bool, kLightCount>                   m_pageStale{};
    std::array<RegionIndex::iterator, kLightCount>  m_trackerRegion;
    std::array<RegionList::iterator, kLightCount>   m_trackerEntry;

    friend class KVAlertManagerTestAccess;
};
