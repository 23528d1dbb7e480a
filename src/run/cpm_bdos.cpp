/*
 * Carries out CP/M BDOS calls: Call picks a handler by function number, and the handlers work on
 * the FCB, the DMA buffer and the console buffer through At and Put. Disk files are held whole in
 * Files while in use; a record write changes only that copy and marks it Dirty, and Close or
 * WriteOpenFiles puts it on the host. Each handler answers with a TOutcome: Return with a result,
 * End for a warm boot, or Fault with a message. Search must run before SearchNext, which hands out
 * the list it built.
 */
#include "run/cpm_bdos.h"

#include <algorithm>
#include <cstdio>

namespace {

// Pads the last record of a file whose length is not a multiple of 128.
constexpr uint8_t kEof = 0x1A;
constexpr uint32_t kRecord = 128;
constexpr uint32_t kMaxRecords = CCpmDisk::MaxFileSize / kRecord;
// Only files with unwritten changes can use this limit up: MakeRoom drops an unchanged one when a
// place is needed.
constexpr size_t kMaxOpenFiles = 64;

// FCB fields.
constexpr uint16_t kEx = 12, kS2 = 14, kRc = 15, kCr = 32, kR0 = 33;

// Rounds up: 129 bytes are 2 records, 0 bytes are none.
uint32_t Records(size_t bytes) { return uint32_t((bytes + kRecord - 1) / kRecord); }
// The RC byte of one extent of 128 records. For 300 records, extents 0 to 3 give 128, 128, 44 and
// 0.
uint8_t RecordsInExtent(uint32_t records, uint32_t extent)
{
    const uint32_t first = extent * 128;
    return uint8_t(records <= first ? 0 : std::min<uint32_t>(records - first, 128));
}

// The disk: 2 KB blocks, 4096 of them (8 MB), 1024 directory entries in the first 16 blocks.
constexpr uint16_t kBlockRecords = 16;
// Too many blocks for one-byte numbers, so a directory entry lists eight two-byte ones. Eight
// blocks of 2 KB are 16 KB, exactly one extent, hence EXM 0.
constexpr uint16_t kBlocks = 4096;
// 1024 entries of 32 bytes are 32 KB, or 16 blocks; AL0 and AL1 below reserve the same 16, one bit
// each.
constexpr uint16_t kDirectoryBlocks = 16;
// DSM and DRM are the highest numbers, not counts, with the low byte first: 4095 goes out as FF
// 0F.
constexpr uint8_t kDpb[15] = {128, 0,            // SPT: records per track
                              4, 15, 0,          // BSH, BLM, EXM
                              uint8_t(kBlocks - 1), uint8_t((kBlocks - 1) >> 8),   // DSM
                              0xFF, 0x03,        // DRM: 1023
                              0xFF, 0xFF,        // AL0, AL1
                              0, 0,              // CKS: a fixed disk
                              0, 0};             // OFF

}  // namespace

// Output counts as progress, so it clears the count of empty polls. Input is told of each
// character because a \w{...} in --keys waits for printed text.
void CCpmBdos::Print(uint8_t c)
{
    EmptyPolls = 0;
    Input.Printed(char(c));
    Out(char(c));
}

// Tells two cases apart: the keys ran out, or a \w{...} still waits for text that was not printed.
CCpmBdos::TOutcome CCpmBdos::EndOfInput(const char* what) const
{
    const std::string& text = Input.Unseen();
    return {EAction::Fault, 0,
            (text.empty() ? std::string("end of input") : "--keys: \\w{" + text + "} not seen") + ": " + what};
}

CCpmBdos::TOutcome CCpmBdos::Fatal(const std::string& what) const
{
    return {EAction::Fault, 0, "BDOS error on A: " + what};
}

// Ends a program that would poll for ever with no key to come. Only empty polls in a row count: a
// ready key, a key read, a finished line or any output starts the count again. Below the limit the
// outcome is a plain return of 0.
CCpmBdos::TOutcome CCpmBdos::Poll(bool ready)
{
    if (ready) {
        EmptyPolls = 0;
        return {};
    }
    if (++EmptyPolls >= MaxEmptyPolls) {
        const std::string& text = Input.Waiting();
        return {EAction::Fault, 0,
                (text.empty() ? std::string("end of input") : "--keys: \\w{" + text + "} not seen") +
                    ": the program keeps asking for a key"};
    }
    return {};
}

CCpmBdos::TOutcome CCpmBdos::ConsoleStatus()
{
    const bool ready = Input.Ready();
    TOutcome o = Poll(ready);
    o.Result = ready ? 0xFF : 0x00;
    return o;
}

