#pragma once
// A command definition (entity class "command"): which kind of order it is,
// how its target is picked, how its button, cursor, sounds and meshes look,
// and the flags the interface and the brigades consult while the order is
// previewed, queued and carried out. Also the tables every command shares:
// the kind names, the variable kinds and the error codes with their texts.
//
// The shared tables are process-wide: the program fills the error texts once
// (LoadErrorTexts) before it makes its entity manager, and nothing writes
// them afterwards.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityTypeKey.h"
#include "rv3/types/RV3BoundSerializerEnum.h"

class RV3ConfigNode;
class RV3EntityGUIButtonType;

class KVEntityCommandType : public RV3EntityBaseType {
public:
    // The kinds of order; each is its name's place in the name table, and
    // data and saved games rely on the numbering.
    enum KVCommand : int32_t {
        kUnknown                 = 0,
        kCancel                  = 1,
        kMove                    = 2,
        kMoveNear                = 3,
        kMoveDrag                = 4,
        kWalk                    = 5,
        kRun                     = 6,
        kStop                    = 7,
        kAttack                  = 8,
        kAttackRange             = 9,
        kSwarm                   = 10,
        kDisableUnit             = 11,
        kDestroyUnit             = 12,
        kRout                    = 13,
        kFormationRotate         = 14,
        kFormationRotateTarget   = 15,
        kFormationResizeNumRows  = 16,
        kFormationResizeNumCols  = 17,
        kFormationColumn         = 18,
        kFormationLine           = 19,
        kFormationOpen           = 20,
        kFormationWedge          = 21,
        kFormationChevron        = 22,
        kFormationPincer         = 23,
        kFormationEchelonRight   = 24,
        kFormationEchelonLeft    = 25,
        kFormationCircle         = 26,
        kFormationRing           = 27,
        kFormationConvex         = 28,
        kFormationConcave        = 29,
        kFormationDiamond        = 30,
        kFormationMenu           = 31,
        kFormationAdvanced       = 32,
        kFormationBack           = 33,
        kPickupCargo             = 34,
        kDropCargo               = 35,
        kDestroyCargo            = 36,
        kExtinguishCargo         = 37,
        kHarvestCrops            = 38,
        kBurnCrops               = 39,
        kExtinguishCrops         = 40,
        kCamp                    = 41,
        kCampBreak               = 42,
        kMerge                   = 43,
        kSplit                   = 44,
        kDetachGenerals          = 45,
        kDeboardUnits            = 46,
        kBribe                   = 47,
        kSurrender               = 48,
        kCapture                 = 49,
        kExecute                 = 50,
        kRansom                  = 51,
        kRebel                   = 52,
        kRescue                  = 53,
        kReturnHome              = 54,
        kEnter                   = 55,
        kExit                    = 56,
        kSiege                   = 57,
        kLoot                    = 58,
        kRecruit                 = 59,
        kDisband                 = 60,
        kSettle                  = 61,
        kExpel                   = 62,
        kChangeHome              = 63,
        kTaunt                   = 64,
        kDance                   = 65,
        kCreateTradeRoute        = 66,
        kDeleteTradeRoute        = 67,
        kToggleTradeRouteAuto    = 68,
        kIncTradeRoute           = 69,
        kDecTradeRoute           = 70,
        kUpgradeTradeRoute       = 71,
        kDowngradeTradeRoute     = 72,
        kOpenTradeRouteWindow    = 73,
        kBuildPyre               = 74,
        kPlacePyre               = 75,
        kCollectCorpses          = 76,
        kConstruct               = 77,
        kDestruct                = 78,
        kAbandon                 = 79,
        kBuildMenu               = 80,
        kBuildMenuBack           = 81,
        kBuildBrigade            = 82,
        kJoinGoal                = 83,
        kAIControlOn             = 84,
        kAIControlOff            = 85,
        kLockCameraSelect        = 86,
        kUnlockCameraSelect      = 87,
        kCenterCameraSelect      = 88,
        kSetVillaGeneral         = 89,
        kSelectVillaGeneral      = 90,
        kSelectHomeCity          = 91,
        kSelectContainer         = 92,
        kSelectGroup             = 93,
    };
    using CommandKind = KVCommand;
    static constexpr int32_t kCommandKinds = 94;

