// Any bytes as a state file: the reader never crashes, refuses without
// touching the state it would fill, and a state it accepts is one the
// machine can run from (under the sanitizers) and writes back the same.
// Each input is tried as it is and with its checksum made right, so that the
// checks behind the checksum see the mutations too.
#include <cstdint>
#include <memory>
#include <vector>

#include "check.h"
#include "crc32_bits.h"
#include "machine/machine.h"
#include "machine/state_file.h"

namespace {

void Try(CMachine& m, const std::vector<uint8_t>& bytes)
{
    const TMachineState before = m.Save();
    auto state = std::make_unique<TMachineState>(before);
    const TStateCheck r = DecodeState(bytes, *state);
    if (!r.Ok()) {
        FUZZ_CHECK(*state == before, "a refused file changed the state it would fill");
        FUZZ_CHECK(!StateCheckText(r).empty(), "a refusal without a reason");
        return;
    }
    FUZZ_CHECK(ImpossibleStateField(*state) == nullptr, "an accepted state holds an impossible value");
    auto again = std::make_unique<TMachineState>();
    FUZZ_CHECK(DecodeState(EncodeState(*state), *again).Ok() && *again == *state,
               "an accepted state does not write back the same");
    m.Load(*state);
    m.RunBatch(3000);                                   // the machine's own loop
    for (int i = 0; i < 300; ++i) m.BusCycle();         // and the full cycle
    m.Load(before);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CMachine m;
    std::vector<uint8_t> bytes(data, data + size);
    Try(m, bytes);
    if (bytes.size() >= 12) {
        const uint32_t crc = Crc32Bits(bytes.data(), bytes.size() - 4);
        for (int i = 0; i < 4; ++i) bytes[bytes.size() - 4 + i] = uint8_t(crc >> (8 * i));
        Try(m, bytes);
    }
    return 0;
}