CCpmBdos::TOutcome CCpmBdos::ConsoleInput()
{
    const int c = Input.Get();
    if (c < 0) return EndOfInput("the program waits for a key");
    EmptyPolls = 0;
    return {EAction::Return, uint16_t(c), {}};
}

void CCpmBdos::ConsoleOutput(uint8_t c) { Print(c); }

// Byte 0 of the buffer is the room for text, byte 1 receives the count, and the text starts at
// byte 2. For "DIR" and Enter the count is 3; the Enter is neither stored nor counted. A full
// buffer ends the line without an Enter, and a size of 0 returns at once.
CCpmBdos::TOutcome CCpmBdos::ReadLine(uint16_t buffer)
{
    const uint8_t max = At(buffer);
    uint8_t count = 0;
    auto echo = [&](const char* s) { for (; *s; ++s) Print(uint8_t(*s)); };
    while (count < max) {
        const int c = Input.Get();
        if (c < 0) return EndOfInput("the program waits for a line");
        if (c == '\r' || c == '\n') break;
        // Only at the start of a line; later in the line it is stored like other control
        // characters and shown as ^C.
        if (c == 0x03 && count == 0) return {EAction::End, 0, {}};     // ^C: warm boot
        if (c == 0x08 || c == 0x7F) {
            // With nothing typed there is nothing to rub out, and the key is dropped.
            if (count > 0) {
                --count;
                echo("\b \b");
            }
        } else if (c == 0x15 || c == 0x18) {                          // ^U, ^X: the line again
            // The bytes stay in the buffer and are overwritten from the start; on the screen the
            // old text stays, marked with #.
            count = 0;
            echo("#\r\n");
        } else {
            Put(uint16_t(buffer + 2 + count), uint8_t(c));
            ++count;
            if (c >= 0x20 || c == '\t') Print(uint8_t(c));
            else { Print('^'); Print(uint8_t(c + 0x40)); }
        }
    }
    EmptyPolls = 0;
    Put(uint16_t(buffer + 1), count);
    Print('\r');
    return {};
}

// DE is an address for some functions and a byte in E for others. A bare return of {} means
// success or a result of 0; a number without a case is a fault, not a silent 0.
CCpmBdos::TOutcome CCpmBdos::Call(uint8_t function, uint16_t de)
{
    const uint8_t e = uint8_t(de);
    switch (function) {
    case 0: return {EAction::End, 0, {}};
    case 1: {
        TOutcome o = ConsoleInput();
        const uint8_t c = uint8_t(o.Result);
        // Other control characters are returned without an echo, and a fault must not print its
        // empty result.
        if (o.Action == EAction::Return && (c >= 0x20 || c == '\r' || c == '\n' || c == '\t' || c == 0x08)) Print(c);
        return o;
    }
    case 2: Print(e); return {};
    case 3: return {EAction::Return, kEof, {}};          // no reader: always at its end
    case 4:                                              // punch and list go out with the console
    case 5: Print(e); return {};
    case 6:
        // FFh asks for a key without waiting: 0 means none is there, and that counts as an empty
        // poll. Any other value is a character to print.
        if (e == 0xFF) {
            if (!Input.Ready()) return Poll(false);
            return ConsoleInput();
        }
        Print(e);
        return {};
    // The I/O byte lives in the program's memory at 0003h, so a program that reads it directly
    // sees the same value.
    case 7: return {EAction::Return, At(0x0003), {}};
    case 8: Put(0x0003, e); return {};
    case 9:
        // The count stops a string without a '$', which would otherwise go round the 64 KB address
        // space for ever.
        for (uint32_t a = de, n = 0; At(uint16_t(a)) != '$' && n < 0xFFFF; ++a, ++n) Print(At(uint16_t(a)));
        return {};
    case 10: return ReadLine(de);
    case 11: return ConsoleStatus();
    // A high byte of 0 means CP/M, and 22h means version 2.2.
    case 12: return {EAction::Return, 0x0022, {}};
    // Files and the search list are left alone, so unwritten records survive a disk reset.
    case 13: Dma = DefaultDma; DiskReadOnly = false; return {};
    case 14:
        if (e != 0) return Fatal(std::string("select drive ") + char('A' + (e & 0x0F)) + ":, which does not exist");
        return {};
    case 15: return Open(de);
    case 16: return Close(de);
    case 17: return Search(de);
    case 18: return SearchNext();
    case 19: return Delete(de);
    case 20: return ReadSequential(de);
    case 21: return WriteSequential(de);
    case 22: return Make(de);
    case 23: return Rename(de);
    case 24: return {EAction::Return, 0x0001, {}};       // drive A: logged in
    case 25: return {};                                  // drive A:
    case 26: Dma = de; return {};
    case 27: return AllocationVector();
    case 28: DiskReadOnly = true; return {};
    // A bit for each drive, with A: in bit 0.
    case 29: return {EAction::Return, uint16_t(DiskReadOnly ? 1 : 0), {}};
    case 30: return SetAttributes(de);
    case 31: WriteDiskParameters(); return {EAction::Return, DpbAddress, {}};
    case 32:
        // FFh asks for the user number, anything else sets it. It only goes into the directory
        // entries that Search builds; files are looked up without it.
        if (e == 0xFF) return {EAction::Return, User, {}};
        User = e & 0x0F;
        return {};
    case 33: return ReadRandom(de);
    // Function 40 also promises zeros in the gap before the record. WriteRecord fills gaps that
    // way for both.
    case 34:
    case 40: return WriteRandom(de);
    case 35: return FileSize(de);
    case 36: return SetRandomRecord(de);
    case 37:
        // DE is a set of drives to reset, and bit 0 is A:.
        if (de & 1) DiskReadOnly = false;
        return {};
    case 38:
    case 39: return {};                                  // MP/M's drive access and free: nothing to do
    default:
        return {EAction::Fault, 0, "not served"};
    }
}