    // Variable kinds under which commands keep their values; the saved form
    // names each by its key (see KVEntityCommand).
    enum KVCommandVariableType : int32_t {
        kUnknownVariable  = -1,
        kTargetHeight     = 0,
        kTargetAlpha      = 1,
        kDir              = 2,
        kDirOffset        = 3,
        kDragOffset       = 4,
        kDrag             = 5,
        kResizePt         = 6,
        kResizeDir        = 7,
        kWorkDone         = 8,
        kWorkRate         = 9,
        kWorkBonus        = 10,
        kFormationType    = 11,
        kFormationWidth   = 12,
        kExitPt           = 13,
        kExitDir          = 14,
        kExitWidth        = 15,
        kExitGate         = 16,
        kWaterTrade       = 17,
        kStartNodeId      = 18,
        kEndNodeId        = 19,
        kSiegeLineLoop    = 20,
        kMissileTarget    = 21,
        kEngagedEnemy     = 22,
        kWayPoint         = 23,
        kSprint           = 24,
        kAttemptedLanding = 25,
        kFactionId        = 26,
        kBrigadeIndex     = 27,
        kInterrupt        = 28,
        kStopOnTargetRout = 29,
        kCargoType        = 30,
        kCargoAmount      = 31,
        kLootVariable     = 32,
        kCampfireId       = 33,
        kNodeId           = 34,
        kClickGuiPos      = 35,
        kClickMapPos      = 36,
    };

    // Why an order cannot be carried out; 0 is no error. Code 3 is unused
    // and has no key.
    enum KVCommandError : int32_t {
        kErrNone = 0,
        kErrTerrainblocked = 1,
        kErrOutofbounds = 2,
        kErrPathnotfound = 4,
        kErrWinterships = 5,
        kErrInsufficientlandingspace = 6,
        kErrNotsupported = 7,
        kErrNotfriendly = 8,
        kErrFriendly = 9,
        kErrInsufficientgold = 10,
        kErrInsufficientnatives = 11,
        kErrInsufficientnonnatives = 12,
        kErrOnlycoastal = 13,
        kErrNophalangites = 14,
        kErrNocatapults = 15,
        kErrNotriremes = 16,
        kErrNounits = 17,
        kErrNoformations = 18,
        kErrNotonshore = 19,
        kErrNotrangedunit = 20,
        kErrNosupply = 21,
        kErrNocargo = 22,
        kErrCantdropsupply = 23,
        kErrCantcarrycargo = 24,
        kErrWallsalreadybuilt = 25,
        kErrWallsalreadyruined = 26,
        kErrWallsbuildpoptoolow = 27,
        kErrWallsally = 28,
        kErrNomorale = 29,
        kErrIncombat = 30,
        kErrOnlygenerals = 31,
        kErrToofaraway = 32,
        kErrUndersiege = 33,
        kErrUnderconstruction = 34,
        kErrUnfinished = 35,
        kErrRouted = 36,
        kErrInsufficientspace = 37,
        kErrTradedifferenttypes = 38,
        kErrTrademinecity = 39,
        kErrTradetwofarms = 40,
        kErrTradeunavailable = 41,
        kErrTradefire = 42,
        kErrTradealreadyconnected = 43,
        kErrInsufficientsiegespace = 44,
        kErrTutorialbuilding = 45,
        kErrUnitsinside = 46,
        kErrShipfull = 47,
        kErrExitbusy = 48,
        kErrSlavesfull = 49,
        kErrMigrantsfull = 50,
        kErrTruce = 51,
        kErrAlliancetotruce = 52,
        kErrToohostile = 53,
        kErrNoalliances = 54,
        kErrAicontrol = 55,
        kErrNotdisbandable = 56,
        kErrCantchangehome = 57,
        kErrAlreadyhome = 58,
        kErrNotally = 59,
        kErrToomanyselected = 60,
        kErrNotnative = 61,
        kErrForagenearcity = 62,
        kErrNotallgroup = 63,
        kErrUnknown = 64,
    };
    static constexpr int32_t kErrorCodes = 65;

