// Command-line maker of ".grec" fixtures:
//   grec_fixture_maker out=F video=ES packets=LIST [codec=H264|H265] [fps=N] [start_us=N] [lead=N]
//       [audio=RAW audio_frame=N sample_rate=N encoding=N rate_code=N] [data=1] [empty=1] [terminal=TEXT]
//       [damaged=1] [truncate=N]
// writes F from an elementary stream split at the packet list's boundaries (lead=N leaves out the first N
// packets, so the file starts inside a group of pictures), with G.711-style voice frames from RAW headed as
// voice frames, and F.manifest: one line "pts type size" a record.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "platform/pxn/tests/grec_fixture.h"

namespace {

// A file that cannot be opened gives an empty vector, not an error; for the video, the range check
// in main then stops at the first packet.
std::vector<uint8_t> Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

struct Packet {
    uint64_t pos = 0;
    uint64_t size = 0;
    bool key = false;
};

// Lines of `ffprobe -show_entries packet=pos,size,flags -of compact=p=0`: size=..|pos=..|flags=K_
std::vector<Packet> ReadPackets(const std::string& path) {
    std::vector<Packet> packets;
    std::ifstream f(path);
    std::string line;
    while (std::getline(f, line)) {
        Packet p;
        std::istringstream in(line);
        std::string field;
        // Fields are matched by name, so their order within a line does not matter and unknown
        // ones are passed over.
        while (std::getline(in, field, '|')) {
            const size_t eq = field.find('=');
            if (eq == std::string::npos) continue;
            const std::string k = field.substr(0, eq), v = field.substr(eq + 1);
            if (k == "pos") p.pos = std::stoull(v);
            if (k == "size") p.size = std::stoull(v);
            if (k == "flags") p.key = v.find('K') != std::string::npos;
        }
        // A blank line, or one without a size, leaves the size at 0 and makes no packet.
        if (p.size > 0) packets.push_back(p);
    }
    return packets;
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const size_t eq = a.find('=');
        if (eq != std::string::npos) o[a.substr(0, eq)] = a.substr(eq + 1);
    }
    // Asks with count() because o[key] would insert an empty entry. For the same reason an option
    // read here must not be read with o[...] earlier in main: it would then count as given, and
    // std::stoll throws on an empty string.
    const auto number = [&](const std::string& key, long long fallback) {
        return o.count(key) ? std::stoll(o[key]) : fallback;
    };
    if (!o.count("out") || !o.count("video") || !o.count("packets")) {
        std::fprintf(stderr, "usage: grec_fixture_maker out=F video=ES packets=LIST [options]\n");
        return 2;
    }
    const std::vector<uint8_t> stream = Slurp(o["video"]);
    const std::vector<Packet> packets = ReadPackets(o["packets"]);
    const int fps = static_cast<int>(number("fps", 25));
    // Whole microseconds, rounded down: 25 frames a second give 40000, 30 give 33333.
    const uint64_t interval = 1000000 / static_cast<uint64_t>(fps > 0 ? fps : 25);

    grecfix::FileHeader header;
    header.startUs = static_cast<uint64_t>(number("start_us", 1700000000000000LL));
    header.frameRate = static_cast<uint8_t>(fps);
    header.streamType = o["codec"] == "H265" ? 3 : 0;
    header.terminal = o.count("terminal") ? o["terminal"] : "PXN-TEST-0001";

    std::vector<grecfix::Record> records;
    const size_t lead = static_cast<size_t>(number("lead", 0));
    for (size_t i = lead; i < packets.size(); ++i) {
        const Packet& p = packets[i];
        // A packet that reaches past the end of the stream ends the run with exit code 1 before
        // any output file is opened.
        if (p.pos + p.size > stream.size()) return 1;
        // Times count from the first packet kept, so with lead=3 the packet at index 3 gets
        // exactly start_us.
        const uint64_t pts = header.startUs + (i - lead) * interval;
        records.push_back({pts, static_cast<uint8_t>(p.key ? 0 : 1),
                           std::vector<uint8_t>(stream.begin() + p.pos, stream.begin() + p.pos + p.size)});
        if (p.key && o["data"] == "1") records.push_back({pts, 3, {'G', 'P', 'S', 0}});
        // The 10th, 20th and so on of the kept packets are each followed by a video record with no
        // payload at the same time.
        if ((i - lead) % 10 == 9 && o["empty"] == "1") records.push_back({pts, 1, {}});
    }
    const uint64_t videoEnd = header.startUs + (packets.size() - lead) * interval;
    if (o.count("audio")) {
        const std::vector<uint8_t> audio = Slurp(o["audio"]);
        const size_t frame = static_cast<size_t>(number("audio_frame", 320));
        header.channels = 1;
        header.sampleRate = static_cast<uint32_t>(number("sample_rate", 8000));
        header.encoding = static_cast<int32_t>(number("encoding", 3));
        header.rateCode = static_cast<int32_t>(number("rate_code", 1));
        // Counts one byte as one sample: 320 bytes at 8000 a second last 40000 microseconds.
        const uint64_t frameUs = frame * 1000000 / header.sampleRate;
        // A tail shorter than one frame is left out.
        for (size_t at = 0, k = 0; at + frame <= audio.size(); at += frame, ++k) {
            // The four bytes before the samples: two constants, half the frame length (160 for
            // 320) and the frame's number, which wraps to 0 after 255. A record is thus four bytes
            // longer than its frame.
            std::vector<uint8_t> payload = {0, 1, static_cast<uint8_t>(frame / 2), static_cast<uint8_t>(k)};
            payload.insert(payload.end(), audio.begin() + at, audio.begin() + at + frame);
            records.push_back({header.startUs + k * frameUs, 2, std::move(payload)});
        }
    }
    // Sorting must be stable, since equal times are common: with the defaults each
    // 40000-microsecond voice frame falls on a video packet's time. Ties keep the order of
    // insertion, so a key frame comes before its data record, and both before the voice.
    std::stable_sort(records.begin(), records.end(),
                     [](const grecfix::Record& a, const grecfix::Record& b) { return a.ptsUs < b.ptsUs; });
    // Voice may outlast the video, so the end is the later of the video's end and the last
    // record's own time.
    header.endUs = std::max(videoEnd, records.empty() ? header.startUs : records.back().ptsUs);

    std::vector<uint8_t> file = grecfix::Build(header, records);
    if (o["damaged"] == "1") file[0] = 'X';
    const size_t truncate = static_cast<size_t>(number("truncate", 0));
    // Cuts from the end; the minimum keeps a cut longer than the file from wrapping around and
    // gives an empty file.
    file.resize(file.size() - std::min(truncate, file.size()));
    std::ofstream(o["out"], std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    // Lists the records as they were built, so a damaged or truncated file still comes with the
    // full list.
    std::ofstream manifest(o["out"] + ".manifest");
    for (const grecfix::Record& r : records)
        manifest << r.ptsUs << ' ' << int{r.type} << ' ' << r.payload.size() << '\n';
    return 0;
}