// --- names and FCBs ---------------------------------------------------------

std::string CCpmBdos::Shown(uint16_t nameAt) const
{
    // Makes a name for messages that stays readable whatever the FCB holds: a byte of 01h comes
    // out as \x01, and trailing spaces are cut.
    std::string s = "A:";
    auto part = [&](uint16_t from, int size) {
        std::string p;
        for (int i = 0; i < size; ++i) {
            // The high bits carry attributes, such as read-only, and are not part of the name.
            const uint8_t c = At(uint16_t(from + i)) & 0x7F;
            if (c < 0x20 || c == 0x7F) {
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                p += hex;
            } else {
                p += char(c);
            }
        }
        while (!p.empty() && p.back() == ' ') p.pop_back();
        return p;
    };
    s += part(nameAt, 8);
    const std::string ext = part(uint16_t(nameAt + 8), 3);
    if (!ext.empty()) s += "." + ext;
    return s;
}

// The program sees only FFh, as for a missing file; the reason goes to the user through Note.
CCpmBdos::TOutcome CCpmBdos::Refuse(const std::string& what, const std::string& why)
{
    Note(what + " refused: " + why);
    return {EAction::Return, 0xFF, {}};
}

TFcbName CCpmBdos::NameAt(uint16_t at) const
{
    uint8_t bytes[11];
    for (uint16_t i = 0; i < 11; ++i) bytes[i] = At(uint16_t(at + i));     // an FCB may wrap past FFFFh
    return ReadFcbName(bytes);
}

// The gate for handlers that take a file name: o is set only when it returns false, and is then
// the answer to give. A bad drive is a fault, a bad name only a refusal. Rename passes 17 as
// nameAt to check its second name.
bool CCpmBdos::CheckFcb(uint16_t fcb, TOutcome& o, TFcbName& name, bool wildOk, uint16_t nameAt)
{
    const uint8_t drive = At(fcb);
    // Drive bytes 0 (the current drive) and 1 (A:) mean the same disk here. 2 is reported as B:,
    // and above 16 there is no letter to show.
    if (drive > 1) {
        o = Fatal(drive <= 16 ? std::string("select drive ") + char('A' + drive - 1) + ":, which does not exist"
                              : "an FCB with the drive byte " + std::to_string(drive));
        return false;
    }
    name = NameAt(uint16_t(fcb + nameAt));
    if (name.Refused.empty() && name.Wild && !wildOk) name.Refused = "a wildcard where one file is meant";
    if (!name.Refused.empty()) {
        o = Refuse(Shown(uint16_t(fcb + nameAt)), name.Refused);
        return false;
    }
    return true;
}

// S2 counts groups of 32 extents, EX the extents of 128 records, and CR the record in the extent.
// S2 = 1, EX = 2 and CR = 5 give (32 + 2) * 128 + 5 = 4357.
uint32_t CCpmBdos::SequentialRecord(uint16_t fcb) const
{
    return ((At(uint16_t(fcb + kS2)) & 0x3Fu) * 32 + (At(uint16_t(fcb + kEx)) & 0x1Fu)) * 128 + At(uint16_t(fcb + kCr));
}

// The reverse of SequentialRecord: 4357 is extent 34, so EX = 2, S2 = 1 and CR = 5. Moving from
// record 127 to 128 steps EX and sets CR to 0, so sequential access crosses extents without
// another Open.
void CCpmBdos::SetSequentialRecord(uint16_t fcb, uint32_t record, uint32_t records)
{
    const uint32_t extent = record / 128;
    Put(uint16_t(fcb + kEx), uint8_t(extent & 0x1F));
    Put(uint16_t(fcb + kS2), uint8_t(extent >> 5));
    Put(uint16_t(fcb + kCr), uint8_t(record % 128));
    Put(uint16_t(fcb + kRc), RecordsInExtent(records, extent));
}

