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
        if (c == '\n' && AfterCr) {
            AfterCr = false;
            continue;
        }
        AfterCr = c == '\r';
        return c == '\n' ? '\r' : c;
    }
    return -1;
}

bool CCpmInput::Ready()
{
    if (Next < Queue.size() || Ahead >= 0) return true;
    Ahead = ReadStream();
    return Ahead >= 0;
}

int CCpmInput::Get()
{
    if (Next < Queue.size()) return uint8_t(Queue[Next++]);
    if (Ahead >= 0) {
        const int c = Ahead;
        Ahead = -1;
        return c;
    }
    return ReadStream();
}