    // Values of "usesiegeformation".
    enum SiegeFormationUse : int32_t { kSiegeNever = 1, kSiegeAlways = 2, kSiegeInformation = 3 };
    // Values of "showformation".
    enum FormationDisplay : int32_t { kFormationNever = 1, kFormationAlways = 2, kFormationTargetChosen = 3 };
    // Values of "targetmethod".
    enum TargetMethod : int32_t { kTargetPosition = 1, kTargetMouse = 2 };

    // Three 32-bit words; by kind an integer, a float, a point or an ID.
    // Saved games store the raw words: an ID or number read back from one
    // is data to look up through the game, never a pointer.
    union KVCommandVariableData {
        int32_t  i;
        float    f;
        uint32_t u;
        float    point[2];
        uint32_t words[3];
    };

    // Reads the definition's keys when a node is given; a bad "command",
    // "targetmethod" or a missing "article" raises.
    KVEntityCommandType(RV3EntityHost* app, RV3ConfigNode* definition);
    ~KVEntityCommandType() override;

    // A new command of this definition.
    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    // Answers the command class and any class.
    bool IsA(uint32_t classId) const override;

    // The name of a kind; "unknown" (small letters) outside 0-93.
    static std::string GetCommandName(int kind);
    // The kind of that name, ignoring letter case; 0 when none matches.
    static int32_t GetCommandByName(const std::string& name);
    // The key of an error code; empty for 3 and outside 0-64.
    static std::string GetCommandErrorKey(int code);
    // The code of an error key, ignoring letter case; an unknown key raises
    // "Uknown command error: %s".
    static int32_t GetCommandErrorByName(const std::string& key);
    // Fills the error-text table from "resources\data\commanderrors.xnt";
    // no file leaves every text empty. An unknown key or text name raises.
    static void LoadErrorTexts(RV3EntityHost* app);
    // The string-table index of an error's text name; 0 for none.
    static uint32_t GetErrorTextIndex(int code);

    // Makes the definition's button type (class "guibutton") once, showing
    // its icon cell through "CommandButton.shd"; false when none can be made
    // (present/KVEntityCommandButton.cpp: only the interface's panels ask for
    // it, so it is defined with the presentation, which may name the engine's
    // window types).
    bool EnsureButton();
    // The next EnsureButton makes a new type; the entity manager keeps the old.
    virtual void ForgetButton() { m_button = nullptr; }
    // The button type; null until made.
    RV3EntityGUIButtonType* GetButton() const { return m_button; }

    // The kind of order.
    int32_t GetCommandType() const { return m_commandType; }
    // The name of the kind, for messages.
    std::string GetCommandName() const { return GetCommandName(m_commandType); }
    // The interface shows progress of a running command of this kind ("showprogress").
    bool ShowsRunningProgress() const { return m_showsRunningProgress; }
    // The interface shows progress of a pending command of this kind ("showactivetag").
    bool ShowsPendingProgress() const { return m_showsPendingProgress; }

