#include "run/output.h"

#include <cerrno>
#include <cstring>

void COutputCheck::Check()
{
    if (!Reason.empty()) return;
    // A write that failed inside stdio left errno telling why.
    int e = std::ferror(Out) ? errno : 0;
    if (e == 0) {
        errno = 0;
        if (std::fflush(Out) != 0 || std::ferror(Out)) e = errno;
        else return;
    }
    Reason = std::strerror(e != 0 ? e : EIO);
}
