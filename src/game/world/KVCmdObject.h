#pragma once
// A commandable object: brigades, cities, buildings, trade routes, cargo
// piles and raid nodes. It adds to the world object the owning and captor
// factions, the pending, running and queued commands, two cargo stores, the
// objects it contains, its buffs, its selection and hover state, its script
// tag, the attackers it remembers and the bases the map gives it, and the
// virtual operations through which the interface, the commands, the AI and
// the economy treat every kind alike.

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/RV3FourCC.h"
#include "game/commands/KVCommandButtonInfo.h"
#include "game/map/KVMapFile.h"
#include "game/world/KVBrigadeListing.h"
#include "game/world/KVWorldObject.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/xml/RV3Color.h"
#include "rv3/types/RV3BoundSerializerEnum.h"

class KVBrigade;
class KVCommandPreviewView;
class KVEntityBuff;
class KVEntityBuilding;
class KVEntityCommand;
class KVEntityFaction;
class KVWorldContext;
class KVPathMesh;
class KVPathRegion;
class KVRenderList;
class KVSelectionPanel;
struct KVProgressInfo;
class KVTagBase;
struct KVPanelTexts;
struct KVTooltipText;
class KVObjectWatcher;
class KVRenderList;
class RV3EntityMesh;
class RV3Shader;
class KVTradeRoute;
class KVWorldPatch;
class KVWorldView;
class RV3App;
class RV3EntityGUISpriteGroup;
class RV3EntityGUIWindow;
class RV3MacroString;
class RV3XMLTree;
class KVSavedFields;

// Aligned to a cache line, so that the fields declared first sit in the line of its table pointer
// wherever the allocator puts it.
class alignas(64) KVCmdObject : public virtual KVWorldObject {
public:
    using Ref = RV3PtrListIterTypes::tracked_iterator<KVCmdObject>;

    enum CargoType : int32_t { kCargoNone = -1, kCargoSupplies = 0, kCargoOre = 1 };

    // Command error codes the base answers.
    static constexpr int32_t kCmdErrNone         = 0;
    static constexpr int32_t kCmdErrNotSupported = 7;

    // An object that raided or attacked this one.
    struct AttackerRecord {
        Ref   attacker;
        float lastAmount   = 0.0f;
        float secondAmount = 0.0f;
        float secondValue  = 0.0f;
        float day          = 0.0f;
    };
    // An object the map file gives this one as a base.
    struct BaseRecord {
        Ref   base;
        float value = 0.0f;
    };
    // A registration of the AI on one of the object's callback lists (0 is
    // the only one): the function is called with the party, the argument and
    // the object, and answers 1 to be removed.
    struct CmdObjectCallbackInfo {
        using Function = int (*)(void* party, int32_t argument, KVCmdObject* object);
        int32_t  list = 0;
        Function function = nullptr;
        void*    party = nullptr;  // not owned
        int32_t  argument = 0;
    };

    // Every field takes its default. The world object is a virtual base:
    // each most-derived kind passes the application to it as well.
    explicit KVCmdObject(RV3App* app);
    KVCmdObject(const KVCmdObject&) = delete;
    KVCmdObject& operator=(const KVCmdObject&) = delete;
    // Releases buffs, commands and contents and leaves its container and
    // the world patches it observes.
    ~KVCmdObject() override;

    // The kind test: true for 0 and 1 here, each kind adds its code.
    bool IsKindOf(int code) const override;
    int GetObjectType() const override { return kTypeCmdObject; }
    // After the world object's reset, back to the initial command state
    // (see the command protocol).
    void Reset() override;

    // Saved part: "scripttag" (unless OmitsScriptTag), "id", "faction" and
    // "captorfaction", the factions by name; one list (VisitSavedFields) writes and reads them.
    void Load(const RV3XMLTree& element);
    void Save(RV3XMLTree& element);
    void VisitSavedFields(KVSavedFields& fields);
    // Gives the object a base record of the map file names its bases; an
    // object or base that the game does not know raises.
    static void LoadBases(const KVMapFile::BaseRecord& record, KVWorldContext& game);
    // Makes one dummy brigade per siege line of a map record's list (see
    // AddDummyBrigade); 0.
    int32_t LoadDummyBrigades(const std::vector<KVMapFile::DummyBrigade>& record);
    // Makes a dummy brigade ("waterdummy" on water, else "dummy") with that ID
    // (0: none) holding the siege path, which this object keeps, and takes it
    // in. Raises "Failed to create dummy brigade." when no brigade is made,
    // and the ID registry's error for a taken ID.
    void AddDummyBrigade(std::shared_ptr<const RV3PathSegment> siegePath, bool water, int32_t objectId);
    // The entity class dummy brigades are made of (the brigade type's).
    static constexpr uint32_t kDummyBrigadeClassId = RV3MakeId("BRGD");
    // Remembers or refreshes an attacker.
    void RecordAttacker(const Ref& attacker, float amount, float value);
    // The second amount of an attacker's record; 0 when none.
    float GetAttackerAmount(uint32_t id) const;
    const std::map<uint32_t, AttackerRecord>& GetAttackers() const { return m_attackers; }
    const std::map<uint32_t, BaseRecord>& GetBases() const { return m_bases; }