    bool IsLastCommand() const { return m_lastCommand; }
    bool IsParentMenu() const { return m_parentMenu; }
    uint32_t GetArticle() const { return m_article; }
    uint32_t GetCursor() const { return m_cursor; }
    const float* GetColour() const { return m_colour.data(); }
    bool ShowsTargetTag() const { return m_showTargetTag; }
    bool IsInterruptable() const { return m_interruptable; }
    bool ChangesActiveCommand() const { return m_changeActiveCommand; }
    bool UsesPath() const { return m_usesPath; }
    bool UsesOffset() const { return m_useOffset; }
    float GetMinTargetDistance() const { return m_minTargetDistance; }
    bool IsWork() const { return m_work; }
    bool MustExitContainer() const { return m_mustExitContainer; }
    bool TracksExperience() const { return m_trackExperience; }
    int32_t GetSiegeFormationUse() const { return m_siegeFormationUse; }
    int32_t GetFormationDisplay() const { return m_formationDisplay; }
    int32_t GetTargetMethod() const { return m_targetMethod; }
    uint32_t GetButtonIconSlot() const { return m_buttonIconSlot; }
    const std::string& GetButtonTexture() const { return m_buttonTexture; }
    int32_t GetQueueIconSlot() const { return m_queueIconSlot; }
    int32_t GetExecuteSound() const { return m_executeSound; }
    const RV3EntityTypeKey& GetTargetMesh() const { return m_targetMesh; }
    const RV3EntityTypeKey& GetAckMesh() const { return m_ackMesh; }

protected:
    void ReadKeys(RV3ConfigNode& definition);

    int32_t              m_commandType          = 0;
    bool                 m_lastCommand          = false;
    bool                 m_parentMenu           = false;
    uint32_t             m_article              = 0;
    uint32_t             m_cursor               = 0;
    std::array<float, 4> m_colour{1.0f, 1.0f, 1.0f, 1.0f};
    bool                 m_showsRunningProgress = true;
    bool                 m_showTargetTag        = true;
    bool                 m_showsPendingProgress = false;
    bool                 m_interruptable        = false;
    bool                 m_changeActiveCommand  = true;
    bool                 m_usesPath             = false;
    bool                 m_useOffset            = false;
    float                m_minTargetDistance    = 0.0f;
    bool                 m_work                 = false;
    bool                 m_mustExitContainer    = true;
    bool                 m_trackExperience      = false;
    int32_t              m_siegeFormationUse    = kSiegeNever;
    int32_t              m_formationDisplay     = kFormationAlways;
    int32_t              m_targetMethod         = kTargetPosition;
    uint32_t             m_buttonIconSlot       = 0;
    std::string          m_buttonTexture        = "resources\\images\\gui\\buttons01.tga";
    int32_t              m_queueIconSlot        = 32;
    int32_t              m_executeSound         = 12;
    RV3EntityTypeKey     m_targetMesh;
    RV3EntityTypeKey     m_ackMesh;
    RV3EntityGUIButtonType* m_button = nullptr;  // held by the entity manager
};

// The interface sound of that name, ignoring letter case; 17 (no sound) when
// the name is none of the 16.
int32_t GetGUISoundByName(const std::string& name);

// The first value that is not 0 among those before the end mark -1; 0 when
// there is none. Checks that each answer an error code (0 when they pass)
// are listed in the order that decides which error shows.
template <class... Rest>
constexpr int FirstNonZeroArg(int first, Rest... rest) {
    static_assert((std::is_same_v<Rest, int> && ...), "FirstNonZeroArg takes ints");
    for (const int value : {first, rest...}) {
        if (value == -1) return 0;
        if (value != 0) return value;
    }
    return 0;
}

