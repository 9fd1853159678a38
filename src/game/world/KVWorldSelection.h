#pragma once
// The player's selection and highlight, the objects showing a command
// preview, and the side panel's mode, as world objects read and change them.

#include <cstdint>
#include <list>
#include <string>

#include "rv3/core/RV3PtrList.h"

class KVCmdObject;
class KVSelectionRefresh;
class RV3Vector;

class KVWorldSelection {
public:
    using CmdObjectRef = RV3PtrListIterTypes::tracked_iterator<KVCmdObject>;

    // Objects showing a command preview, which join and leave it through the
    // two operations below (the session ends the previews and empties it).
    virtual const std::list<CmdObjectRef>& GetPreviewList() const = 0;
    virtual void AddToPreviewList(const CmdObjectRef& object) = 0;
    // Drops the object of that ID, and every entry whose object is gone.
    virtual void DropFromPreviewList(uint32_t id) = 0;
    // Drops the object of that ID, and every entry whose object is gone,
    // from the selection and the highlight.
    virtual void ForgetSelected(uint32_t id) = 0;
    // Makes the object the player's whole selection.
    virtual void SelectOnly(const CmdObjectRef& object) = 0;
    // Turns the player's camera to the object with that ID: through the object's own camera
    // operation when the player knows it (a brigade only when not hidden), else by a jump to its
    // position from the default view. An unknown object changes nothing.
    virtual void FocusCameraOnId(uint32_t id) = 0;
    // The same for the object of that script tag.
    virtual void FocusCameraOnName(const std::string& tag) = 0;
    // Jumps the camera to the map point: from the default view when asked or when the point's
    // fog cell is unexplored, else from the current one. Raises when no world patch lies under it.
    virtual void FocusCameraOnPosition(const RV3Vector& point, bool defaultView) = 0;
    // The number of selected objects of the kind (an object type code, 0 any).
    virtual uint32_t CountSelected(int32_t kind) = 0;
    // The first selected object when it lives, else null.
    virtual KVCmdObject* GetFirstSelected() = 0;
    // The selection's refresh mask, which changes to the selected objects set.
    virtual KVSelectionRefresh& GetSelectionRefresh() = 0;
    virtual const KVSelectionRefresh& GetSelectionRefresh() const = 0;
    // The first live highlighted object of the kind (an object type code, 0 any); null when none.
    virtual KVCmdObject* GetFirstHighlighted(int32_t kind) = 0;
    // The player's selection in selection order; entries whose object is gone read empty.
    virtual const std::list<CmdObjectRef>& GetSelectedObjects() const = 0;
    // What the side panel lists of a brigade's group (0, 1 or 2), as the
    // interface last set it when it filled the panel; 0 before it ever did.
    // Brigades read it to tell which brigades may enter another.
    virtual int32_t GetSidePanelMode() const = 0;
    // A brigade that fills the side panel records the mode it shows.
    virtual void SetSidePanelMode(int32_t mode) = 0;

protected:
    ~KVWorldSelection() = default;
};