    int32_t GetOwnFactionIndex() const { return m_faction; }
    void SetOwnFaction(int32_t faction) {
        m_faction = faction;
        OnStandingChanged();
    }
    int32_t GetCaptorFaction() const { return m_captorFaction; }
    void SetCaptorFaction(int32_t faction) {
        m_captorFaction = faction;
        OnStandingChanged();
    }
    const std::string& GetScriptTag() const { return m_scriptTag; }
    void SetScriptTag(const std::string& tag) { m_scriptTag = tag; }
    bool IsSelected() const { return m_selected; }
    bool IsHovered() const { return m_hovered; }
    bool IsHidden() const { return m_hidden; }
    bool IsDiscovered() const { return m_discovered; }
    bool IsVisibilityDirty() const { return m_visibilityDirty; }
    void SetFogFlags(bool hidden, bool discovered);
    // Asks for hidden and discovered to be worked out again on the next think.
    void MarkVisibilityDirty() { m_visibilityDirty = true; }
    // The strength of the mouse-over highlight, 0 to 1.
    float GetHoverFade() const { return m_hoverFade; }
    // An object that takes another's place on the map takes its highlight as it stands.
    void TakeHoverFade(const KVCmdObject& from) { m_hoverFade = from.m_hoverFade; }
    // The tag that shows the object's command progress; empty while none shows.
    const RV3PtrListIterTypes::tracked_iterator<KVTagBase>& GetProgressTag() const { return m_tag; }
    // The range ring built for the player's own object in close view; null when none.
    KVPathMesh* GetRangeRingMesh() const { return m_rangeRingMesh.get(); }
    // The angle the world scene turns selection rings by, radians in [0, 2 pi);
    // every selected object advances it once per frame.
    static float GetSelectionRingAngle() { return s_selectionRingAngle; }
    // How far the range ring near the mouse has faded in, 0 to 1; only the world scene's ground
    // markers read and step it.
    float rangeRingFade = 0.0f;
    static void SetSelectionRingAngle(float angle) { s_selectionRingAngle = angle; }

    // Per-tick work: visibility, the range ring, orders, the running command,
    // the progress tag and the quest subtasks that watch the object.
    void Think() override;
    // Works hidden and discovered out again from the fog cells around the
    // object, its container or its side, when they are marked dirty.
    void UpdateVisibility();
    // Per-frame highlight fade and selection-ring turn; an object drawn in an
    // earlier frame but not this one drops its detail and its render cache.
    void UpdateVisuals() override;
    // Frees the range ring unless the object is in close view.
    void ReleaseRenderCache() override;
    // Calls the registrations of that list in order, removing each that answers 1.
    void FireCallbacks(int32_t list);
    RV3PtrList<CmdObjectCallbackInfo>& GetCallbacks() { return m_callbacks; }
    // Some live base is a city of the faction.
    bool HasBaseOfFaction(int32_t faction) const;
    // The object has bases and no live city among them belongs to another faction.
    bool AreAllBasesOfFaction(int32_t faction) const;
    // 0 to 4: none, then how far a rebellion has come (progress / full below
    // 0.1, 0.3, 0.8, beyond); 0 while not enabled.
    static int32_t GetRebellionLevel(float progress, float full, float enabled);

    // The object's tracked reference, found by its ID in the game.
    virtual void GetTrackedSelf(Ref& out) const;
    // Joins the game's list of objects showing a command preview.
    virtual void BeginPreview();
    // Leaves that list (and drops its dead entries) when asked to.
    virtual void EndPreview(bool removeFromList);
    virtual void OnHiddenChanged() {}
    virtual void Select() { m_selected = true; }
    virtual void Deselect() { m_selected = false; }
    virtual void SetHover() { m_hovered = true; }
    virtual void ClearHover() { m_hovered = false; }
    // Turns the game's camera to the object from its current distance and
    // heading (nothing without a camera).
    virtual void FocusCamera();
    // Height of the object's model, to float markers above it.
    virtual float GetModelHeight() const { return 7.0f; }