// The kinds scripts may name, in the lower-case words of GetCommandName; the
// kinds of the trade-route window, recruiting and settling, the AI and the
// camera have no script word.
RV3_ENUM_NAMES(KVEntityCommandType::KVCommand, {"unknown", KVEntityCommandType::kUnknown},
               {"cancel", KVEntityCommandType::kCancel}, {"move", KVEntityCommandType::kMove},
               {"movedrag", KVEntityCommandType::kMoveDrag}, {"walk", KVEntityCommandType::kWalk},
               {"run", KVEntityCommandType::kRun}, {"stop", KVEntityCommandType::kStop},
               {"attack", KVEntityCommandType::kAttack}, {"attackrange", KVEntityCommandType::kAttackRange},
               {"swarm", KVEntityCommandType::kSwarm}, {"disableunit", KVEntityCommandType::kDisableUnit},
               {"destroyunit", KVEntityCommandType::kDestroyUnit}, {"rout", KVEntityCommandType::kRout},
               {"formationrotate", KVEntityCommandType::kFormationRotate},
               {"formationrotatetarget", KVEntityCommandType::kFormationRotateTarget},
               {"formationresizenumrows", KVEntityCommandType::kFormationResizeNumRows},
               {"formationresizenumcols", KVEntityCommandType::kFormationResizeNumCols},
               {"formationcolumn", KVEntityCommandType::kFormationColumn},
               {"formationline", KVEntityCommandType::kFormationLine},
               {"formationopen", KVEntityCommandType::kFormationOpen},
               {"formationwedge", KVEntityCommandType::kFormationWedge},
               {"formationchevron", KVEntityCommandType::kFormationChevron},
               {"formationpincer", KVEntityCommandType::kFormationPincer},
               {"formationechelonright", KVEntityCommandType::kFormationEchelonRight},
               {"formationechelonleft", KVEntityCommandType::kFormationEchelonLeft},
               {"formationcircle", KVEntityCommandType::kFormationCircle},
               {"formationring", KVEntityCommandType::kFormationRing},
               {"formationconvex", KVEntityCommandType::kFormationConvex},
               {"formationconcave", KVEntityCommandType::kFormationConcave},
               {"formationdiamond", KVEntityCommandType::kFormationDiamond},
               {"formationmenu", KVEntityCommandType::kFormationMenu},
               {"formationadvanced", KVEntityCommandType::kFormationAdvanced},
               {"formationback", KVEntityCommandType::kFormationBack},
               {"pickupcargo", KVEntityCommandType::kPickupCargo}, {"dropcargo", KVEntityCommandType::kDropCargo},
               {"destroycargo", KVEntityCommandType::kDestroyCargo},
               {"extinguishcargo", KVEntityCommandType::kExtinguishCargo},
               {"harvestcrops", KVEntityCommandType::kHarvestCrops}, {"burncrops", KVEntityCommandType::kBurnCrops},
               {"extinguishcrops", KVEntityCommandType::kExtinguishCrops}, {"camp", KVEntityCommandType::kCamp},
               {"campbreak", KVEntityCommandType::kCampBreak}, {"merge", KVEntityCommandType::kMerge},
               {"split", KVEntityCommandType::kSplit}, {"detachgenerals", KVEntityCommandType::kDetachGenerals},
               {"deboardunits", KVEntityCommandType::kDeboardUnits}, {"bribe", KVEntityCommandType::kBribe},
               {"surrender", KVEntityCommandType::kSurrender}, {"capture", KVEntityCommandType::kCapture},
               {"execute", KVEntityCommandType::kExecute}, {"ransom", KVEntityCommandType::kRansom},
               {"rebel", KVEntityCommandType::kRebel}, {"rescue", KVEntityCommandType::kRescue},
               {"returnhome", KVEntityCommandType::kReturnHome}, {"enter", KVEntityCommandType::kEnter},
               {"exit", KVEntityCommandType::kExit}, {"siege", KVEntityCommandType::kSiege},
               {"loot", KVEntityCommandType::kLoot}, {"taunt", KVEntityCommandType::kTaunt},
               {"dance", KVEntityCommandType::kDance}, {"createtraderoute", KVEntityCommandType::kCreateTradeRoute},
               {"deletetraderoute", KVEntityCommandType::kDeleteTradeRoute},
               {"buildpyre", KVEntityCommandType::kBuildPyre}, {"placepyre", KVEntityCommandType::kPlacePyre},
               {"collectcorpses", KVEntityCommandType::kCollectCorpses},
               {"construct", KVEntityCommandType::kConstruct}, {"destruct", KVEntityCommandType::kDestruct},
               {"buildmenu", KVEntityCommandType::kBuildMenu}, {"buildmenuback", KVEntityCommandType::kBuildMenuBack});