// --- files -------------------------------------------------------------------

bool CCpmBdos::MakeRoom()
{
    // At the limit the first unchanged file found goes, so a TFile pointer obtained earlier may no
    // longer be valid. False means that every file held has unwritten changes.
    if (Files.size() < kMaxOpenFiles) return true;
    // A file only read comes back from the host when it is used again.
    for (auto it = Files.begin(); it != Files.end(); ++it)
        if (!it->second.Dirty) {
            Files.erase(it);
            return true;
        }
    return false;
}

// Loads a file on first use, so reads and writes also work after Close or after MakeRoom has
// dropped the copy. On nullptr, o holds the answer. The pointer belongs to Files and lasts until
// the entry is erased.
CCpmBdos::TFile* CCpmBdos::FileOf(uint16_t fcb, TOutcome& o)
{
    TFcbName name;
    if (!CheckFcb(fcb, o, name, false)) return nullptr;
    if (auto it = Files.find(name.Name); it != Files.end()) return &it->second;
    CCpmDisk::TEntry entry;
    std::string why;
    const auto found = Disk.Find(name.Name, entry, why);
    if (found != CCpmDisk::EFind::Found) {
        o = found == CCpmDisk::EFind::Refused ? Refuse(Shown(uint16_t(fcb + 1)), why)
                                               : TOutcome{EAction::Return, 0xFF, {}};
        return nullptr;
    }
    if (!MakeRoom()) {
        o = Refuse(Shown(uint16_t(fcb + 1)), std::to_string(kMaxOpenFiles) + " files are being written");
        return nullptr;
    }
    TFile f{entry.Target, {}, false, entry.ReadOnly};
    why = Disk.Read(entry, f.Data);
    if (!why.empty()) {
        o = Refuse(Shown(uint16_t(fcb + 1)), why);
        return nullptr;
    }
    return &Files.insert_or_assign(name.Name, std::move(f)).first->second;
}

// Puts the file's data in Files and fills in the FCB. EX is kept, since a program may open a later
// extent, and CR is left to the program.
CCpmBdos::TOutcome CCpmBdos::Open(uint16_t fcb)
{
    TOutcome o;
    TFcbName name;
    if (!CheckFcb(fcb, o, name, true)) return o;
    if (name.Wild) {             // the first file that matches
        bool any = false;
        for (const auto& entry : Disk.List()) {
            if (!CpmNameMatches(name.Name, entry.Name)) continue;
            // The FCB must name one file from here on, because FileOf and the record calls refuse
            // wildcards.
            for (size_t i = 0; i < 11; ++i) Put(uint16_t(fcb + 1 + i), uint8_t(entry.Name[i]));
            any = true;
            break;
        }
        if (!any) return {EAction::Return, 0xFF, {}};
    }
    const TFcbName exact = NameAt(uint16_t(fcb + 1));
    auto it = Files.find(exact.Name);
    // An unchanged copy may be older than the host's file. A dirty one holds records the host does
    // not have and must stay.
    if (it != Files.end() && !it->second.Dirty) Files.erase(it);     // read afresh
    TFile* f = FileOf(fcb, o);
    if (!f) return o;
    const uint32_t records = Records(f->Data.size());
    const uint32_t extent = At(uint16_t(fcb + kEx)) & 0x1Fu;
    // With 200 records extents 0 and 1 open, and 2 does not. Extent 0 is exempt so that an empty
    // file opens.
    if (extent > 0 && records <= extent * 128) return {EAction::Return, 0xFF, {}};
    // The top bits of the first two extension letters report read-only and system to the program.
    Put(uint16_t(fcb + 9), uint8_t((At(uint16_t(fcb + 9)) & 0x7F) | (f->ReadOnly ? 0x80 : 0)));
    Put(uint16_t(fcb + 10), uint8_t((At(uint16_t(fcb + 10)) & 0x7F) | (System.count(exact.Name) ? 0x80 : 0)));
    Put(uint16_t(fcb + kS2), 0);
    Put(uint16_t(fcb + kRc), RecordsInExtent(records, extent));
    for (uint16_t i = 16; i < 32; ++i) Put(uint16_t(fcb + i), 0);
    return {};
}

