#pragma once
// New unique identifiers and their registry text form. The real backend
// asks libuuid for a random identifier; the null backend counts, so that a
// headless run hands out the same identifiers every time it runs.

#include <string>

#include "base/RV3Guid.h"

namespace plat {

// A new identifier: random from libuuid, or under the null backend the next
// of the sequence {00000001-0000-0000-0000-000000000000}, {00000002-...}, ...
GUID NewUuid();

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper-case hexadecimal, the
// fields in the order the record holds them (Data4 as 2 and 6 bytes).
std::wstring UuidText(const GUID& id);

// The null backend is used while this is on; it starts as NullBackendRequested() answers.
void SetUuidCounting(bool on);
// Starts the null backend's sequence again from 1.
void ResetUuidCount();

}  // namespace plat
