/*
 * Loads the pictures and the font that the dialog's controls share, by tables from piece and state
 * to resource id. A picture that fails shows its own message and stays empty while the rest go on
 * loading.
 */
#include "KVLResources.h"

namespace {

// State 1 unchecked is index 2 * 1 + 1 = 3, id 1005.
constexpr uint32_t kCheckBoxIds[8] = {1002, 1001, 1006, 1005, 1004, 1003, 1008, 1007};
// Columns are control states, with 4 for disabled; repeated ids mean that a piece looks alike in
// those states.
constexpr uint32_t kDropDownIds[3][5] = {
    {1009, 1009, 1010, 1010, 1011}, {1012, 1012, 1013, 1013, 1014}, {1015, 1016, 1017, 1018, 1019}};
// Row 0 is the thumb, which changes on hover; the track rows change on focus instead.
constexpr uint32_t kSliderIds[4][5] = {{1029, 1030, 1029, 1030, 1031},
                                       {1020, 1020, 1021, 1021, 1022},
                                       {1023, 1023, 1024, 1024, 1025},
                                       {1026, 1026, 1027, 1027, 1028}};

struct FaceFile {
    const wchar_t* face;
    const char*    file;
};
constexpr FaceFile kFaceFiles[] = {
    {L"Times New Roman", "DejaVuSerif.ttf"},
    {L"MS Shell Dlg", "DejaVuSans.ttf"},
};

}  // namespace

// A face not in the table gets the first entry's file.
std::string KVLResources::FontPath(const std::wstring& face) const {
    const char* file = kFaceFiles[0].file;
    for (const FaceFile& known : kFaceFiles)
        if (face == known.face) file = known.file;
    const std::string folder = gameFolder.empty() ? std::string(".") : gameFolder;
    return folder + "/resources/fonts/" + file;
}

void KVLResources::Load(ui::Dialog* owner) {
    for (std::size_t i = 0; i < checkBox.size(); ++i) checkBox[i].Load(kCheckBoxIds[i], true, "IMAGE", owner);
    // The path uses gameFolder, so set that before calling Load.
    dropDownFont = std::make_unique<ui::Font>(FontPath(L"Times New Roman"), 18);
    for (std::size_t piece = 0; piece < 3; ++piece)
        for (std::size_t state = 0; state < 5; ++state)
            dropDown[piece][state].Load(kDropDownIds[piece][state], true, "IMAGE", owner);
    for (std::size_t piece = 0; piece < 4; ++piece)
        for (std::size_t state = 0; state < 5; ++state)
            slider[piece][state].Load(kSliderIds[piece][state], true, "IMAGE", owner);
}
