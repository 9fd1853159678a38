#pragma once
// What a commandable object's preview of a command being aimed tells the
// view that shows it: a caption line and a refused command's error. The
// game scene implements it.
//
// A place's preview of a trade route being aimed reports through it; the
// route itself is made through KVWorldObjects::CreateTradeRoute, which the
// game hands to the maker the trade routes give it
// (KVGame::SetTradeRouteMaker).

#include <cstdint>

class RV3MacroString;

class KVCommandPreviewView {
public:
    // Shows the text as the next caption line.
    virtual void ShowCaption(const RV3MacroString& text) = 0;
    // Shows the text of a command error (KVEntityCommandType::KVCommandError).
    virtual void ShowCommandError(int32_t code) = 0;

    KVCommandPreviewView() = default;
    KVCommandPreviewView(const KVCommandPreviewView&) = delete;
    KVCommandPreviewView& operator=(const KVCommandPreviewView&) = delete;
    virtual ~KVCommandPreviewView() = default;
};
