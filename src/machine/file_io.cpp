#include "machine/file_io.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TFileStatus Errno() { return TFileStatus::FromErrno(errno); }

// The file a path names, links followed; a dangling link gives the link's
// own target name so that a save creates it.
std::string RealTarget(const std::string& path)
{
    std::string p = path;
    for (int hops = 0; hops < 40; ++hops) {
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(p.c_str(), buf, sizeof buf - 1);
        if (n < 0) return p;                          // not a link (or nothing there)
        std::string target(buf, size_t(n));
        if (target.empty() || target[0] != '/') {     // relative to the link's folder
            const auto slash = p.rfind('/');
            if (slash != std::string::npos) target = p.substr(0, slash + 1) + target;
        }
        p = target;
    }
    return p;
}

bool WriteAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

}  // namespace

TFileRead ReadRegularFile(const std::string& path, size_t limit)
{
    TFileRead r;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) { r.Status = Errno(); return r; }
    if (S_ISDIR(st.st_mode)) { r.Status = TFileStatus::FromErrno(EISDIR); return r; }
    if (!S_ISREG(st.st_mode)) { r.Status = {EFileFault::NotRegular, 0}; return r; }
    // Non-blocking, in case the name was swapped for a FIFO since the check.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) { r.Status = Errno(); return r; }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        r.Status = S_ISREG(st.st_mode) ? Errno() : TFileStatus{EFileFault::NotRegular, 0};
        ::close(fd);
        return r;
    }
    const size_t want = limit == SIZE_MAX ? limit : limit + 1;
    r.Bytes.resize(std::min<size_t>(want, st.st_size > 0 ? size_t(st.st_size) + 1 : 4096));
    size_t have = 0;
    for (;;) {
        if (have == r.Bytes.size()) {
            if (have >= want) break;
            r.Bytes.resize(std::min(want, have * 2 + 4096));
        }
        const ssize_t n = ::read(fd, r.Bytes.data() + have, r.Bytes.size() - have);
        if (n < 0) {
            if (errno == EINTR) continue;
            r.Status = Errno();
            r.Bytes.clear();
            ::close(fd);
            return r;
        }
        if (n == 0) break;
        have += size_t(n);
    }
    ::close(fd);
    r.Longer = have > limit;
    r.Bytes.resize(std::min(have, limit));
    return r;
}

TFileStatus WriteFileSafely(const std::string& path, std::span<const uint8_t> bytes)
{
    const std::string target = RealTarget(path);
    struct stat st {};
    mode_t mode;
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return TFileStatus::FromErrno(EISDIR);
        if (!S_ISREG(st.st_mode)) return {EFileFault::NotRegular, 0};
        mode = st.st_mode & 07777;
    } else {
        if (errno != ENOENT) return Errno();
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;                    // as a plainly created file would be
    }
    const auto slash = target.rfind('/');
    std::string tmp = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) +
                      ".zorvan-XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) return Errno();
    TFileStatus status;
    if (::fchmod(fd, mode) != 0 || !WriteAll(fd, bytes.data(), bytes.size()) || ::fsync(fd) != 0) status = Errno();
    if (::close(fd) != 0 && status.Ok()) status = Errno();
    if (status.Ok() && ::rename(tmp.c_str(), target.c_str()) != 0) status = Errno();
    if (!status.Ok()) ::unlink(tmp.c_str());
    return status;
}

std::string FileStatusText(const TFileStatus& status)
{
    switch (status.Fault) {
    case EFileFault::None: return "done";
    case EFileFault::NotRegular: return "not a regular file";
    case EFileFault::Empty: return "the file is empty";
    case EFileFault::System: break;
    }
    return std::strerror(status.Errno);
}
