#pragma once
#include <cstdint>
#include <string>
#include <string_view>

class CKeyboard;

// Text turned into the codes the terminal keyboard sends: newline (LF, CR or
// CR LF) becomes CR, tab stays 09h, Latin lower case becomes upper case, the
// Cyrillic letters of either case become their KOI-7 codes (60h..7Eh, Ё as Е).
// What the keyboard cannot send is skipped and counted.
struct TKeyCodes {
    std::string Codes;
    size_t Skipped = 0;
};
TKeyCodes TextToKeyCodes(std::string_view utf8);

// Codes waiting to be typed. Feed hands the next code to the keyboard only
// when the program has read the last one (the key ring is empty, КР mode), so
// nothing is lost however slowly the program reads.
class CTypeAhead {
public:
    void Add(std::string_view codes) { Codes.append(codes); }
    // True when a code went to the keyboard.
    bool Feed(CKeyboard& keyboard);
    // The code Feed would hand over now, taken from the queue; -1: none yet.
    int Take(const CKeyboard& keyboard);
    // Drops the codes not yet typed and gives their memory back.
    void Cancel()
    {
        std::string().swap(Codes);
        Next = 0;
    }
    bool Pending() const { return Next < Codes.size(); }
    size_t Typed() const { return Next; }
    size_t Total() const { return Codes.size(); }

private:
    std::string Codes;
    size_t Next = 0;
};