    // Contents.
    // Recounts generals, combatants and others among the contents.
    virtual void CountContents();
    virtual void BuildRangeRing() {}
    // The referenced object is a brigade that is not a dummy.
    virtual bool IsPortraitListed(const Ref& object) const;
    // The listed brigades of the contents, highest container order first.
    virtual void GetContainedBrigades(std::list<Ref>& out) const;
    // Some contained brigade can still fight.
    virtual bool HasLiveContents() const;
    // Makes this object the container of the given one.
    virtual void AddContained(const Ref& object);
    // Takes the object with that ID out of the contents.
    virtual void RemoveContained(uint32_t id);
    virtual void ScanSurroundings() {}
    // What a contained object answers its container, which counts, lists, resets, besieges and
    // hands over its contents by these alone, never by the kinds' own classes. Brigades answer;
    // the other kinds are no troops and keep the defaults.
    enum class TroopRole : int32_t { None, Ordinary, General, Escort };
    // None for a kind that is not a troop; a general or an escort by its brigade type.
    virtual TroopRole GetTroopRole() const { return TroopRole::None; }
    virtual bool IsDummy() const { return false; }
    // A caravan carries cargo it may not drop; brigades answer by their type's subclass.
    virtual bool IsCaravan() const { return false; }
    virtual bool IsCombatant() const { return false; }
    virtual uint32_t GetUnitCount() const { return 0; }
    // Contained troops are listed highest order first.
    virtual uint32_t GetContainerOrder() const { return 0; }
    // The leader of the troop's group on layer 0; null for a kind that is not a troop.
    virtual KVCmdObject* GetGroupLeaderObject() const { return nullptr; }
    // The troop holds one of its container's siege lines, and leads the siege on it.
    virtual bool HasSiegePath() const { return false; }
    virtual bool LeadsSiege() const { return false; }
    // The troop as the brigade holding its container's siege line on that side (1 water, 0
    // land); null when it holds none there.
    virtual KVBrigade* AsSiegeLineHolder(int32_t /*side*/) { return nullptr; }
    // The object as a brigade, else null: what a dynamic_cast answers, without walking the class
    // tree, for the AI's walks that ask it of thousands of objects.
    virtual KVBrigade* ToBrigade() { return nullptr; }
    virtual const KVBrigade* ToBrigade() const { return nullptr; }
    // The faction of the first brigade in the row of the siege line the troop holds; none when
    // it holds no line or its row is empty.
    virtual std::optional<int32_t> GetSiegeRowFaction() const { return std::nullopt; }
    // The siege line the troop holds is long enough for the brigades not yet in its row beside
    // those in it; false when it holds no line.
    virtual bool SiegeLineHasRoom(const std::vector<KVBrigade*>& /*brigades*/) const { return false; }
    // The owner's side sees the object whatever the fog; routing and surrendered brigades are
    // judged by the fog like any other side's.
    virtual bool IsAlwaysSeenByOwner() const { return true; }
    // What becomes of the object when its container is reset: true to let it go.
    virtual bool LeavesOnContainerReset() { return false; }
    // The container changes hands (CaptureContents): what becomes of the object inside it.
    virtual void OnContainerCaptured(KVCmdObject& /*container*/, int32_t /*faction*/, int32_t /*mode*/,
                                     bool /*quiet*/) {}
    // A side other than the object's own may take it: brigades when capturable or surrendered,
    // farms and mines always, buildings not yet begun or with their defence gone, cities with
    // their defence gone, any other kind.
    virtual bool IsOpenToCapture() const;
    // How far a built place stands (a building's construction stage); none for a kind that is
    // not built.
    virtual std::optional<float> GetBuiltStage() const { return std::nullopt; }
    // The path region a siege dummy of the object stands in (a city's own region, a building's
    // entrance region); null for the other kinds.
    virtual KVPathRegion* GetSiegeDummyRegion() const { return nullptr; }
    // The path region the brigades this place holds count as standing in (a city's or a
    // building's own region); null for kinds that are not places. Ships answer their own.
    virtual KVPathRegion* GetHeldRegion() const { return nullptr; }
    // A dummy brigade just made for a siege line of its place (AddDummyBrigade) takes the place's
    // position, region, faction and line; nothing for a kind that cannot be one.
    virtual void BecomeSiegeDummy(const RV3Vector& /*at*/, KVPathRegion* /*region*/, int32_t /*faction*/,
                                  const RV3PathSegment* /*path*/) {}
    // The smallest distance from the troop's formation (kind 0) to the point, squared; far
    // beyond any reach for a kind without a formation.
    virtual float GetFormationDistanceSq(const RV3Vector& /*point*/) const { return 1e10f; }
    bool ContainsGeneral() const;
    uint32_t CountContainedBrigades(bool includeGeneralsAndEscorts) const;
    uint32_t CountContainedUnits(bool includeGeneralsAndEscorts) const;
    // Height the column of contents markers takes.
    float GetContentsMarkerRadius() const;
    // Queues one miniature base per counted content, staggered up a column
    // (others grey, combatants black, generals gold), in layers 23 and 24.
    void AddContentsMarkers(KVRenderList& list, const std::array<float, 16>& worldTransform,
                            const std::array<float, 16>& displayTransform, float alpha);
    // The container shared by every object of the list, or empty.
    static Ref GetCommonContainer(const std::list<Ref>& objects);
    // The object whose panel stands for a selection.
    static Ref GetSelectionContainer(const std::list<Ref>& objects);
    const Ref& GetContainer() const { return m_container; }
    // A chain of containers is walked at most this far up: containers nest a
    // few deep, and a chain that loops must not hang the game.
    static constexpr int kMaxContainerDepth = 64;
    // A part of its container (a city's building, a fort's trade node) is
    // not among the container's contents.
    void SetContainerRef(const Ref& container) {
        m_container = container;
        OnStandingChanged();
    }
    // Its own faction, its captor or its container changed: a kind that keeps them elsewhere
    // too (the brigades' facts) follows.
    virtual void OnStandingChanged() {}
    const std::list<Ref>& GetContents() const { return m_contents; }
    // General, combatant and other counts, capped at twelve markers.
    const std::array<uint32_t, 3>& GetContentCounts() const { return m_contentCounts; }

