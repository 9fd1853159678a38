#pragma once
// The alert lights of the interface. Commandable objects raise the light for
// an attacked unit; the lights themselves come with the interface.

class KVCmdObject;

class KVAlertManager {
public:
    virtual ~KVAlertManager();

    // Raises alert light 1 for the object.
    virtual void AlertUnitAttacked(KVCmdObject& object) = 0;
};