// A file not held in Files has nothing to write, so success only means that it exists on the disk.
CCpmBdos::TOutcome CCpmBdos::Close(uint16_t fcb)
{
    TOutcome o;
    TFcbName name;
    if (!CheckFcb(fcb, o, name, false)) return o;
    auto it = Files.find(name.Name);
    if (it == Files.end()) {
        CCpmDisk::TEntry entry;
        std::string why;
        return {EAction::Return, uint16_t(Disk.Find(name.Name, entry, why) == CCpmDisk::EFind::Found ? 0 : 0xFF), {}};
    }
    if (it->second.Dirty) {
        const std::string why = Disk.Write(it->second.Target, it->second.Data);
        // The copy stays in Files, still dirty, so a later Close or WriteOpenFiles can try again.
        if (!why.empty()) return Refuse("writing " + Shown(uint16_t(fcb + 1)), why);
    }
    Files.erase(it);
    return {};
}

// Builds the whole list of matching directory entries at once, so a program may delete or rename
// files between SearchNext calls without upsetting the search. A '?' as the drive byte matches
// every name and extent.
CCpmBdos::TOutcome CCpmBdos::Search(uint16_t fcb)
{
    Found.clear();
    FoundNext = 0;
    const bool all = At(fcb) == '?';
    TCpmName pattern;
    pattern.fill('?');
    TOutcome o;
    if (!all) {
        TFcbName name;
        if (!CheckFcb(fcb, o, name, true)) return o;
        pattern = name.Name;
    }
    const bool anyExtent = all || At(uint16_t(fcb + kEx)) == '?';
    const uint32_t wanted = (At(uint16_t(fcb + kS2)) & 0x3Fu) * 32 + (At(uint16_t(fcb + kEx)) & 0x1Fu);
    // Block numbers are made up: the matching files are laid one after another behind the
    // directory. Extents that are not reported still use up their numbers.
    uint32_t block = kDirectoryBlocks;
    for (const auto& entry : Disk.List()) {
        if (!CpmNameMatches(pattern, entry.Name)) continue;
        auto open = Files.find(entry.Name);
        // The copy in Files may have grown or shrunk since the host's file was written.
        const uint64_t size = open != Files.end() ? open->second.Data.size() : entry.Size;
        const uint32_t records = uint32_t(std::min<uint64_t>(Records(size_t(std::min<uint64_t>(size, CCpmDisk::MaxFileSize))), kMaxRecords));
        // An empty file still gets one entry, with RC 0 and no blocks; otherwise a search would
        // miss it.
        const uint32_t extents = std::max<uint32_t>(1, (records + 127) / 128);
        for (uint32_t x = 0; x < extents; ++x) {
            const uint8_t rc = RecordsInExtent(records, x);
            // 44 records take 3 blocks. A full extent takes 8, which exactly fills bytes 16 to 31
            // of the entry.
            const uint32_t blocks = (rc + kBlockRecords - 1) / kBlockRecords;
            if (anyExtent || x == wanted) {
                std::array<uint8_t, 32> d{};
                d[0] = User;
                for (size_t i = 0; i < 11; ++i) d[1 + i] = uint8_t(entry.Name[i]);
                if (entry.ReadOnly) d[9] |= 0x80;
                if (System.count(entry.Name)) d[10] |= 0x80;
                d[12] = uint8_t(x & 0x1F);
                d[14] = uint8_t(x >> 5);
                d[15] = rc;
                for (uint32_t b = 0; b < blocks; ++b) {
                    d[16 + 2 * b] = uint8_t(block + b);
                    d[17 + 2 * b] = uint8_t((block + b) >> 8);
                }
                Found.push_back(d);
            }
            block += blocks;
        }
    }
    return SearchNext();
}

// The entry goes into the first of the four 32-byte slots of a directory record, so the result is
// 0. The other slots are filled with E5h, the mark of an unused entry.
CCpmBdos::TOutcome CCpmBdos::SearchNext()
{
    if (FoundNext >= Found.size()) return {EAction::Return, 0xFF, {}};
    const auto& d = Found[FoundNext++];
    for (uint16_t i = 0; i < 128; ++i) Put(uint16_t(Dma + i), i < 32 ? d[i] : 0xE5);
    return {};
}

