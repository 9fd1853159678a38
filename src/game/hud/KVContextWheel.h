#pragma once
// The radial order menu around the cursor: eight command offers for what lies
// under the mouse, slot i in direction i clockwise from the top (screen y
// grows downward); the scene keeps the cancel command in slot 3, which never
// counts as a choice. The scene hands the wheel its offers every frame in
// which objects are selected and moves it between its states; the bindings
// "IssueOrder", "Waypoint" and "Sprint" either fix the target of the only
// choice or open the wheel, mouse motion picks a direction while the key is
// held, and the release issues the chosen command as a normal, waypoint or
// sprint order. After a choice among several a snapshot fades out over one
// second. The wheel draws into five sprite groups it adds to the scene.
//
// Units: scene-local (height 1); texture coordinates are fractions of the
// group's texture; the icon texture is an atlas of 8 x 8 cells.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "game/commands/KVCommandButtonInfo.h"
#include "game/world/KVCmdObject.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/input/RV3InputManager.h"

class KVEntityCommand;
class KVEntityGameScene;
class KVGame;
class KVPlayerControls;
class RV3EntityGUISpriteGroup;
class RV3App;
class RV3MacroString;

class KVContextWheel {
public:
    enum State : int32_t { Hidden = 0, Idle = 1, Hover = 2, Open = 3, Locked = 4 };
    static constexpr int32_t kSlotCount = 8;
    static constexpr int32_t kCancelSlot = 3;
    // CommitOrder's flags.
    static constexpr int32_t kFlagWaypoint = 1, kFlagSprint = 2;
    // The squared pointer offset the dead zone ends beyond.
    static constexpr float kDeadZoneSquared = 2.5f;
    // Pointer offset per unit of mouse motion while the wheel is open.
    static constexpr float kAxisScale = 0.015f;
    // Interface sounds of the orders.
    static constexpr int32_t kSoundDefault = 12, kSoundSprint = 13, kSoundWaypoint = 14;

    // A wheel without a scene: Init raises, the rest works on the offers alone.
    KVContextWheel();
    // The scene's wheel (not owned).
    explicit KVContextWheel(KVEntityGameScene* scene);
    // Deletes the commands; the bindings unregister themselves. The sprite
    // groups are the scene's children and go with it.
    virtual ~KVContextWheel();
    KVContextWheel(const KVContextWheel&) = delete;
    KVContextWheel& operator=(const KVContextWheel&) = delete;

    // The current slot holds a command and the wheel has locked it.
    bool IsLocked() const;
    // The wheel holds commands and the current slot's command is of that kind
    // (KVEntityCommandType::KVCommand).
    bool IsCurrentCommandOfType(int32_t kind) const;
    // The current slot's command has its target chosen.
    bool IsCurrentCommandCommitted() const;
    // The current slot's command; null for an empty slot.
    KVEntityCommand* GetCurrentCommand() const;

    // Registers the three bindings and adds the missing sprite groups to the
    // scene; once, from the scene's Init. Raises RV3Exception (source
    // "KVContextWheel") without a scene or when a group cannot be made.
    virtual void Init();
    // The per-frame step after the scene's own; milliseconds: the fade, then
    // the groups as the state asks (the open wheel follows the pointer).
    virtual void Think(float frameMs);

    // Takes the eight offers: a slot without a name drops that slot's command;
    // any other keeps (or makes anew when the name changed) a command of that
    // definition, raising "Unrecognized context command: %s" when there is none,
    // with the offer's variables and error code, aimed at the live object under
    // the mouse (at its approach point) or, without one, at the map point. The
    // default slot becomes the current choice.
    virtual void SetCommands(const KVContextWheelSlots& entries, int32_t defaultSlot, const KVCmdObject::Ref& object,
                             const RV3Vector& point);
    // Drops the commands and empties the groups (state Hidden).
    virtual void Hide();
    // Stores the scene-local point the wheel would open at (state Hover; nothing is drawn).
    virtual void SetHoverPosition(const RV3Vector& point);
    // Empties the groups and keeps the commands (state Idle).
    virtual void SetIdle();
    // The release of a binding: issues the current command when its target is
    // chosen and it is no cancel; flags as kFlagWaypoint and kFlagSprint.
    virtual void CommitOrder(int32_t flags);
    // Replaces the commands by one of that definition in slot 0 and locks it;
    // raises "Error locking command. Command not found: %s" when there is none.
    virtual KVContextWheel* LockCommand(const std::string& typeName);