    // Commands.
    // Replaces and deletes the pending command.
    virtual void SetPendingCommand(KVEntityCommand* command);
    virtual void UpdateOrders() {}
    // Carries out a command given to this object; 1 when taken.
    virtual int32_t ExecuteCommand(KVEntityCommand* command);
    virtual bool IsIdle() const = 0;
    // An actor starts or continues a command on this object.
    virtual void BeginCommand(int32_t commandType, const std::string& commandTypeName, KVCmdObject* actor,
                              float amount);
    virtual void BeginCommand(KVEntityCommand* actorCommand, KVCmdObject* actor, float amount);
    // Replaces and deletes the running command.
    virtual void SetRunningCommand(KVEntityCommand* command);
    // Per-tick advance of the running command.
    virtual void UpdateCommand();
    // Adds work to the running command.
    virtual void AddCommandProgress(float amount, KVCmdObject* actor);
    // A command on the object shows progress.
    virtual bool HasCommandProgress() const;
    // Fills the progress line from the command shown on the object: the running one when its
    // type shows progress while running, else the pending one when its type shows progress while
    // pending; untouched when neither does. Capture and rescue show their share done, any other
    // command its name.
    virtual void GetProgressInfo(KVProgressInfo& progress);

    // Siege rows: the dummy brigades among the contents hold the siege lines. The queries of the
    // lines, the room of a line among them, ask the contents (KVCmdObjectContents.cpp); the row
    // work on the besiegers is the brigades' (brigades/KVCmdObjectSiege.cpp), and nothing of the
    // world calls it.
    // The first live brigade of the contents with a siege path that is a water unit (side 1) or
    // not (side 0); null when none.
    virtual KVBrigade* FindSiegeBrigade(int32_t side);
    // A live brigade of the contents with a siege path has that ID.
    bool IsSiegeLeader(uint32_t id) const;
    // The faction of the first brigade of the first real siege row among the contents; the
    // default when no row has one.
    virtual int32_t GetSiegeFactionIndex(int32_t defaultIndex) const;
    // The leader's siege line is long enough for the brigades not yet in its row beside those in
    // it; false for a leader that holds no line of the contents.
    virtual bool CanSiegeRowTake(const std::vector<KVBrigade*>& brigades, KVBrigade* leader) const;
    // Puts the brigades, in order, into the leader's siege row (the preview row with preview) at
    // the row position, and lays the row out; false when the row is held by another faction or
    // has no room, or when a preview does not fit. A leader without a siege path, an empty list,
    // a preview brigade without a preview formation and a real row that cannot be laid out raise.
    bool AddToSiege(const std::vector<KVBrigade*>& brigades, KVBrigade* leader, float rowPosition, bool preview);
    // The pending command asks for its siege row as a loop.
    bool HasSiegeLoopOrder() const;
    KVEntityCommand* GetPendingCommand() const { return m_pendingCommand.get(); }
    KVEntityCommand* GetRunningCommand() const { return m_runningCommand.get(); }
    std::list<std::unique_ptr<KVEntityCommand>>& GetQueuedCommands() { return m_queuedCommands; }
    // While the player aims a command, every frame: a trade route to be
    // created gets its start and end nodes, its error and, once the aim has
    // rested longer than 0.1 (restTime), its preview path. Answers 1.
    virtual int32_t PreviewCommand(KVCommandPreviewView& view, KVEntityCommand* command, float restTime);
    // While the cursor is over the world with a command in the wheel, once a frame after the
    // view's overlays: what the command would do, drawn over the world. The kinds draw nothing
    // here (their previews go with the terrain overlay); true.
    virtual bool DrawCommandPreview(KVWorldView& view, KVEntityCommand* command);

    virtual int32_t CanConstructDefences() { return kCmdErrNotSupported; }
    virtual int32_t CanDismantleDefences() { return kCmdErrNotSupported; }
    virtual int32_t CanMoveSupplyRange() { return kCmdErrNotSupported; }
    virtual int32_t CanDropCargo() { return kCmdErrNotSupported; }
    // Whether the listed brigades may go in (0, or the command error that says why not); only the
    // kinds brigades enter take anybody in.
    virtual int32_t CanBeEnteredBy(const std::list<Ref>&) { return kCmdErrNotSupported; }
    // Fills the command panel's nine entries for the page the interface shows (1 main, 2
    // formations, 3 further formations); a kind without a panel leaves them empty.
    virtual void GetCommands(KVCommandPanelButtons&, int32_t) const {}

