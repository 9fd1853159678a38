#include "rv3/entities/RV3ConfigFileChain.h"

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3ConfigText.h"

namespace {

struct ChainEntry {
    std::string key;   // folded for comparison
    std::string name;  // as given, for the message
};

thread_local std::vector<ChainEntry> t_chain;

std::string FoldPath(const std::string& path) {
    std::string key = rv3cfg::Lowered(path);
    for (char& c : key)
        if (c == '/') c = '\\';
    return key;
}

}  // namespace

RV3ConfigFileChain::RV3ConfigFileChain(const std::string& fileName) {
    std::string key = FoldPath(fileName);
    for (std::size_t i = 0; i < t_chain.size(); ++i) {
        if (t_chain[i].key != key) continue;
        std::string cycle;
        for (std::size_t j = i; j < t_chain.size(); ++j) cycle += t_chain[j].name + " -> ";
        cycle += fileName;
        RV3_THROW(RV3Exception, "Configuration files include or require each other: " + cycle + ".",
                  "Entities\\RV3ConfigNode");
    }
    t_chain.push_back(ChainEntry{std::move(key), fileName});
}

RV3ConfigFileChain::~RV3ConfigFileChain() { t_chain.pop_back(); }

std::size_t RV3ConfigFileChain::Depth() { return t_chain.size(); }