    // The press of a binding (waypoint nonzero for "Waypoint"): nothing at or
    // above the close-view height; the only choice takes its target at once,
    // otherwise the wheel opens around the cursor.
    void BeginOrder(int32_t waypoint);
    // Mouse motion while a binding is held: moves the cursor while the wheel
    // is closed, the pointer while it is open. Directions 1 down, 2 up,
    // 3 right, 4 left; another raises engine text 39.
    void OnAxis(const RV3InputAxis& axis, float value);
    // The bindings' window filters.
    bool CanIssueOrder() const;
    bool CanIssueWaypoint() const;
    // The current command's order text for the scene's tooltip; empty for an empty slot.
    const RV3MacroString& GetSelectedText() const;

    // Opens the wheel at the scene-local point; the commands take their targets.
    void OpenAt(const RV3Vector& local);
    // Fills the groups given (any may be null) from the commands, the centre,
    // the pointer and the current slot; the active group takes the current icon.
    void Draw(RV3EntityGUISpriteGroup* wheel, RV3EntityGUISpriteGroup* frame, RV3EntityGUISpriteGroup* active);
    // The slots that hold a command, cancel's slot left out.
    uint32_t CountChoices() const;
    // The direction of an offset, 0 (up) to 7 clockwise; a boundary goes to
    // the slot on its counter-clockwise side.
    static int32_t SectorOf(const RV3Vector& offset);

    KVEntityGameScene* scene = nullptr;  // not owned
    State state = Hidden;
    RV3Vector centre;
    // Children of the scene (not owned): "ContextWheel", "ContextWheelFrame",
    // "ContextWheelFade", "ContextWheelActiveFade", "ContextWheelFrameFade".
    RV3EntityGUISpriteGroup* wheelGroup = nullptr;
    RV3EntityGUISpriteGroup* frameGroup = nullptr;
    RV3EntityGUISpriteGroup* fadeGroup = nullptr;
    RV3EntityGUISpriteGroup* activeFadeGroup = nullptr;
    RV3EntityGUISpriteGroup* frameFadeGroup = nullptr;
    // Set from the opening until the pointer leaves the dead zone.
    bool deadZone = true;
    // The mouse motion since the wheel opened; a unit vector once out of the dead zone.
    RV3Vector offset;
    // Slot i lies in direction i, clockwise from the top; null for an empty slot.
    std::array<std::unique_ptr<KVEntityCommand>, kSlotCount> commands;
    int32_t selected = 0;  // the current slot
    float   fade = 0.0f;   // seconds of the snapshot's fade left
    RV3InputCallbackHandle issueOrderBinding;
    RV3InputCallbackHandle waypointBinding;
    RV3InputCallbackHandle sprintBinding;

private:
    // What the open wheel's groups show: drawn again, and uploaded, only when it changes.
    struct Picture {
        const RV3EntityGUISpriteGroup*   wheel = nullptr;
        const RV3EntityGUISpriteGroup*   frame = nullptr;
        RV3Vector                        centre;
        RV3Vector                        arrow;  // the pointer's direction; zero inside the dead zone
        int32_t                          selected = 0;
        bool                             deadZone = true;
        std::array<int32_t, kSlotCount>  icons{};  // per slot: -1 empty, else the icon cell * 2 + the error flag
        bool operator==(const Picture&) const = default;
    };
    Picture OpenPicture() const;
    // The picture the wheel and frame groups hold; none once either was emptied.
    std::optional<Picture> m_drawnPicture;

    // The scene's game through its const view, and what the wheel changes of it; null without one.
    const KVGame* Game() const;
    KVPlayerControls* Controls() const;
    RV3App* App() const;
    // A command of that definition from the entity manager; null when none is made.
    std::unique_ptr<KVEntityCommand> MakeCommand(const std::string& typeName) const;
    void ClearGroups();
    void ClearSelectedPaths() const;
    void RegisterBindings();
    void MakeGroups();
};