    // Panels.
    // What the panel shows as entry i; 0 for none.
    virtual int32_t GetPanelEntry(int32_t) const { return 0; }
    virtual int32_t GetPanelEntryCount() const { return 0; }
    // The smaller of the panel entries and 4.
    virtual int32_t GetPortraitCount() const;
    // Icon cell of a stat kind in the 16 by 16 icon atlas; -1 for none.
    virtual int32_t GetStatIcon(int32_t kind) const;
    // Gauge value of a stat kind and the cell of its bar (-1 for none).
    virtual float GetStatGauge(int32_t kind, int32_t& barCell) const;
    // An interface action on the object's panel, with its named parameters.
    virtual void HandleGUIAction(int32_t action, const std::map<std::wstring, std::wstring>& params);
    virtual uint32_t GetPortraitIndex() const = 0;
    // A bar of the rollover window: icon and fill cells of the interface
    // atlas and the filled part (clamped to 0..1 when drawn).
    struct RolloverBar {
        uint32_t iconCell = 0;
        uint32_t barCell = 0;
        float    fraction = 0.0f;
    };
    static constexpr uint32_t kRolloverBarCount = 4;
    // Fills up to four bars; how many. The base shows none.
    virtual uint32_t GetStatRows(std::array<RolloverBar, kRolloverBarCount>& entries) const;
    // Lays the rollover window out in the scene window's "Items": the
    // faction's portrait and the bars beside it. The window-filling operations
    // (this one, FillPortraitSlot, FillSidePanel, FillBuffSprites) ask the
    // session's presenter (KVObjectPresenter), which the presentation implements.
    virtual void FillRolloverWindow(RV3EntityGUIWindow* sceneWindow);
    // Where a box of the size is shown for the object, in the window's
    // units: atBase for the object's foot, else over it; clamp keeps the box
    // on the screen; objectPoint, when given, takes the object's projected
    // point. Raises for a kind that is never shown with a box.
    virtual void GetScreenAnchor(RV3Vector& out, RV3EntityGUIWindow* window, bool atBase, bool clamp,
                                 const RV3Vector& size, RV3Vector* objectPoint);
    virtual void GetPortraitUVs(float (&uv)[4]) const;
    // The name the panel's title and the details list show; none here.
    virtual std::wstring GetDisplayName() const { return {}; }
    // The object's text of the row, emptied; the entry is not read here.
    virtual RV3MacroString* GetStatText(int32_t entry, int32_t row);
    // The tooltip of a panel entry: the object's tooltip text, emptied.
    virtual RV3MacroString* GetDetailsText(int32_t entry);
    // The skill stars of a panel entry at a point of the group; none here.
    virtual void FillSkillStars(int32_t /*entry*/, RV3EntityGUISpriteGroup& /*group*/, float /*x*/, float /*y*/) {}
    // Up to three bars under a portrait icon (cells of the 32 by 64 bar
    // atlas and fill values); their count, none here.
    virtual int32_t GetPortraitBars(std::array<int32_t, 3>& /*cells*/, std::array<float, 3>& /*values*/,
                                    int32_t /*mode*/) const {
        return 0;
    }
    // The large portrait and the title line of the selection panel.
    virtual void FillPortraitSlot(KVSelectionPanel& panel);
    // The selection side panel while the object is the first selected; a kind without one leaves
    // the panel as it is.
    virtual void FillSidePanel(KVSelectionPanel&) {}
    // The grid of small portraits of the listed objects of a list. This one, FillPortraitBars
    // and BuildTitleText are defined with the presenters (present/KVCmdObjectPresenter.cpp),
    // which alone call them.
    void FillPortraitIcons(KVSelectionPanel& panel, const float position[2], float width, int32_t rows,
                           const std::list<Ref>& objects, int32_t mode);
    // The panel's entry rows: text, icon, gauge and skill stars.
    void FillPortraitBars(KVSelectionPanel& panel, RV3EntityGUISpriteGroup& group, uint32_t count, float width);
    // The title text of the panel, into the object's title text (see FillPortraitSlot).
    void BuildTitleText(RV3MacroString& title) const;
    // One icon per shown buff on the squares around a portrait at (x, y).
    virtual void FillBuffSprites(RV3EntityGUISpriteGroup& group, float x, float y) const;
    // Completes the object's tooltip text with the hint lines of the inputs
    // that act on the object (mode 2 leaves out the second line, mode 1 lets
    // the context order's hint take it) and returns it.
    RV3MacroString* BuildCommandTooltip(const KVSelectionPanel& panel, int32_t mode);
    // The details block of the tooltip (buffs, generals and contained
    // brigades) as rich text; empty when there is nothing to show.
    std::wstring& BuildDetailsText(std::wstring& out) const;
    // What those texts read of a brigade; none for every other kind.
    virtual std::optional<KVBrigadeListing> GetBrigadeListing() const { return std::nullopt; }
    // The object's tooltip text, which every kind's tooltip writes (KVPanelTexts).
    RV3MacroString& TooltipText();
    // The encyclopedia article the object's tooltip offers (0: none); each tooltip and details
    // text sets it before the tooltip is shown.
    uint32_t& TooltipArticle();
    // The width the tooltip asks for (0: none of its own), which the kinds that set one write.
    float& TooltipWidth();
    // The object's tooltip: its own text in its tooltip text, completed by
    // BuildCommandTooltip with the mode it was asked with. A kind without one leaves the
    // text emptied, which shows nothing.
    virtual RV3MacroString* GetTooltip(const KVSelectionPanel& panel, int32_t mode);
    // The order a right click on the object offers while it leads the player's selection (not a
    // brigade): the command definition's name and error in the record and the slot the wheel marks;
    // none here.
    virtual void GetContextCommand(KVCommandButtonInfo& /*command*/, int32_t& defaultSlot) { defaultSlot = 0; }
    // Where a command given from the point aims on the object, as an offset from the object's
    // target point (water: the commanded brigade is a ship); the target point itself here.
    virtual RV3Vector GetApproachPoint(const RV3Vector& /*from*/, const KVEntityCommand* /*command*/,
                                       bool /*water*/) const {
        return RV3Vector(0.0f, 0.0f);
    }
    // The object's text of that stat row of the side panel.
    RV3MacroString& StatText(int32_t row);
    // The object's panel and tooltip texts, made on first use.
    KVPanelTexts& PanelTexts();

