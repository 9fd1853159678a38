/*
 * Keeps a shared record for each device a test adds and drives the devices opened from it.
 * CreateDevice makes a NullDevice that enters itself in its record's live list and leaves it when
 * destroyed; Push, Remove and ForceNextRead walk that list, so they reach just the devices that
 * exist at that moment. Queuing, acquisition and the data format come from BufferedDevice. The
 * records have no lock, so calls that add, open, push or destroy must not overlap on different
 * threads.
 */
#include "platform/input/NullInput.h"

#include <algorithm>
#include <cstring>

#include "platform/Keyboard.h"
#include "platform/input/BufferedDevice.h"

namespace plat::input {

struct NullInputSystem::Record {
    DeviceInstance            info;
    std::vector<DeviceObject> objects;
    int32_t                   minimum = 0;
    int32_t                   maximum = 0;
    bool                      attached = true;
    bool                      removed = false;
    // Not owned: a device adds itself in its constructor and erases itself in its destructor, so
    // no pointer here outlives its device.
    std::vector<NullDevice*>  live;
};

// Shares ownership of its record, so the destructor can still reach the live list after the input
// system is destroyed.
class NullInputSystem::NullDevice final : public BufferedDevice {
public:
    explicit NullDevice(std::shared_ptr<Record> record)
        : BufferedDevice(record->info, record->objects), record_(std::move(record)) {
        record_->live.push_back(this);
        // CreateDevice still finds removed records, so a device opened after Remove has to start
        // out gone.
        if (record_->removed) MarkGone();
    }
    ~NullDevice() override { std::erase(record_->live, this); }

    HRESULT GetRange(uint32_t dataOffset, int32_t& minimum, int32_t& maximum) const override {
        const std::optional<uint32_t> kind = KindAtOffset(dataOffset);
        // Covers an offset with no object, a button or hat, and a mouse axis; the outputs are left
        // untouched.
        if (!kind || (*kind & DIDFT_AXIS) == 0 || (record_->info.devType & 0xFF) == DI8DEVTYPE_MOUSE)
            return DIERR_UNSUPPORTED;
        minimum = record_->minimum;
        maximum = record_->maximum;
        return DI_OK;
    }

private:
    std::shared_ptr<Record> record_;
};

namespace {

uint32_t ClassOf(uint32_t devType) {
    switch (devType & 0xFF) {
    case DI8DEVTYPE_MOUSE: return DI8DEVCLASS_POINTER;
    case DI8DEVTYPE_KEYBOARD: return DI8DEVCLASS_KEYBOARD;
    default: return DI8DEVCLASS_GAMECTRL;
    }
}

}  // namespace

NullInputSystem::NullInputSystem() = default;
NullInputSystem::~NullInputSystem() = default;

std::vector<DeviceInstance> NullInputSystem::EnumDevices(uint32_t devClass, uint32_t flags) {
    std::vector<DeviceInstance> out;
    for (const auto& r : records_) {
        if (r->removed) continue;
        if ((flags & DIEDFL_ATTACHEDONLY) && !r->attached) continue;
        if (devClass != DI8DEVCLASS_ALL && ClassOf(r->info.devType) != devClass) continue;
        out.push_back(r->info);
    }
    return out;
}

std::unique_ptr<Device> NullInputSystem::CreateDevice(const GUID& instance) {
    for (const auto& r : records_)
        if (r->info.instance == instance) return std::make_unique<NullDevice>(r);
    return nullptr;
}

GUID NullInputSystem::Add(uint32_t devType, std::wstring name, std::vector<DeviceObject> objects, int32_t minimum,
                          int32_t maximum) {
    auto record = std::make_shared<Record>();
    // Only the last byte varies, counting from 1, which tells up to 256 devices apart.
    record->info.instance = {0x4E554C4C, 0, 0, {0, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(next_++)}};
    record->info.devType = devType;
    record->info.name = std::move(name);
    record->objects = std::move(objects);
    record->minimum = minimum;
    record->maximum = maximum;
    records_.push_back(record);
    return record->info.instance;
}

GUID NullInputSystem::AddKeyboard() {
    std::vector<uint32_t> diks;
    for (const KeyRow& row : KeyboardTable()) diks.push_back(row.dik);
    // Object numbers follow the sorted codes, whatever order the table has.
    std::sort(diks.begin(), diks.end());
    std::vector<DeviceObject> objects;
    for (uint32_t i = 0; i < diks.size(); ++i)
        objects.push_back(MakeObject(GUID_Key, DIDFT_PSHBUTTON, i, diks[i], L"Key " + std::to_wstring(diks[i])));
    return Add(DI8DEVTYPE_KEYBOARD, L"Keyboard", std::move(objects), 0, 0);
}

GUID NullInputSystem::AddMouse(uint32_t buttons) {
    return Add(DI8DEVTYPE_MOUSE, L"Mouse", MouseObjects(buttons), 0, 0);
}

GUID NullInputSystem::AddJoystick(uint32_t axes, uint32_t hats, uint32_t buttons, int32_t minimum, int32_t maximum,
                                  std::wstring name) {
    // Capped at the six named axis types, so no sliders appear: asking for 8 axes makes 6, and the
    // first hat is object 6.
    return Add(DI8DEVTYPE_GAMEPAD, std::move(name), ControllerObjects(std::min<uint32_t>(axes, 6), hats, buttons),
               minimum, maximum);
}

NullInputSystem::Record* NullInputSystem::Find(const GUID& instance) const {
    for (const auto& r : records_)
        if (r->info.instance == instance) return r.get();
    return nullptr;
}

void NullInputSystem::SetAttached(const GUID& instance, bool attached) {
    if (Record* r = Find(instance)) r->attached = attached;
}

void NullInputSystem::Remove(const GUID& instance) {
    Record* r = Find(instance);
    if (!r) return;
    r->removed = true;
    for (NullDevice* d : r->live) d->MarkGone();
}

void NullInputSystem::Push(const GUID& instance, uint32_t object, uint32_t value) {
    Record* r = Find(instance);
    if (!r || object >= r->objects.size()) return;
    for (NullDevice* d : r->live) d->Post(r->objects[object].kind, value, 0);
}

void NullInputSystem::PushKey(const GUID& keyboard, uint32_t dik, bool down) {
    Record* r = Find(keyboard);
    if (!r) return;
    // For a keyboard nativeOffset is the DIK code; a code that is not in the list matches no
    // object and queues nothing.
    for (uint32_t i = 0; i < r->objects.size(); ++i)
        if (r->objects[i].nativeOffset == dik) Push(keyboard, i, down ? 0x80u : 0u);
}

// Reaches the devices open now; one created later reads normally.
void NullInputSystem::ForceNextRead(const GUID& instance, HRESULT result) {
    if (Record* r = Find(instance))
        for (NullDevice* d : r->live) d->ForceNextRead(result);
}

}  // namespace plat::input