// Gathers and checks every match before removing the first, so one read-only file leaves them all
// in place. If the host fails part way, the files already removed stay removed.
CCpmBdos::TOutcome CCpmBdos::Delete(uint16_t fcb)
{
    TOutcome o;
    TFcbName name;
    if (!CheckFcb(fcb, o, name, true)) return o;
    std::vector<CCpmDisk::TEntry> doomed;
    if (name.Wild) {
        for (auto& entry : Disk.List())
            if (CpmNameMatches(name.Name, entry.Name)) doomed.push_back(std::move(entry));
    } else {
        CCpmDisk::TEntry entry;
        std::string why;
        const auto found = Disk.Find(name.Name, entry, why);
        if (found == CCpmDisk::EFind::Refused) return Refuse(Shown(uint16_t(fcb + 1)), why);
        if (found == CCpmDisk::EFind::Found) doomed.push_back(entry);
    }
    if (doomed.empty()) return {EAction::Return, 0xFF, {}};
    if (DiskReadOnly) return Fatal("R/O");
    for (const auto& entry : doomed)
        if (entry.ReadOnly) return Fatal("file R/O: " + CpmNameText(entry.Name));
    for (const auto& entry : doomed) {
        const std::string why = Disk.Remove(entry);
        if (!why.empty()) return Refuse("deleting A:" + CpmNameText(entry.Name), why);
        // Unwritten records go with the file; a copy left here would be written back later and
        // revive it.
        Files.erase(entry.Name);
        System.erase(entry.Name);
    }
    return {};
}

// A new name is created empty on the host at once. For an existing one only the copy is emptied,
// and the host's file changes at Close.
CCpmBdos::TOutcome CCpmBdos::Make(uint16_t fcb)
{
    TOutcome o;
    TFcbName name;
    if (!CheckFcb(fcb, o, name, false)) return o;
    if (!Disk.Mounted()) return Refuse(Shown(uint16_t(fcb + 1)), "no host folder is drive A: (--cpm-dir)");
    if (DiskReadOnly) return Fatal("R/O");
    CCpmDisk::TEntry entry;
    std::string why;
    const auto found = Disk.Find(name.Name, entry, why);
    if (found == CCpmDisk::EFind::Refused) return Refuse(Shown(uint16_t(fcb + 1)), why);
    // A name already in Files reuses its place, so it needs no room.
    if (!Files.count(name.Name) && !MakeRoom())
        return Refuse(Shown(uint16_t(fcb + 1)), std::to_string(kMaxOpenFiles) + " files are being written");
    TFile f;
    if (found == CCpmDisk::EFind::Found) {
        if (entry.ReadOnly) return Fatal("file R/O: " + CpmNameText(name.Name));
        f.Target = entry.Target;
        f.Dirty = true;                     // the old file stays until the new one is closed
    } else {
        f.Target = CpmNameText(name.Name);
        // A later lookup must find the name even before Close. The copy stays clean, as the host
        // now holds the same empty file.
        why = Disk.Write(f.Target, {});
        if (!why.empty()) return Refuse("making " + Shown(uint16_t(fcb + 1)), why);
    }
    Files.insert_or_assign(name.Name, std::move(f));
    Put(uint16_t(fcb + kS2), 0);
    Put(uint16_t(fcb + kRc), 0);
    for (uint16_t i = 16; i < 32; ++i) Put(uint16_t(fcb + i), 0);
    return {};
}

// The FCB carries the old name at byte 1 and the new one at byte 17.
CCpmBdos::TOutcome CCpmBdos::Rename(uint16_t fcb)
{
    TOutcome o;
    TFcbName from, to;
    if (!CheckFcb(fcb, o, from, false) || !CheckFcb(fcb, o, to, false, 17)) return o;
    CCpmDisk::TEntry entry, other;
    std::string why;
    const auto found = Disk.Find(from.Name, entry, why);
    if (found == CCpmDisk::EFind::Refused) return Refuse(Shown(uint16_t(fcb + 1)), why);
    if (found == CCpmDisk::EFind::Missing) return {EAction::Return, 0xFF, {}};
    // Must come before the check for the new name, which would find the file itself and refuse.
    if (from.Name == to.Name) return {};
    if (Disk.Find(to.Name, other, why) != CCpmDisk::EFind::Missing)
        return Refuse("renaming " + Shown(uint16_t(fcb + 1)) + " to " + Shown(uint16_t(fcb + 17)),
                      "A:" + CpmNameText(to.Name) + " exists");
    if (DiskReadOnly) return Fatal("R/O");
    if (entry.ReadOnly) return Fatal("file R/O: " + CpmNameText(from.Name));
    why = Disk.Rename(entry, CpmNameText(to.Name));
    if (!why.empty()) return Refuse("renaming " + Shown(uint16_t(fcb + 1)), why);
    if (auto it = Files.find(from.Name); it != Files.end()) {
        TFile f = std::move(it->second);
        Files.erase(it);
        // A copy aimed at the renamed entry must follow it, or Close would write under the old
        // name. A target that is not the entry itself has not moved.
        if (f.Target == entry.Link) f.Target = CpmNameText(to.Name);
        Files.insert_or_assign(to.Name, std::move(f));
    }
    // The system mark moves with the name; erase returns 0 when there was none.
    if (System.erase(from.Name)) System.insert(to.Name);
    return {};
}

