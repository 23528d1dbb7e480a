/*
 * Hands out the queued keys first and then the stream's bytes; Passable gates both Ready and Get,
 * and a byte that Ready reads ahead stays in Ahead until Get takes it.
 */
#include "run/cpm_console.h"

#include <cerrno>
#include <cstdint>

#include <unistd.h>

int CCpmInput::ReadStream()
{
    while (Fd >= 0) {
        unsigned char c;
        const ssize_t n = ::read(Fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Fd = -1;
            break;
        }
        // The CR has already gone out without waiting to see what follows it, so the LF of a CR LF
        // is dropped on the next read.
        if (c == '\n' && AfterCr) {
            AfterCr = false;
            continue;
        }
        AfterCr = c == '\r';
        return c == '\n' ? '\r' : c;
    }
    return -1;
}

bool CCpmInput::Passable()
{
    while (NextWait < Waits.size() && Waits[NextWait].At <= Next) {
        const TWait& w = Waits[NextWait];
        const size_t found = Seen.find(w.Text);
        if (found == std::string::npos) return false;
        // Cutting Seen after the match makes the next wait need text printed later than this one.
        Seen.erase(0, found + w.Text.size());
        ++NextWait;
    }
    return true;
}

bool CCpmInput::Ready()
{
    if (!Passable()) return false;
    if (Next < Queue.size() || Ahead >= 0) return true;
    Ahead = ReadStream();
    return Ahead >= 0;
}

int CCpmInput::Get()
{
    if (!Passable()) {          // the program waits for a key, the key waits for the program
        Stuck = Waits[NextWait].Text;
        return -1;
    }
    if (Next < Queue.size()) return uint8_t(Queue[Next++]);
    if (Ahead >= 0) {
        const int c = Ahead;
        Ahead = -1;
        return c;
    }
    return ReadStream();
}
