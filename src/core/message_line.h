#pragma once
#include <string>
#include <utility>

#include "core/event.h"

// The front panel's one-line message field: the machine reports faults here.
class CMessageLine {
public:
    CEvent<> Changed;   // a new text

    const std::string& Text() const { return Value; }
    void Set(std::string text)
    {
        if (text == Value) return;
        Value = std::move(text);
        Changed();
    }
    void Clear() { Set(std::string()); }

private:
    std::string Value;
};
