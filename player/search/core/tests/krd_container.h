#pragma once
// A small recording container of one channel, built by the container fixture maker.
#include <string>

#include "filelib/tests/fixture_maker/krd_fixture.h"

namespace zv::search::test {

// Two key frames a second apart: the container ends one second after its start.
inline std::string Container(uint8_t channel, uint32_t start) {
    krdfix::Spec spec;
    spec.nchn = channel;
    spec.start_time = start;
    krdfix::Segment segment;
    krdfix::Record frame;
    frame.bkey = 1;
    frame.data.assign(64, 0x11);
    segment.records.push_back(frame);
    frame.time = 1000;
    segment.records.push_back(frame);
    spec.segments.push_back(segment);
    const krdfix::Built built = krdfix::Build(spec);
    return std::string(built.bytes.begin(), built.bytes.end());
}

}  // namespace zv::search::test
