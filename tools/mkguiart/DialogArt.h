#pragma once
// The textures of the diplomacy window and the campaign chooser, drawn into
// the widgets' folder as PNG files:
//   diplomacyhostile.png, diplomacytruce.png, diplomacyalliance.png
//                            16 x 16  the relation's status: a red, amber or green disc;
//   diplomacyhostilitybarN.png, diplomacyintimidationbarN.png (N 0 to 7)
//                            64 x 16  N + 1 of eight segments lit, red or blue;
//   diplomacyexpandbtn.png, diplomacyhidebtn.png (and ...lit.png)
//                            16 x 16  a plus or a minus on bronze, lit brighter;
//   diplomacytrucebtn.png, diplomacyalliancebtn.png, diplomacyhostilebtn.png
//   (and ...lit.png, ...disabled.png)
//                            32 x 32  the actions' buttons: a bronze face with the
//                                     status disc, lit brighter, disabled grey;
//   pedia_Goldcoin.png       16 x 16  the gold coin after a cost;
//   campaignhighlight.png     4 x 4   the translucent bar over the selected entry;
//   campaignhalvoria.png    256 x 160 the demo campaign's picture: ridge, city and sea.

#include <string>

namespace mkguiart {

// False (after a message) when a file could not be written.
bool WriteDialogArt(const std::string& folder);

}  // namespace mkguiart