// The read-only bit goes to the host, and only when it changes. The system bit is kept only in
// System.
CCpmBdos::TOutcome CCpmBdos::SetAttributes(uint16_t fcb)
{
    TOutcome o;
    TFcbName name;
    if (!CheckFcb(fcb, o, name, false)) return o;
    CCpmDisk::TEntry entry;
    std::string why;
    const auto found = Disk.Find(name.Name, entry, why);
    if (found == CCpmDisk::EFind::Refused) return Refuse(Shown(uint16_t(fcb + 1)), why);
    if (found == CCpmDisk::EFind::Missing) return {EAction::Return, 0xFF, {}};
    const bool readOnly = At(uint16_t(fcb + 9)) & 0x80;
    if (readOnly != entry.ReadOnly) {
        why = Disk.SetReadOnly(entry, readOnly);
        if (!why.empty()) return Refuse("setting the attributes of " + Shown(uint16_t(fcb + 1)), why);
        // WriteRecord checks the copy's own flag, so it has to change as well.
        if (auto it = Files.find(name.Name); it != Files.end()) it->second.ReadOnly = readOnly;
    }
    if (At(uint16_t(fcb + 10)) & 0x80) System.insert(name.Name);
    else System.erase(name.Name);
    return {};
}

// Copies one record to the DMA address, or returns 1 past the end. In a file of 130 bytes, record
// 1 is 2 bytes of data and 126 of 1Ah.
CCpmBdos::TOutcome CCpmBdos::ReadRecord(uint16_t fcb, TFile& f, uint32_t record)
{
    const uint32_t records = Records(f.Data.size());
    if (record >= records) return {EAction::Return, 1, {}};
    const size_t from = size_t(record) * kRecord;
    for (uint16_t i = 0; i < kRecord; ++i)
        Put(uint16_t(Dma + i), from + i < f.Data.size() ? f.Data[from + i] : kEof);
    (void)fcb;
    return {};
}

CCpmBdos::TOutcome CCpmBdos::WriteRecord(uint16_t fcb, TFile& f, uint32_t record)
{
    (void)fcb;
    if (record >= kMaxRecords) return {EAction::Return, 2, {}};          // the end of the disk
    if (DiskReadOnly) return Fatal("R/O");
    if (f.ReadOnly) return Fatal("file R/O: " + Shown(uint16_t(fcb + 1)).substr(2));
    const size_t from = size_t(record) * kRecord;
    // Only ever grows the data. Record 5 written to an empty file makes 768 bytes, with records 0
    // to 4 zero.
    if (f.Data.size() < from + kRecord) f.Data.resize(from + kRecord, 0);
    for (uint16_t i = 0; i < kRecord; ++i) f.Data[from + i] = At(uint16_t(Dma + i));
    f.Dirty = true;
    return {};
}

CCpmBdos::TOutcome CCpmBdos::ReadSequential(uint16_t fcb)
{
    TOutcome o;
    TFile* f = FileOf(fcb, o);
    // A missing or refused file reads as the end of the data; only a fault goes through unchanged.
    if (!f) return o.Action == EAction::Fault ? o : TOutcome{EAction::Return, 1, {}};
    const uint32_t record = SequentialRecord(fcb);
    o = ReadRecord(fcb, *f, record);
    // The position moves only on success, so a failed call leaves the FCB at the same record.
    if (o.Action == EAction::Return && o.Result == 0) SetSequentialRecord(fcb, record + 1, Records(f->Data.size()));
    return o;
}

CCpmBdos::TOutcome CCpmBdos::WriteSequential(uint16_t fcb)
{
    TOutcome o;
    TFile* f = FileOf(fcb, o);
    if (!f) return o.Action == EAction::Fault ? o : TOutcome{EAction::Return, 1, {}};
    const uint32_t record = SequentialRecord(fcb);
    o = WriteRecord(fcb, *f, record);
    // The record count is taken after the write, which may have lengthened the file and so changed
    // RC.
    if (o.Action == EAction::Return && o.Result == 0) SetSequentialRecord(fcb, record + 1, Records(f->Data.size()));
    return o;
}

CCpmBdos::TOutcome CCpmBdos::ReadRandom(uint16_t fcb)
{
    TOutcome o;
    if (At(uint16_t(fcb + kR0 + 2)) != 0) return {EAction::Return, 6, {}};     // past the end of the disk
    TFile* f = FileOf(fcb, o);
    if (!f) return o.Action == EAction::Fault ? o : TOutcome{EAction::Return, 1, {}};
    // R0 is the low byte: 05h and 01h make record 261.
    const uint32_t record = At(uint16_t(fcb + kR0)) | uint32_t(At(uint16_t(fcb + kR0 + 1))) << 8;
    o = ReadRecord(fcb, *f, record);
    // Sets the position to this record, not the next, so a sequential read that follows gets the
    // same record again.
    if (o.Action == EAction::Return && o.Result == 0) SetSequentialRecord(fcb, record, Records(f->Data.size()));
    return o;
}

