#pragma once
// A command definition (entity class "command"): the kind of order, its name
// and whether the interface shows its progress. Its keys are read by the
// definition's own loader; the command protocol of commandable objects reads
// only what is declared here.

#include <cstdint>
#include <memory>
#include <string>

#include "rv3/entities/RV3EntityBaseType.h"

class KVEntityCommandType : public RV3EntityBaseType {
public:
    // Command kinds that the commandable object's protocol tells apart.
    enum CommandKind : int32_t {
        kPickupCargo      = 34,
        kDropCargo        = 35,
        kCamp             = 41,
        kCampBreak        = 42,
        kBribe            = 47,
        kCapture          = 49,
        kExecute          = 50,
        kRescue           = 53,
        kReturnHome       = 54,
        kSiege            = 57,
        kCreateTradeRoute = 66,
        kCollectCorpses   = 76,
        kConstruct        = 77,
        kDestruct         = 78,
    };

    // Variable kinds under which commands keep their values.
    enum KVCommandVariableType : int32_t {
        kStartNodeId   = 18,
        kSiegeLineLoop = 20,
        kWayPoint      = 23,
        kWorkDone      = 8,
        kFactionId     = 26,
        kCargoAmount   = 31,
    };

    // Three 32-bit words; by kind an integer, a float, a point or an ID.
    union KVCommandVariableData {
        int32_t  i;
        float    f;
        uint32_t words[3];
    };

    KVEntityCommandType(RV3EntityHost* app, RV3ConfigNode* definition);
    ~KVEntityCommandType() override;

    // A new command of this definition.
    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    // Answers the command class and any class.
    bool IsA(uint32_t classId) const override;

    // The kind of order (a number of the command-name table).
    int32_t GetCommandType() const { return m_commandType; }
    // The name of the kind, for messages.
    const std::string& GetCommandName() const { return m_commandName; }
    // The interface shows progress of a running command of this kind.
    bool ShowsRunningProgress() const { return m_showsRunningProgress; }
    // The interface shows progress of a pending command of this kind.
    bool ShowsPendingProgress() const { return m_showsPendingProgress; }

protected:
    int32_t     m_commandType          = 0;
    std::string m_commandName;
    bool        m_showsRunningProgress = false;
    bool        m_showsPendingProgress = false;
};
