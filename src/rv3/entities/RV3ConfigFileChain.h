#pragma once
// The configuration files being read at this moment through includes and
// requirements, innermost last. Entering a file that is already on the chain
// would read it again without end, so it is refused with an error that names
// the files of the cycle. One chain per thread; an entry lives as long as
// the guard object that made it.

#include <string>
#include <vector>

class RV3ConfigFileChain {
public:
    // Puts the file on the chain; raises RV3Exception naming the cycle when
    // a file of the same name (ASCII case and "/" or "\" aside) is on it.
    explicit RV3ConfigFileChain(const std::string& fileName);
    // Takes the file off the chain.
    ~RV3ConfigFileChain();
    RV3ConfigFileChain(const RV3ConfigFileChain&) = delete;
    RV3ConfigFileChain& operator=(const RV3ConfigFileChain&) = delete;

    // How many files are on this thread's chain.
    static std::size_t Depth();
};
