#pragma once
#include <string>
#include <string_view>
#include <vector>

// The CP/M console's input: bytes given in advance (--keys), then a stream
// (standard input when it is not a terminal), read a byte at a time when the
// program asks. A line end of the stream (LF, or CR LF) comes as CR. A wait
// holds back the bytes after it until the program has printed its text.
class CCpmInput {
public:
    void Add(std::string_view bytes) { Queue.append(bytes); }
    void AddWait(std::string_view text) { Waits.push_back({Queue.size(), std::string(text)}); }
    // Every byte the program prints, for the waits.
    void Printed(char c)
    {
        if (NextWait >= Waits.size()) return;
        Seen += c;
        if (Seen.size() > 2 * MaxSeen) Seen.erase(0, Seen.size() - MaxSeen);
    }
    // The text of a wait the program reads past without printing it; empty when none.
    const std::string& Unseen() const { return Stuck; }
    // The text of the wait that holds the next byte back; empty when none does.
    const std::string& Waiting()
    {
        static const std::string none;
        return Passable() ? none : Waits[NextWait].Text;
    }
    // A file descriptor to read after the queue; -1 for none.
    void SetStream(int fd) { Fd = fd; }

    // A byte waits; reading ahead from the stream may block until it has one.
    bool Ready();
    // The next byte, or -1 at the end of input.
    int Get();

private:
    struct TWait {
        size_t At;
        std::string Text;
    };
    static constexpr size_t MaxSeen = 4096;
    std::vector<TWait> Waits;
    size_t NextWait = 0;
    std::string Seen;          // printed since the last wait was passed
    std::string Stuck;
    // False while a wait before the next queued byte has not seen its text.
    bool Passable();
    std::string Queue;
    size_t Next = 0;
    int Fd = -1;
    int Ahead = -1;            // a byte read ahead from the stream
    bool AfterCr = false;      // the stream's last byte was CR: an LF next is the same line end
    int ReadStream();
};