    // Factions.
    // The captor faction while captured, else the own faction; -1 for none.
    virtual int32_t GetFactionIndex() const;
    // Capture work that must be exceeded to take the object.
    virtual float GetCaptureWork() const { return 3.0f; }
    // Hands the object to a faction; the base has no capture.
    virtual void Capture(int32_t faction, int32_t mode);
    // Hands the brigades inside over with the object (KVCmdObjectCapture.cpp): mode 3 captures
    // every one; otherwise siege dummies stay, other dummies and (unless the capture is quiet)
    // slaves leave, capturable brigades and the captor's own are captured and the rest defeated.
    // Quiet is a capture by the player, in mode 3, or of a mine the captor's AI means to defend.
    virtual void CaptureContents(uint32_t factionIndex, int32_t mode);
    virtual bool IsFaction(int32_t faction) const { return faction == GetFactionIndex(); }
    virtual bool BelongsToFaction(int32_t faction) const { return faction == GetFactionIndex(); }
    // The faction of the effective index, and of the own index; null when
    // the index names no faction.
    KVEntityFaction* GetFaction() const;
    KVEntityFaction* GetOwnFaction() const;
    // The local player may command the object: it is of the player's side,
    // or the application's debug flag is set.
    bool IsPlayerControlled() const;
    // The player meets the own and the effective faction, each unless met
    // already; a faction that does not exist is passed over.
    virtual void MeetFactions();
    // The interface colour of the own / effective faction's type; (1, 1, 1, 0)
    // when the index names no faction.
    virtual RV3Color GetOwnFactionColours() const;
    virtual RV3Color GetFactionColours() const;
    // Captured by a faction allied with the own one.
    virtual bool IsHeldByAlly() const;
    // This object's side may take the target: never its own side; a brigade
    // when capturable or surrendered; farms and mines always; a building not
    // yet begun or with its defence gone; a city with its defence gone; any
    // other kind.
    virtual bool CanCapture(KVCmdObject* target) const;
    // The brigade is close enough to act on this object: within the reach of
    // both footprints, and some corner of its formation within this object's reach.
    virtual bool IsInReach(KVCmdObject* brigade) const;

    // Geometry.
    virtual float GetFootprintRadius() const = 0;
    // The ground point that commands aimed at the object go to.
    virtual void GetTargetPoint(RV3Vector& out, int32_t) const = 0;
    virtual float GetSpeed() const = 0;
    virtual bool IsExitBusy(uint32_t) const { return false; }
    // Whether the listed brigades may board this object: 0, or a command error; only a troop
    // transport takes anybody aboard.
    virtual int32_t GetBoardingError(const std::list<Ref>&) { return kCmdErrNotSupported; }
    // Exits of containers: the brigade now leaving by a gate (raises "Object does not support
    // exits." for a kind without exits), the point contained objects come out at (the object's
    // position), and the exit toward a point for a water or land mover (raises "Can't calculate
    // exit position for unknown container type." for a kind without exits).
    virtual void SetExit(int32_t gate, const RV3PtrListIterTypes::tracked_iterator<KVBrigade>& brigade);
    virtual void GetExit(RV3Vector& out) const;
    struct ExitPosition {
        RV3Vector point;
        RV3Vector direction;
        float     width = 0.0f;
        int32_t   gate  = 0;
    };
    virtual ExitPosition GetExitPosition(const RV3Vector& toward, bool water);
    // The object fought or took damage less than that many game days ago.
    virtual bool IsInCombat(float within) const = 0;
    virtual bool IsStronghold() const { return false; }
    virtual float GetInteractionRadius() const { return 4.0f; }
    virtual float GetSightRadius() const { return 20.0f; }
    // The ground point lies strictly closer than the sight radius.
    virtual bool IsPointInSight(const RV3Vector& point) const;
    virtual const std::string& GetTypeKey() const;
    virtual bool OmitsScriptTag() const { return false; }
    // Told of a command's tooltip while the object is the first selected;
    // a kind may add to the record, none does so far.
    virtual void OnCommandTooltip(const KVEntityCommand&, KVTooltipText&) const {}

    // Sight.
    // Keeps the object among the observers of exactly the world patches
    // whose centre lies within its sight radius plus half a patch diagonal
    // of (p, q), where it is to stand: none while it is contained or sees
    // nothing. With markForRefresh every patch it leaves, keeps or joins is
    // queued for the fog update. Nothing changes while the fog of war is off.
    void UpdateSightPatches(float p, float q, bool markForRefresh);
    // The patches the object observes, in the order it joined them; the
    // patches keep it in step with their observer lists.
    const std::vector<KVWorldPatch*>& GetWorldPatches() const { return m_worldPatches; }
    // Whether the patches it observes keep it among the supply transfer sources, which a
    // neighbour walk reads apart from the other brigades (a brigade says so of itself).
    bool IsTransferSourceRole() const { return m_transferSourceRole; }
    // Appends the regions of the game's movers' region tree that reach into
    // the square of half side halfSize around the centre.
    void QueryObjectsInSquare(float halfSize, const RV3Vector& centre, std::vector<KVPathRegion*>& out) const;

