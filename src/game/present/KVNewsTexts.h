#pragma once
// The game strings of the news tags and the command lines their tooltips share.

#include <array>
#include <cstdint>
#include <string>

#include "rv3/core/RV3Language.h"

class RV3App;
class RV3MacroString;

namespace kvnews {

constexpr int32_t kTipTwoCommands = 3608;  // %COMMAND1%, %COMMAND2%
constexpr int32_t kTipFrame = 3617;        // %TITLE%, %TOOLTIP%, %TIPCOMMAND%
constexpr int32_t kCommandLine = 3621;     // %COMMAND%, %KEY%
constexpr int32_t kCommandLineRefused = 3623;  // %COMMAND%, %KEY%, %ERROR%
constexpr int32_t kTipOneCommand = 3638;   // %COMMAND1%
constexpr int32_t kUnitEntry = 3643;       // %DETAIL%
constexpr int32_t kNewsLine = 3689;        // %TEXT%
constexpr int32_t kHideCommand = 4516;
constexpr int32_t kAcceptCostCommand = 5675;
constexpr int32_t kCostDiplomacyCommand = 5676;
constexpr int32_t kCostTitle = 5677;       // %TIME%
constexpr int32_t kCostText = 5678;  // %FACTION%, %CURSIGN%, %ACTIVECOST%, %NEWSIGN%, %NEWCOST%, %CLR%
constexpr int32_t kViolationCommand = 5679;
constexpr int32_t kViolationDiplomacyCommand = 5680;
constexpr int32_t kViolationTitle = 5681;  // %TIME%
constexpr int32_t kViolationText = 5682;   // %FACTION2%, %UNITLIST%
// The truce news's colour and its portrait and mask cells.
constexpr std::array<float, 4> kTruceColour = {0.55f, 0.13f, 0.075f, 0.4f};
constexpr uint32_t kTruceCell = 54;
// The diplomacy dialog of the dialog manager.
constexpr int32_t kDiplomacyDialog = 10;

inline int32_t Module() { return static_cast<int32_t>(kLanguageKV); }

// A command line: the command's string and the key bound to the binding.
void SetCommandLine(RV3MacroString& line, int32_t lineIndex, int32_t commandIndex, const wchar_t* binding,
                    RV3App* app);

}  // namespace kvnews
