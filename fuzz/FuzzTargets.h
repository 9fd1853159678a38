#pragma once
// The fuzz targets: one function per reader, shared by the libFuzzer
// programs (each adds the libFuzzer entry point for its own target) and by
// the replay test that runs every committed corpus file through them.
//
// A target returns 0 for every input. Any other outcome (an exception from
// outside the engine's family, a broken round trip, a sanitizer report)
// aborts: that is a finding.

#include <cstddef>
#include <cstdint>
#include <string>

class RV3XMLTree;

// The text reader, over memory and over a stream, which must agree.
int FuzzXMLTextReader(const uint8_t* data, std::size_t size);
// The Fast Infoset reader; what it reads must write and read back.
int FuzzFastInfosetReader(const uint8_t* data, std::size_t size);
// Load and LoadFile over the same bytes.
int FuzzXMLLoader(const uint8_t* data, std::size_t size);

namespace fuzz {

// Loads the XML error texts once, so that error paths build their messages.
void LoadStrings();
// Reports a broken property and aborts.
[[noreturn]] void Fail(const char* what);
// The tree written as Fast Infoset.
std::string FastInfosetOf(const RV3XMLTree& tree);

}  // namespace fuzz
