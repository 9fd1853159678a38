#pragma once
// The difficulty chooser: a message box whose message offers the three
// difficulties as radio-style pictures (game text 634: an anchor per
// difficulty key, a checked and an unchecked picture per difficulty). OK
// loads the campaign scenario, sets the game's difficulty and runs the
// completion callback its creator installed; Cancel closes the box and
// changes nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/gui/RV3EntityGUIMessageBox.h"
#include "rv3/gui/RV3EntityGUIMessageBoxType.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"

class KVEntityDifficultyMessageBox : public RV3EntityGUIMessageBox {
public:
    // The scenario OK loads.
    static constexpr const wchar_t* kCampaignFile = L"Resources/campaign.fi";

    explicit KVEntityDifficultyMessageBox(RV3EntityBaseType* type);
    ~KVEntityDifficultyMessageBox() override;

    // "normal" chosen, the message and title, OK and Cancel, modal and
    // closing once answered, then the message box's Init; the choice links
    // and OK's callback.
    bool Init() override;

    // The message markup for the current choice: of each difficulty's two
    // pictures the one that fits is an "img", the other a placeholder the
    // page does not draw.
    std::wstring BuildMessage() const;
    // A click in "Message": the difficulty of the anchor's id, then the message again.
    void OnChoiceAnchor(const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor);
    // OK: loads the scenario; only when it loaded are the difficulty set and
    // the callback run. A failed load writes a debug line naming the file.
    void StartNewCampaign();

    // A KVGame::Difficulty value.
    int32_t GetSelectedDifficulty() const { return m_selectedDifficulty; }
    // Runs after OK has loaded the scenario.
    void SetCompletionCallback(std::function<void()> callback) { m_completion = std::move(callback); }

private:
    int32_t               m_selectedDifficulty = 1;
    std::function<void()> m_completion;
};

// The chooser's type (class "difficultymessagebox"): a message box type that
// is not taken for a plain message box.
class KVEntityDifficultyMessageBoxType : public RV3EntityGUIMessageBoxType {
public:
    static constexpr uint32_t kClassDMBX = RV3MakeId("DMBX");

    KVEntityDifficultyMessageBoxType(RV3EntityHost* app, RV3ConfigNode* definition)
        : RV3EntityGUIMessageBoxType(app, definition) {}

    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    bool IsA(uint32_t classId) const override;
};

using KVEntityDifficultyMessageBoxPrototype = RV3EntityTypePrototypeOf<KVEntityDifficultyMessageBoxType>;
