/*
 * Serialises a header and a list of records into one byte vector: a 128-byte header block, then
 * for each record a 16-byte head followed by its payload, with the integers little-endian.
 */
#include "platform/pxn/tests/grec_fixture.h"

#include <algorithm>

namespace grecfix {
namespace {

void Put(std::vector<uint8_t>& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> Build(const FileHeader& h, const std::vector<Record>& records) {
    std::vector<uint8_t> out = {'G', 'R', 'E', 'C'};
    Put(out, 1, 2);
    Put(out, 128, 2);
    Put(out, h.startUs, 8);
    Put(out, h.endUs, 8);
    Put(out, h.frameRate, 1);
    Put(out, h.streamType, 1);
    Put(out, h.channels, 2);
    Put(out, h.sampleRate, 4);
    Put(out, static_cast<uint32_t>(h.encoding), 4);
    Put(out, static_cast<uint32_t>(h.rateCode), 4);
    // At most 63 bytes are kept, so the 64-byte field ends in at least one zero.
    std::string terminal = h.terminal.substr(0, 63);
    terminal.resize(64, '\0');
    out.insert(out.end(), terminal.begin(), terminal.end());
    // The fields so far take 104 bytes; zeros fill the rest.
    out.resize(128, 0);
    for (const Record& r : records) {
        Put(out, r.ptsUs, 8);
        Put(out, r.type, 1);
        Put(out, 0, 3);
        Put(out, r.payload.size(), 4);
        out.insert(out.end(), r.payload.begin(), r.payload.end());
    }
    return out;
}

}  // namespace grecfix
