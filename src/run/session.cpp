/*
 * Feeds typed codes to the machine and holds back those that follow a wait until its text has been
 * printed. Codes go straight to TypeAhead while no step is left, otherwise onto the last step;
 * Advance moves the steps along between chunks, and Printed does so from inside a running chunk.
 * The run methods only supply the condition for going on.
 */
#include "run/session.h"

#include <array>

#include "core/text.h"

CRunSession::~CRunSession() = default;

void CRunSession::Type(std::string_view codes)
{
    if (codes.empty()) return;
    if (Step < Steps.size()) Steps.back().Codes.append(codes);
    else TypeAhead.Add(codes);
}

void CRunSession::WaitFor(std::string_view text)
{
    Steps.push_back({std::string(text), {}});
    Listen();
}

void CRunSession::Listen()
{
    if (Listening) return;
    Listening = true;
    Output.Listen(M.Terminal.Events.ByteTaken, [this](uint8_t b) {
        if (Watching) Printed(b);
    });
}

void CRunSession::Printed(uint8_t b)
{
    b &= 0x7F;
    Seen += b >= 0x20 ? CTerminal::DisplayChar(b) : char(b);
    // Keeps a sliding window as long as the wanted text: for OK, the output XOK leaves OK and
    // matches.
    if (Seen.size() > Wanted.size()) Seen.erase(0, Seen.size() - Wanted.size());
    if (Seen == Wanted) {
        Watching = false;
        TypeAhead.Add(Steps[Step++].Codes);
        Advance();      // a wait right after this one looks from here on
    }
}

void CRunSession::Advance()
{
    while (!Watching && !TypeAhead.Pending() && Step < Steps.size()) {
        if (Steps[Step].Wait.empty()) {
            TypeAhead.Add(Steps[Step++].Codes);
        } else {
            Watching = true;
            Wanted = Utf8ToCp1251(Steps[Step].Wait);
            // Output from before this wait must not count towards it.
            Seen.clear();
        }
    }
}

bool CRunSession::RunUntilText(std::string_view text, uint64_t maxCycles, bool orHalt)
{
    const std::string wanted = Utf8ToCp1251(text);
    return RunInChunks(maxCycles, [&] { return !(M.Terminal.ScreenContains(wanted) || (orHalt && M.CPU.HALT)); });
}

bool CRunSession::RunUntilHalt(uint64_t maxCycles)
{
    return RunInChunks(maxCycles, [&] { return !M.CPU.HALT; });
}

bool CRunSession::RunUntilIdle(uint64_t maxCycles, uint64_t settleCycles)
{
    std::array<uint32_t, CTerminal::RowCount> seen{};
    uint64_t quiet = 0;
    return RunInChunks(maxCycles, [&] {
        bool changed = false;
        for (int r = 0; r < CTerminal::RowCount; ++r)
            if (M.Terminal.RowVersion(r) != seen[r]) { seen[r] = M.Terminal.RowVersion(r); changed = true; }
        // Pending keys restart the count as a changed row does. The default of 200000 takes 200
        // quiet checks in a row.
        quiet = (changed || KeysPending()) ? 0 : quiet + Chunk;
        return quiet < settleCycles;
    });
}