    // Routes and economy.
    virtual void GetRoute(RV3PtrListIterTypes::tracked_iterator<KVTradeRoute>& out, int32_t index);
    // GetRoute(index) refers to a live route.
    bool HasRoute(int32_t index);
    virtual void UpdateEconomy(float) {}
    // Upkeep paid for the contents.
    virtual float GetUpkeep() const;
    // Fills out with up to max routes; their count.
    virtual int32_t ListRoutes(KVTradeRoute** out, int32_t max);
    virtual int32_t GetMaxRoutes() const { return 0; }
    virtual float GetTradeRate() const { return 0.0f; }
    virtual float GetSupplyRatio(KVCmdObject* other);
    virtual float GetSupplyShortfall() const { return 0.0f; }
    virtual void SetStockpileLevel(int32_t) {}
    virtual float GetSupplyCapacity() const { return 100000.0f; }
    // How much the object asks its trade routes for supplies; a route's flow runs toward the end
    // that asks more. 0 for plain objects.
    virtual float GetTradePressure() const { return 0.0f; }
    // The route node of this object nearest to the point, of the water or
    // the land kind; empty for an object that has none.
    virtual void FindNearestRouteNode(RV3PtrListIterTypes::tracked_iterator<KVEntityBuilding>& out,
                                      const RV3Vector& point, bool naval);

    // Cargo.
    float GetCargo(int32_t type) const { return m_cargo.at(static_cast<size_t>(type)); }
    // Adds the amount (any sign).
    void AddCargo(int32_t type, float amount) { m_cargo.at(static_cast<size_t>(type)) += amount; }
    // Makes the amount the store of that cargo holds; a type the object has no store for
    // ("none", or a number from a script line) changes nothing.
    void SetCargoAmount(int32_t type, float amount) {
        if (type >= 0 && static_cast<size_t>(type) < m_cargo.size()) m_cargo[static_cast<size_t>(type)] = amount;
    }
    // The first store, as saved games read and write it.
    float GetSupplies() const { return m_cargo[kCargoSupplies]; }
    void SetSupplies(float supplies) { m_cargo[kCargoSupplies] = supplies; }
    // Takes up to the amount, everything when it is negative; what was taken.
    float RemoveCargo(int32_t type, float amount);
    // Draws supplies from suppliers at the transfer rate; the total taken.
    float DrawSupplies(KVCmdObject* const* suppliers, uint32_t count);
    // Evens the fill ratio with the sharers within a budget of volume moved;
    // the net amount this object gained.
    float ShareSupplies(float& budget, KVCmdObject* const* sharers, uint32_t count);
    // Some active route ends at an object badly short of supplies.
    bool HasRouteNeedingSupply();

    // Buffs.
    // The type is registered and its bit is set.
    bool HasBuff(int32_t buffType) const;
    // Starts a buff, or refreshes value and flash period of an active one;
    // a flash period below 0 takes the type's.
    void AddBuff(int32_t buffType, float value, float flashPeriod);
    // Tells an active buff to fade out and clears its bit.
    void RemoveBuff(int32_t buffType);
    // Advances every buff and deletes the finished ones.
    void UpdateBuffs(float milliseconds);
    // While the game has its scene, the player has found the object and the view draws it: one icon a shown buff,
    // side by side in buff order and centred on the point above the object (drawing order).
    void UpdateBuffIcons(const RV3Vector3D& above) const;
    uint64_t GetBuffMask() const { return m_buffMask; }
    const std::map<int64_t, std::unique_ptr<KVEntityBuff>>& GetBuffs() const { return m_buffs; }

    // Resource chips: an amount shown as stacks of chips of 1, 2, 5 and 10
    // on an arc around the object, in rings that grow outwards.
    // One chip's render data, kept by the render list as the entry's owner.
    struct ResourceChipRecord {
        std::array<float, 16> chipMatrix{};
        std::array<float, 16> worldMatrix{};
        std::array<float, 4>  colour{};
        KVCmdObject*          object = nullptr;  // not owned
    };
    // Lays out the chips for the amount on the arc from firstAngle to
    // lastAngle (radians) at that ring radius, each chip of size (diameter,
    // height) scaled before the transform, and adds two render objects per
    // chip (layers 23 and 24). Nothing when a chip mesh is missing.
    void AddResourceChips(KVRenderList& list, const std::array<float, 16>& transform, uint32_t amount,
                          float firstAngle, float lastAngle, float radius, const std::array<float, 2>& chipSize,
                          const std::array<float, 16>& worldMatrix, const std::array<float, 4>& colour);
    // The render callback of a chip: owner is its ResourceChipRecord.
    static void DrawResourceChip(void* owner, RV3EntityMesh* mesh, RV3Shader* shader,
                                 const std::array<float, 3>& params);

