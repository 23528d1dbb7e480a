#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "run/cpm_names.h"

// Drive A: of the CP/M host: the files of one host folder, seen through
// names that cannot leave it. Every access goes through the folder's open
// descriptor with one name component, links not followed: a link shows only
// when it names a regular file of the folder itself. Without a folder no
// file is visible and none can be made.
class CCpmDisk {
public:
    static constexpr size_t MaxFileSize = size_t(8) << 20;     // CP/M 2.2: 65536 records

    CCpmDisk() = default;
    ~CCpmDisk();
    CCpmDisk(const CCpmDisk&) = delete;
    CCpmDisk& operator=(const CCpmDisk&) = delete;

    // Empty on success, else why the folder cannot be drive A:.
    std::string Mount(const std::string& folder);
    bool Mounted() const { return Dir >= 0; }

    struct TEntry {
        TCpmName Name{};
        std::string Link;      // the folder's entry (the link itself for a link)
        std::string Target;    // the file read and written
        uint64_t Size = 0;
        bool ReadOnly = false;  // no write permission for the owner
    };
    // The files CP/M can see, in name order. Names that two host files share
    // in different letter case, and links that lead out, are left out.
    std::vector<TEntry> List() const;

    // One file by its exact name: Found, not there, or refused (why says it).
    enum class EFind { Found, Missing, Refused };
    EFind Find(const TCpmName& name, TEntry& entry, std::string& why) const;

    // Empty on success, else the system's reason.
    std::string Read(const TEntry& entry, std::vector<uint8_t>& bytes) const;
    // The whole file through a temporary one beside it, renamed over it:
    // a failure leaves the old file whole.
    std::string Write(const std::string& target, std::span<const uint8_t> bytes) const;
    std::string Remove(const TEntry& entry) const;
    std::string Rename(const TEntry& entry, const std::string& newName) const;
    std::string SetReadOnly(const TEntry& entry, bool readOnly) const;

private:
    int Dir = -1;
    struct TRaw {
        TEntry Entry;
        std::string Refused;   // why the name cannot be used
    };
    std::vector<TRaw> Scan() const;
};
