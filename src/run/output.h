#pragma once
#include <cstdio>
#include <string>

// Standard output as the runner's result: a write that fails there is an
// error of the run, not a lost line. Check after each piece of output; the
// first failure is kept with its reason.
class COutputCheck {
public:
    explicit COutputCheck(std::FILE* out) : Out(out) {}
    // Flushes what was written so far and notes a failure.
    void Check();
    // True once a write has failed (a full disk, a closed pipe...).
    bool Failed() const { return !Reason.empty() || std::ferror(Out) != 0; }
    // Why the first write failed; empty when every write went through.
    const std::string& FailureReason() const { return Reason; }

private:
    std::FILE* Out;
    std::string Reason;
};