    // Quest subtasks add and remove themselves here.
    KVObjectWatcher*& CargoWatcher() { return m_cargoWatcher; }
    std::vector<KVObjectWatcher*>& CaptureWatchers() { return m_captureWatchers; }
    std::vector<KVObjectWatcher*>& ContainerWatchers() { return m_containerWatchers; }
    std::vector<KVObjectWatcher*>& GarrisonWatchers() { return m_garrisonWatchers; }
    std::vector<KVObjectWatcher*>& TradeRouteWatchers() { return m_tradeRouteWatchers; }
    std::vector<KVObjectWatcher*>& BlockadeWatchers() { return m_blockadeWatchers; }
    // The garrison changed: its watchers look again, in the order they came.
    void EvaluateGarrisonWatchers();

protected:
    // Selected objects ask the selection panel to redraw.
    void RefreshSelectionIf(bool selected, uint32_t bits) const;
    // A kind that counts its contents by its own rule stores the counts here.
    void SetContentCounts(const std::array<uint32_t, 3>& counts) { m_contentCounts = counts; }
    // The kinds that draw a range ring keep the one they build here.
    void SetRangeRingMesh(std::unique_ptr<KVPathMesh> mesh);
    // Moves the object between the patches' two indexes of brigades when its role changes.
    void SetTransferSourceRole(bool source);

private:
    // The patches keep the object's list of them in step with their observers.
    friend class KVWorldPatch;

    // Makes the progress tag while the object shows command progress in
    // view, and dismisses it once it does not.
    void UpdateProgressTag();
    void ReleaseBuffs();
    void NotifyContainersEntered(KVCmdObject& entered);
    void NotifyContainersLeft();
    void ReleaseContentsOnReset();
    // The routes carry out the create-trade-route branches of ExecuteCommand and PreviewCommand
    // (routes/KVCmdObjectTradeRoutes.cpp) through these.
    friend class KVCmdObjectTradeRouteOrders;
    int32_t ExecuteCreateTradeRoute(KVEntityCommand* command);
    int32_t PreviewCreateTradeRoute(KVCommandPreviewView& view, KVEntityCommand* command, float restTime);
    // Both answer the route's start node (empty when the preview failed).
    RV3PtrListIterTypes::tracked_iterator<KVEntityBuilding> PreviewRouteWayPoint(
        KVCommandPreviewView& view, KVEntityCommand& command, RV3Vector& start, RV3Vector& end);
    RV3PtrListIterTypes::tracked_iterator<KVEntityBuilding> PreviewRouteStart(KVEntityCommand& command,
                                                                              RV3Vector& start, RV3Vector& end);

    static inline float s_selectionRingAngle = 0.0f;

    // What the area and supply steps ask of every object near them, its side and whether it is
    // held inside another, first: with the object aligned to a cache line, they share the line of
    // its table pointer, which every virtual answer those steps ask of it reads anyway.
    int32_t                                     m_faction       = 0;
    int32_t                                     m_captorFaction = -1;
    Ref                                         m_container;
    uint64_t                                    m_buffMask = 0;
    bool                                        m_selected   = false;
    bool                                        m_hovered    = false;
    float                                       m_hoverFade  = 0.0f;
    RV3PtrListIterTypes::tracked_iterator<KVTagBase> m_tag;
    std::unique_ptr<KVPathMesh>                 m_rangeRingMesh;
    RV3PtrList<CmdObjectCallbackInfo>           m_callbacks;
    std::unique_ptr<KVEntityCommand>            m_pendingCommand;
    std::list<std::unique_ptr<KVEntityCommand>> m_queuedCommands;
    std::unique_ptr<KVEntityCommand>            m_runningCommand;
    std::string                                 m_scriptTag;
    std::vector<KVWorldPatch*>                  m_worldPatches;  // not owned
    bool                                        m_hidden          = true;
    bool                                        m_transferSourceRole = false;
    bool                                        m_discovered      = false;
    bool                                        m_visibilityDirty = true;
    std::array<float, 2>                        m_cargo{};
    std::map<uint32_t, AttackerRecord>          m_attackers;
    std::map<uint32_t, BaseRecord>              m_bases;
    std::list<Ref>                              m_contents;
    std::map<int64_t, std::unique_ptr<KVEntityBuff>> m_buffs;
    std::array<uint32_t, 3>                     m_contentCounts{};
    KVObjectWatcher*                            m_cargoWatcher = nullptr;  // not owned
    std::vector<KVObjectWatcher*>               m_captureWatchers;
    std::vector<KVObjectWatcher*>               m_containerWatchers;
    std::vector<KVObjectWatcher*>               m_garrisonWatchers;
    std::vector<KVObjectWatcher*>               m_tradeRouteWatchers;
    std::vector<KVObjectWatcher*>               m_blockadeWatchers;
    std::vector<std::shared_ptr<const RV3PathSegment>> m_siegePaths;  // the dummy brigades' lines
    std::unique_ptr<KVPanelTexts>               m_panelTexts;
};

// The cargo kinds as script arguments take them.
RV3_ENUM_NAMES(KVCmdObject::CargoType, {"none", KVCmdObject::kCargoNone}, {"supplies", KVCmdObject::kCargoSupplies},
               {"ore", KVCmdObject::kCargoOre});
