#pragma once
// What both readers do with the attributes of one start tag: documents from
// outside give attributes in any order, so they are gathered as they come and
// handed to the element in one step, which sizes its array once and orders it
// once.

#include <cstddef>
#include <utility>
#include <vector>

#include "rv3/xml/RV3XMLDataAny.h"
#include "rv3/xml/RV3XMLTree.h"

class RV3XMLAttributeAppender {
public:
    explicit RV3XMLAttributeAppender(RV3XMLTree& element) : element(element), start(Gathered().size()) {}
    // Hands over what Finish did not, dropping the values it cannot store
    // (the reading stopped on an error, and raising another is no option).
    ~RV3XMLAttributeAppender() {
        if (Gathered().size() > start) Hand(true);
    }
    RV3XMLAttributeAppender(const RV3XMLAttributeAppender&) = delete;
    RV3XMLAttributeAppender& operator=(const RV3XMLAttributeAppender&) = delete;

    // The appender, then the element, owns value from here on.
    void Append(const RV3XMLName& name, RV3XMLDataAny* value) {
        try {
            Gathered().emplace_back(name, value);
        } catch (...) {
            delete value;
            throw;
        }
    }
    // Hands the attributes to the element.
    void Finish() { Hand(false); }

private:
    using Entries = std::vector<RV3XMLAttributeMap::value_type>;

    // One buffer per thread serves every start tag.
    static Entries& Gathered() {
        static thread_local Entries gathered;
        return gathered;
    }

    void Hand(bool dropOnFailure) {
        Entries& gathered = Gathered();
        try {
            element.TakeAttributes(gathered.data() + start, gathered.size() - start);
        } catch (...) {
            if (!dropOnFailure) {
                Drop();
                throw;
            }
            Drop();
            return;
        }
        gathered.resize(start);
    }
    void Drop() noexcept {
        Entries& gathered = Gathered();
        for (std::size_t i = start; i < gathered.size(); ++i) delete gathered[i].second;
        gathered.resize(start);
    }

    RV3XMLTree&       element;
    const std::size_t start;
};
