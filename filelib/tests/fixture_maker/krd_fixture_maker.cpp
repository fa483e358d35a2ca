// Command-line fixture maker:
//   krd_fixture_maker stream out=F video=ES packets=LIST [codec=H264|H265] [audio=RAW audio_frame=N]
//       [attach_ms=N] [per_segment=N] [frames=N] [layout=old|21] [encipher=1] [zven=1] [containers=N]
//     writes a container (or N back to back, each starting a minute later) from an elementary stream
//     split at the packet list's boundaries, and F.manifest (F.<k>.manifest and F.offsets for N > 1).
//   krd_fixture_maker parse F [offset=N]
//     prints a container's structure and every broken rule; exit status 1 when one is broken.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "filelib/tests/fixture_maker/krd_fixture.h"

namespace {

std::vector<uint8_t> Slurp(const std::string& path) {
    // A file that can't be opened gives an empty vector, which Stream turns into its message about
    // needed inputs.
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

std::map<std::string, std::string> Options(int argc, char** argv, int from) {
    std::map<std::string, std::string> o;
    for (int i = from; i < argc; ++i) {
        const std::string a = argv[i];
        const size_t eq = a.find('=');
        // Splits at the first '=', so a value may contain more of them: "out=a=b" sets out to
        // "a=b". An argument without one is ignored, and a repeated name keeps its last value.
        if (eq != std::string::npos) o[a.substr(0, eq)] = a.substr(eq + 1);
    }
    return o;
}

struct Packet {
    uint64_t pos;
    uint64_t size;
    bool key;
};

// Lines of `ffprobe -show_entries packet=pos,size,flags -of compact=p=0`: size=..|pos=..|flags=K_
std::vector<Packet> ReadPackets(const std::string& path) {
    std::vector<Packet> packets;
    std::ifstream f(path);
    std::string line;
    while (std::getline(f, line)) {
        // Starting afresh on each line keeps a missing field from inheriting the previous packet's
        // value.
        Packet p{0, 0, false};
        std::istringstream in(line);
        std::string field;
        while (std::getline(in, field, '|')) {
            const size_t eq = field.find('=');
            if (eq == std::string::npos) continue;
            const std::string k = field.substr(0, eq);
            const std::string v = field.substr(eq + 1);
            // Text that is not a number makes stoull throw, which main reports with exit status 1.
            if (k == "pos") p.pos = std::stoull(v);
            if (k == "size") p.size = std::stoull(v);
            if (k == "flags") p.key = v.find('K') != std::string::npos;
        }
        // Lines without a size, such as blank ones, describe no packet and are dropped.
        if (p.size > 0) packets.push_back(p);
    }
    return packets;
}

int Stream(const std::map<std::string, std::string>& o) {
    auto get = [&](const char* k, const char* d) { return o.count(k) ? o.at(k) : std::string(d); };
    const std::string out = get("out", "");
    const std::vector<uint8_t> es = Slurp(get("video", ""));
    const std::vector<Packet> packets = ReadPackets(get("packets", ""));
    const std::vector<uint8_t> audio = o.count("audio") ? Slurp(o.at("audio")) : std::vector<uint8_t>{};
    const size_t audioFrame = std::stoul(get("audio_frame", "320"));
    const uint32_t attachMs = std::stoul(get("attach_ms", "0"));
    // The default fills a segment's video table exactly. The value must be at least 1, as it is
    // used as a divisor below.
    const size_t perSegment = std::stoul(get("per_segment", "3000"));
    const int containers = std::stoi(get("containers", "1"));
    // Can't exceed the packet list, so packets[i] below stays in range.
    const size_t frames = std::min<size_t>(std::stoul(get("frames", "1000000")), packets.size());
    if (out.empty() || es.empty() || packets.empty()) {
        std::cerr << "stream: out, video and packets are needed\n";
        return 2;
    }
    // Opened only after the inputs are checked, so a call with missing options does not empty an
    // existing output file.
    std::ofstream file(out, std::ios::binary);
    std::ofstream offsets;
    if (containers > 1) offsets.open(out + ".offsets");
    uint64_t base = 0;
    for (int c = 0; c < containers; ++c) {
        krdfix::Spec spec;
        spec.v21 = get("layout", "21") != "old";
        spec.compress = get("codec", "H264");
        spec.SetDescribe(spec.compress == "H265"
                             ? "This is h.265 file ver 2.1"
                             : (spec.v21 ? "This is h.264 file ver 2.1" : "This is h.264 file"));
        // Only the header times and the pts move on from container to container. Record times
        // start at 0 again, and the same packets and audio are used each time.
        spec.start_time += 60 * c;
        spec.nchn = static_cast<uint8_t>(c);
        spec.key = krdfix::FixtureKey();
        size_t audioPos = 0;
        for (size_t i = 0; i < frames; ++i) {
            // Frame 0 also meets this condition, so a segment exists before back() is called.
            if (i % perSegment == 0) spec.segments.emplace_back();
            krdfix::Segment& seg = spec.segments.back();
            // 40 ms per frame matches the Spec's default rate of 25: frame 3000 is at 120000 ms.
            const uint32_t t = static_cast<uint32_t>(i * 40);
            const Packet& p = packets[i];
            krdfix::Record v;
            v.kind = krdfix::kVideo;
            v.time = t;
            v.bkey = p.key ? 5 : 2;
            // Wall-clock time in microseconds. With the default start, frame 1 gets (1700000000 *
            // 1000 + 40) * 1000 = 1700000000040000, which is why the product is widened to 64 bits
            // first.
            v.pts = (uint64_t{spec.start_time} * 1000 + t) * 1000;
            // The packet's range must lie inside the elementary stream it was listed from.
            v.data.assign(es.begin() + p.pos, es.begin() + p.pos + p.size);
            // Only key packets are enciphered, and Build throws if one is shorter than 128 bytes.
            v.encipher = p.key && get("encipher", "0") == "1";
            v.zven = p.key && get("zven", "0") == "1";
            seg.records.push_back(v);
            // One full block goes with each video frame until the audio runs out. A shorter
            // remainder is left unused.
            if (audioPos + audioFrame <= audio.size()) {
                krdfix::Record a;
                a.kind = krdfix::kAudio;
                a.time = t;
                a.data.assign(audio.begin() + audioPos, audio.begin() + audioPos + audioFrame);
                audioPos += audioFrame;
                seg.records.push_back(a);
            }
            // Frame times are multiples of 40, so the spacing is the common multiple:
            // attach_ms=100 gives records at 0, 200 and 400.
            if (attachMs > 0 && t % attachMs == 0) {
                krdfix::Record r;
                r.kind = krdfix::kAttach;
                r.time = t;
                // Fits the 248-byte room of the newer layout but not the 120 bytes of the older
                // one, where the payload is cut and Parse reports the entry's length.
                r.data.resize(219);
                // The pattern shifts by one with each frame, so neighbouring attach records have
                // different bytes and hashes.
                for (size_t k = 0; k < r.data.size(); ++k) r.data[k] = static_cast<uint8_t>(k + i);
                seg.records.push_back(r);
            }
        }
        // Passing base makes the manifest's offsets count from the start of the output file, not
        // of this container.
        const krdfix::Built built = krdfix::Build(spec, base);
        file.write(reinterpret_cast<const char*>(built.bytes.data()),
                   static_cast<std::streamsize>(built.bytes.size()));
        krdfix::WriteManifest(
            containers > 1 ? out + "." + std::to_string(c) + ".manifest" : out + ".manifest", built.rows);
        if (containers > 1) offsets << base << ' ' << spec.start_time << '\n';
        base += built.bytes.size();
    }
    return file.good() ? 0 : 1;
}

int Parse(const std::string& path, const std::map<std::string, std::string>& o) {
    // The offset is where the container starts in the file, such as a first number from the
    // F.offsets list.
    const uint64_t offset = o.count("offset") ? std::stoull(o.at("offset")) : 0;
    const krdfix::Parsed p = krdfix::Parse(Slurp(path), offset);
    std::printf(
        "layout %s, describe \"%s\", attach %d, start %u, end %u, size %u, %ux%u %s, audio %s, %u segments\n",
        p.v21 ? "ver 2.1" : "older", p.describe.c_str(), p.has_attach, p.start_time, p.end_time, p.file_size,
        p.width, p.height, p.compress.c_str(), p.compressor.c_str(), p.segment_count);
    for (const krdfix::ParsedSegment& s : p.segments) {
        std::printf("  segment at %llu size %u, %u..%u ms, video %u audio %u attach %u\n",
                    static_cast<unsigned long long>(s.start), s.segment_size, s.seg_start_ms, s.seg_end_ms,
                    s.video_frames, s.audio_frames, s.attach_frames);
    }
    for (const std::string& e : p.errors) std::printf("ERROR %s\n", e.c_str());
    return p.errors.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    // Exceptions from number parsing and from building end up here as exit status 1. Status 2 is
    // kept for a wrong call.
    try {
        if (command == "stream") return Stream(Options(argc, argv, 2));
        if (command == "parse" && argc > 2) return Parse(argv[2], Options(argc, argv, 3));
    } catch (const std::exception& e) {
        std::cerr << command << ": " << e.what() << '\n';
        return 1;
    }
    std::cerr << "usage: krd_fixture_maker stream out=F video=ES packets=LIST [...] | parse F [offset=N]\n";
    return 2;
}
