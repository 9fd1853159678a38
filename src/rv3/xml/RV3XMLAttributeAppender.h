#pragma once
// What both readers do with the attributes of one start tag: documents from
// outside give attributes in any order, so they are appended as they come
// and the element orders them once, when the tag is read or given up on.

#include "rv3/xml/RV3XMLTree.h"

class RV3XMLAttributeAppender {
public:
    explicit RV3XMLAttributeAppender(RV3XMLTree& element) : element(element) {}
    // Orders the attributes unless they came in order.
    ~RV3XMLAttributeAppender() {
        if (!ordered) element.SortAttributes();
    }
    RV3XMLAttributeAppender(const RV3XMLAttributeAppender&) = delete;
    RV3XMLAttributeAppender& operator=(const RV3XMLAttributeAppender&) = delete;

    // The element owns value from here on.
    void Append(const RV3XMLName& name, RV3XMLDataAny* value) {
        if (!element.AppendAttribute(name, value)) ordered = false;
    }

private:
    RV3XMLTree& element;
    bool        ordered = true;
};
