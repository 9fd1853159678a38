#pragma once
// What a city shows on the selection panel beyond every commandable object's forms
// (KVCmdObjectPresenter): its side panel, whose portrait row holds its brigades.

class KVCity;
class KVSelectionPanel;

class KVCityPresenter {
public:
    // The side panel: the portraits of the brigades inside the city and of its own brigades
    // abroad (dimmed), then its portrait slot. A click on a portrait selects that brigade, and
    // the panel stays the city's while it is inside, so its troop orders reach the brigade.
    static void FillSidePanel(KVCity& city, KVSelectionPanel& panel);
};