CCpmBdos::TOutcome CCpmBdos::WriteRandom(uint16_t fcb)
{
    TOutcome o;
    if (At(uint16_t(fcb + kR0 + 2)) != 0) return {EAction::Return, 6, {}};
    TFile* f = FileOf(fcb, o);
    if (!f) return o.Action == EAction::Fault ? o : TOutcome{EAction::Return, 5, {}};    // no directory space
    const uint32_t record = At(uint16_t(fcb + kR0)) | uint32_t(At(uint16_t(fcb + kR0 + 1))) << 8;
    o = WriteRecord(fcb, *f, record);
    // As in ReadRandom, a sequential write that follows goes over this same record.
    if (o.Action == EAction::Return && o.Result == 0) SetSequentialRecord(fcb, record, Records(f->Data.size()));
    return o;
}

// Puts the number of records into R0 to R2, which is also the number of the first record after the
// end: 300 bytes give 3, and a random write there appends. The copy in Files counts before the
// host's size, as it may hold unwritten records.
CCpmBdos::TOutcome CCpmBdos::FileSize(uint16_t fcb)
{
    TOutcome o;
    TFcbName name;
    if (!CheckFcb(fcb, o, name, false)) return o;
    uint64_t size = 0;
    if (auto it = Files.find(name.Name); it != Files.end()) {
        size = it->second.Data.size();
    } else {
        CCpmDisk::TEntry entry;
        std::string why;
        const auto found = Disk.Find(name.Name, entry, why);
        if (found == CCpmDisk::EFind::Refused) return Refuse(Shown(uint16_t(fcb + 1)), why);
        if (found == CCpmDisk::EFind::Missing) return {EAction::Return, 0xFF, {}};
        size = std::min<uint64_t>(entry.Size, CCpmDisk::MaxFileSize);
    }
    const uint32_t records = Records(size_t(size));
    Put(uint16_t(fcb + kR0), uint8_t(records));
    Put(uint16_t(fcb + kR0 + 1), uint8_t(records >> 8));
    Put(uint16_t(fcb + kR0 + 2), uint8_t(records >> 16));
    return {};
}

// Turns the sequential position into a random one without looking at the file: after reading
// records 0 to 4 it gives 5.
CCpmBdos::TOutcome CCpmBdos::SetRandomRecord(uint16_t fcb)
{
    const uint32_t record = SequentialRecord(fcb);
    Put(uint16_t(fcb + kR0), uint8_t(record));
    Put(uint16_t(fcb + kR0 + 1), uint8_t(record >> 8));
    Put(uint16_t(fcb + kR0 + 2), uint8_t(record >> 16));
    return {};
}

CCpmBdos::TOutcome CCpmBdos::AllocationVector()
{
    // The directory's blocks and as many more as the files fill, from the front.
    uint32_t used = kDirectoryBlocks;
    for (const auto& entry : Disk.List())
        used += uint32_t((std::min<uint64_t>(entry.Size, CCpmDisk::MaxFileSize) + 2047) / 2048);
    // The host folder may hold more than the disk has blocks; it then shows as full.
    used = std::min<uint32_t>(used, kBlocks);
    for (uint32_t i = 0; i < kBlocks / 8; ++i) {
        uint8_t bits = 0;
        for (uint32_t b = 0; b < 8; ++b)
            if (i * 8 + b < used) bits |= uint8_t(0x80 >> b);
        // The first block is the top bit: 18 used blocks give FF FF C0 and then zeros.
        Put(uint16_t(AlvAddress + i), bits);
    }
    return {EAction::Return, AlvAddress, {}};
}

void CCpmBdos::WriteDiskParameters()
{
    for (uint16_t i = 0; i < sizeof kDpb; ++i) Put(uint16_t(DpbAddress + i), kDpb[i]);
}

// Saves what the program left open. A failed write is noted and stays dirty, and the loop goes on
// so that the other files are still saved.
void CCpmBdos::WriteOpenFiles()
{
    for (auto& [name, f] : Files) {
        if (!f.Dirty) continue;
        const std::string why = Disk.Write(f.Target, f.Data);
        if (why.empty()) {
            f.Dirty = false;
            Note("A:" + CpmNameText(name) + " was still open at the end: written as it stands");
        } else {
            Note("A:" + CpmNameText(name) + " was still open at the end and cannot be written: " + why);
        }
    }
}
