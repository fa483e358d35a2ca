/*
 * Builds a recording container in memory from a Spec, and checks a container by walking its bytes.
 * Build places a segment's records in fixed-size index tables with a data area behind them, then
 * fills in the segment header, and last the file headers, whose size and end time are known only
 * then. ExpectSegment derives the rows a reader should return from the input records, not from the
 * bytes written. Parse picks the layout from the describe text, follows the same Layout offsets,
 * and gathers broken rules as text instead of throwing. Numbers are copied in the host's byte
 * order on both sides.
 */
#include "filelib/tests/fixture_maker/krd_fixture.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace krdfix {
namespace {

const uint8_t kFpot[16] = {0x11, 0xD2, 0xD3, 0xAB, 0xBA, 0xA9, 0xCF, 0x11,
                           0x8E, 0xE6, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
const uint8_t kVideoGuid[16] = {0x41, 0x52, 0xD1, 0x86, 0x1D, 0x31, 0xD0, 0x11,
                                0xA3, 0xA4, 0x00, 0xA0, 0xC9, 0x03, 0x48, 0xF6};
const uint8_t kAudioGuid[16] = {0xE3, 0xCB, 0x1A, 0x4B, 0x0B, 0x10, 0xD0, 0x11,
                                0xA3, 0x9B, 0x00, 0xA0, 0xC9, 0x03, 0x48, 0xF6};
const uint8_t kMvot[16] = {0x20, 0xDB, 0xFE, 0x4C, 0xF6, 0x75, 0xCF, 0x11,
                           0x9C, 0x0F, 0x00, 0xA0, 0xC9, 0x03, 0x49, 0xCB};
const uint8_t kMsot[16] = {0x74, 0xD4, 0x06, 0x18, 0xDF, 0xCA, 0x09, 0x45,
                           0xA4, 0xBA, 0x9A, 0xAB, 0xCB, 0x96, 0xAA, 0xE8};

// The fields depend on each other, so change them together. header is the sum of the four objects
// before it (68 + 56 + 48 + 28 = 200), and data is msot plus the three rooms (48 + 84000 + 96000 +
// 19200 = 199248). The rooms hold 3000 video entries of 28 bytes, 4000 audio entries of 24 and 150
// attach entries.
const Layout kOld{68, 56, 48, 28, 200, 48, 84000, 96000, 128, 19200, 199248};
// Same capacities as the older layout, with the objects and rooms padded to multiples of 512: 3000
// * 28 = 84000 becomes 84480, and 4000 * 24 = 96000 becomes 96256. Only the attach entries
// themselves grow, from 128 to 256 bytes.
const Layout kNew{512, 512, 512, 512, 2048, 512, 84480, 96256, 256, 38400, 219648};

void Put(std::vector<uint8_t>& b, uint64_t pos, const void* data, size_t n) {
    // Growth fills the gap with zeros, so fields that are never written read back as 0. The buffer
    // is never shortened here.
    if (b.size() < pos + n) b.resize(pos + n);
    // An empty vector may hand over a null pointer, which memcpy must not get even for zero bytes.
    if (n > 0) std::memcpy(b.data() + pos, data, n);
}
void PutU16(std::vector<uint8_t>& b, uint64_t pos, uint16_t v) {
    Put(b, pos, &v, 2);
}
void PutU64(std::vector<uint8_t>& b, uint64_t pos, uint64_t v) {
    Put(b, pos, &v, 8);
}
void PutCode(std::vector<uint8_t>& b, uint64_t pos, const std::string& code) {
    // Codes shorter than four characters are padded with NUL, longer ones are cut to four.
    char c[4] = {};
    std::memcpy(c, code.data(), std::min<size_t>(4, code.size()));
    Put(b, pos, c, 4);
}
uint16_t GetU16(const std::vector<uint8_t>& b, uint64_t pos) {
    uint16_t v = 0;
    // A read that would cross the end of the buffer gives 0, so Parse can read header fields of a
    // truncated file and report what is wrong with them.
    if (pos + 2 <= b.size()) std::memcpy(&v, b.data() + pos, 2);
    return v;
}
uint64_t GetU64(const std::vector<uint8_t>& b, uint64_t pos) {
    uint64_t v = 0;
    if (pos + 8 <= b.size()) std::memcpy(&v, b.data() + pos, 8);
    return v;
}
std::string GetCode(const std::vector<uint8_t>& b, uint64_t pos) {
    std::string s;
    // Stops at the end of the buffer, so the result may be shorter than four characters. NUL
    // padding is kept in the string, which matters when it is compared with a code.
    for (int i = 0; i < 4 && pos + i < b.size(); ++i) s += static_cast<char>(b[pos + i]);
    return s;
}

// Expected read order of one segment: the three streams merged by time (video, audio, attach on
// ties); attach entries from the first one later than the last video frame on are dropped.
void ExpectSegment(const Segment& seg, const std::vector<uint64_t>& offsets, const Layout& layout,
                   std::vector<Row>& rows) {
    std::vector<size_t> idx[3];
    // The positions are sorted by kind but keep their writing order within it. The merge below
    // takes only the front of each list, so it gives time order only if each kind was written in
    // time order.
    for (size_t i = 0; i < seg.records.size(); ++i) idx[seg.records[i].kind].push_back(i);
    // Without video in the segment there is no cut and every attach entry stays in.
    size_t attachCount = idx[kAttach].size();
    if (!idx[kVideo].empty()) {
        const uint32_t lastVideo = seg.records[idx[kVideo].back()].time;
        for (size_t a = 0; a < attachCount; ++a) {
            if (seg.records[idx[kAttach][a]].time > lastVideo) {
                // The cut is by position, not by time: everything after the first late entry goes
                // too. With video at 0 and 40 and attach at 0, 40 and 80, attachCount drops from 3
                // to 2.
                attachCount = a;
                break;
            }
        }
    }
    size_t cur[3] = {0, 0, 0};
    const size_t count[3] = {idx[kVideo].size(), idx[kAudio].size(), attachCount};
    for (;;) {
        int pick = -1;
        uint32_t best = 0;
        for (int k = 0; k < 3; ++k) {
            if (cur[k] >= count[k]) continue;
            const uint32_t t = seg.records[idx[k][cur[k]]].time;
            // The strict comparison makes the lower kind number win a tie. Video at 0 and 40 with
            // audio at 0 and 40 gives video 0, audio 0, video 40, audio 40.
            if (pick < 0 || t < best) {
                pick = k;
                best = t;
            }
        }
        if (pick < 0) break;
        const size_t i = idx[pick][cur[pick]++];
        const Record& r = seg.records[i];
        // The bkey is kept for video only, since Build stores none for the other kinds. The pts is
        // taken over from the record whatever its kind.
        Row row{r.kind, r.time, r.kind == kVideo ? r.bkey : uint8_t{0}, r.pts, 0, offsets[i], 0};
        size_t n = r.data.size();
        // The first eight bytes of an attach entry are its length and time, which leaves 120
        // payload bytes in the older layout and 248 in the newer one. The rest of a longer payload
        // is not expected back.
        if (r.kind == kAttach) n = std::min<size_t>(n, layout.attach_entry - 8);
        row.length = static_cast<uint32_t>(n);
        // The hash covers the plain record bytes, before enciphering or the "ZVEN" mark, so a
        // reader has to undo both to match it.
        row.hash = Fnv1a(r.data.data(), n);
        // A record without data takes its turn in the merge but yields no row.
        if (n > 0) rows.push_back(row);
    }
}

}  // namespace

Spec::Spec() {
    SetDescribe("This is h.264 file ver 2.1");
}

void Spec::SetDescribe(const std::string& text) {
    // The last byte of the field doubles as the attach flag, so it is saved before the field is
    // cleared.
    const char flag = describe[31];
    describe.fill(0);
    std::memcpy(describe.data(), text.data(), std::min<size_t>(32, text.size()));
    // A text of 32 characters or more fills the whole field, and its own last character then
    // stands in place of the flag.
    if (text.size() < 32) describe[31] = flag;
}

const Layout& LayoutOf(bool v21) {
    return v21 ? kNew : kOld;
}

uint64_t Fnv1a(const uint8_t* data, size_t length) {
    // The start value and the multiplier below must stay as they are, because hashes stored in
    // manifests are compared with freshly computed ones. Zero bytes of input give the start value
    // itself.
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < length; ++i) h = (h ^ data[i]) * 1099511628211ull;
    return h;
}

std::array<uint8_t, 32> FixtureKey() {
    std::array<uint8_t, 32> key{};
    for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(i);
    return key;
}

std::vector<uint8_t> EncipherHead(const std::array<uint8_t, 32>& key, std::vector<uint8_t> frame) {
    // The cipher step reads exactly 128 bytes, so a shorter frame is refused before anything is
    // touched.
    if (frame.size() < 128) throw std::runtime_error("an enciphered frame needs 128 bytes");
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0;
    int tail = 0;
    uint8_t out[160];
    EVP_EncryptInit_ex(ctx, EVP_aes_256_ecb(), nullptr, key.data(), nullptr);
    // 128 bytes are eight full AES blocks. With padding on, the final call would add a ninth block
    // and the output would no longer fit the place it came from.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_EncryptUpdate(ctx, out, &n, frame.data(), 128);
    EVP_EncryptFinal_ex(ctx, out + n, &tail);
    EVP_CIPHER_CTX_free(ctx);
    // Only the head is replaced. The frame keeps its length and its bytes from 128 on stay plain.
    std::memcpy(frame.data(), out, 128);
    return frame;
}

void PutU32(std::vector<uint8_t>& b, uint64_t pos, uint32_t v) {
    Put(b, pos, &v, 4);
}

uint32_t GetU32(const std::vector<uint8_t>& b, uint64_t pos) {
    uint32_t v = 0;
    if (pos + 4 <= b.size()) std::memcpy(&v, b.data() + pos, 4);
    return v;
}

// Positions inside the container count from its own first byte, while the rows and segment starts
// handed back have open_offset added. That lets a caller append the container to others and still
// get positions in the whole file.
Built Build(const Spec& spec, uint64_t open_offset) {
    const Layout& L = LayoutOf(spec.v21);
    Built out;
    std::vector<uint8_t>& b = out.bytes;
    b.assign(L.header, 0);

    uint32_t lastTime = 0;
    uint64_t pos = L.header;
    for (const Segment& seg : spec.segments) {
        const uint64_t S = pos;
        out.segment_starts.push_back(open_offset + S);
        // Per-kind counters serve as the next free index in each table and end up as the counts in
        // the segment header.
        uint32_t counts[3] = {0, 0, 0};
        std::vector<uint64_t> offsets(seg.records.size());
        // Next free byte of the data area, shared by video and audio in record order. Attach
        // payloads live in their table and never move it.
        uint64_t data = S + L.data;
        bool any = false;
        bool anyAv = false;
        uint32_t segStart = 0;
        uint32_t segEnd = 0;
        for (size_t i = 0; i < seg.records.size(); ++i) {
            const Record& r = seg.records[i];
            const uint32_t n = counts[r.kind]++;
            if (r.kind == kAttach) {
                const uint64_t e = S + L.msot + L.video_room + L.audio_room + uint64_t{L.attach_entry} * n;
                // Room is made for the whole entry, so a short payload leaves a zero tail, which
                // Parse checks for.
                b.resize(std::max<uint64_t>(b.size(), e + L.attach_entry));
                // The full payload length is stored even when the bytes below are cut to the
                // entry's room.
                PutU32(b, e, static_cast<uint32_t>(r.data.size()));
                PutU32(b, e + 4, r.time);
                Put(b, e + 8, r.data.data(), std::min<size_t>(r.data.size(), L.attach_entry - 8));
                offsets[i] = open_offset + e;
            } else {
                std::vector<uint8_t> stored = r.data;
                if (r.encipher) stored = EncipherHead(spec.key, stored);
                // The mark has to come after enciphering, because it overwrites the first four
                // stored bytes. The other way round it would be enciphered with the rest.
                if (r.zven) std::memcpy(stored.data(), "ZVEN", 4);
                Put(b, data, stored.data(), stored.size());
                // Entries hold the data position relative to the container's start, which Parse
                // turns back by adding its offset.
                const uint32_t rel = static_cast<uint32_t>(data);
                offsets[i] = open_offset + data;
                data += stored.size();
                if (r.kind == kVideo) {
                    const uint64_t e = S + L.msot + 28ull * n;
                    PutU32(b, e, rel);
                    // The length is the same before and after enciphering, so the plain size also
                    // describes the stored bytes.
                    PutU32(b, e + 4, static_cast<uint32_t>(r.data.size()));
                    PutU64(b, e + 8, r.pts);
                    PutU32(b, e + 16, r.time);
                    b[e + 20] = r.bkey;
                } else {
                    const uint64_t e = S + L.msot + L.video_room + 24ull * n;
                    PutU32(b, e, rel);
                    PutU32(b, e + 4, static_cast<uint32_t>(r.data.size()));
                    PutU32(b, e + 16, r.time);
                }
                // The first video or audio record sets the start time, replacing one taken from an
                // earlier attach record. Attach at 0 followed by video at 40 gives 40.
                if (!anyAv) segStart = r.time;
                anyAv = true;
            }
            // Only a leading attach record gets here with both flags still false. Its time remains
            // the start if no video or audio follows.
            if (!any && !anyAv) segStart = r.time;
            any = true;
            segEnd = std::max(segEnd, r.time);
            lastTime = std::max(lastTime, r.time);
        }
        // A segment with records reaches at least to its data area, so its tables have their full
        // room. One without records is just its header, and the next segment starts right behind
        // it.
        const uint64_t end = any ? std::max<uint64_t>(data, S + L.data) : S + L.msot;
        b.resize(std::max<uint64_t>(b.size(), end));
        // The header is written last because its size, times and counts come out of the loop
        // above.
        Put(b, S, kMsot, 16);
        PutU32(b, S + 16, static_cast<uint32_t>(end - S));
        PutU32(b, S + 20, segStart);
        PutU32(b, S + 24, segEnd);
        PutU32(b, S + 28, counts[kVideo]);
        PutU32(b, S + 32, counts[kAudio]);
        // Table capacities, not counts: 84000 / 28 = 3000 video entries and 96000 / 24 = 4000
        // audio entries. Parse insists on both values.
        PutU32(b, S + 36, 3000);
        PutU32(b, S + 40, 4000);
        PutU32(b, S + 44, counts[kAttach]);
        ExpectSegment(seg, offsets, L, out.rows);
        pos = end;
    }
    b.resize(pos);

    uint64_t o = 0;
    Put(b, o, kFpot, 16);
    PutU32(b, o + 16, L.fpot);
    std::array<char, 32> describe = spec.describe;
    // The flag is only ever set here. With has_attach false, a flag already in the describe field
    // is left alone.
    if (spec.has_attach) describe[31] = 1;
    Put(b, o + 20, describe.data(), 32);
    PutU32(b, o + 52, spec.start_time);
    // Record times are in milliseconds and the division drops the remainder: a last record at 2960
    // gives start_time + 2. An explicit end_time is written as given, even if Parse will call it
    // wrong.
    PutU32(b, o + 56, spec.end_time.value_or(spec.start_time + lastTime / 1000));
    // Must come after the segments are laid out, since the size covers the whole container.
    PutU32(b, o + 60, static_cast<uint32_t>(b.size()));
    b[o + 64] = 1;
    b[o + 65] = 1;
    b[o + 66] = spec.nchn;
    b[o + 67] = spec.tz_byte;
    o += L.fpot;
    Put(b, o, kVideoGuid, 16);
    PutU32(b, o + 16, L.video);
    PutU32(b, o + 20, 1000);
    PutU16(b, o + 24, spec.width);
    PutU16(b, o + 26, spec.height);
    Put(b, o + 28, &spec.frame_rate, 4);
    PutU32(b, o + 32, 0x00080000);
    PutCode(b, o + 36, spec.compress);
    PutU16(b, o + 48, 24);
    o += L.video;
    Put(b, o, kAudioGuid, 16);
    PutU32(b, o + 16, L.audio);
    PutU32(b, o + 20, 1000);
    PutU16(b, o + 24, spec.channels);
    PutU16(b, o + 26, spec.bits);
    PutU32(b, o + 28, spec.sample_rate);
    PutCode(b, o + 32, spec.compressor);
    PutU32(b, o + 36, spec.sample_size);
    o += L.audio;
    Put(b, o, kMvot, 16);
    PutU32(b, o + 16, L.mvot);
    // An override may disagree with the segments present, which makes a container with a wrong
    // count for a reader to handle.
    PutU32(b, o + 20, spec.segment_count.value_or(static_cast<uint32_t>(spec.segments.size())));
    return out;
}

void WriteManifest(const std::string& path, const std::vector<Row>& rows) {
    std::ofstream f(path);
    f << "# kind time bkey pts length offset hash\n";
    for (const Row& r : rows) {
        // kind and bkey are one-byte types that a stream would print as characters, hence the int
        // casts. The switch back to decimal is needed for the next row's numbers.
        f << int(r.kind) << ' ' << r.time << ' ' << int(r.bkey) << ' ' << r.pts << ' ' << r.length << ' '
          << r.offset << ' ' << std::hex << r.hash << std::dec << '\n';
    }
}

std::vector<Row> ReadManifest(const std::string& path) {
    std::ifstream f(path);
    std::vector<Row> rows;
    std::string line;
    while (std::getline(f, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        // Read as int first, because extracting into a one-byte type would take a single
        // character: "2" would become 50.
        int kind = 0;
        int bkey = 0;
        Row r{};
        in >> kind >> r.time >> bkey >> r.pts >> r.length >> r.offset >> std::hex >> r.hash;
        r.kind = static_cast<Kind>(kind);
        r.bkey = static_cast<uint8_t>(bkey);
        rows.push_back(r);
    }
    return rows;
}

Parsed Parse(const std::vector<uint8_t>& f, uint64_t offset) {
    Parsed p;
    auto error = [&](const std::string& e) { p.errors.push_back(e); };
    // 68 bytes is the smaller of the two fpot sizes. The layout is not known yet, and this is
    // enough for the fields read before it is checked in full.
    if (f.size() < offset + 68 || std::memcmp(f.data() + offset, kFpot, 16) != 0) {
        error("no fpot");
        return p;
    }
    // At most 31 bytes are taken, so the attach flag in the 32nd never becomes part of the text.
    p.describe.assign(reinterpret_cast<const char*>(f.data() + offset + 20),
                      strnlen(reinterpret_cast<const char*>(f.data() + offset + 20), 31));
    const size_t ver = p.describe.find("ver");
    // The text must end exactly with "ver 2.1". No version, or another one, selects the older
    // layout.
    p.v21 = ver != std::string::npos && p.describe.substr(ver) == "ver 2.1";
    const Layout& L = LayoutOf(p.v21);
    p.has_attach = f[offset + 51] != 0;
    p.start_time = GetU32(f, offset + 52);
    p.end_time = GetU32(f, offset + 56);
    p.file_size = GetU32(f, offset + 60);
    struct Obj {
        uint64_t at;
        const uint8_t* guid;
        uint32_t size;
        const char* name;
    };
    const uint64_t v = offset + L.fpot;
    const uint64_t a = v + L.video;
    const uint64_t m = a + L.audio;
    for (const Obj& o : {Obj{offset, kFpot, L.fpot, "fpot"}, Obj{v, kVideoGuid, L.video, "video properties"},
                         Obj{a, kAudioGuid, L.audio, "audio properties"}, Obj{m, kMvot, L.mvot, "mvot"}}) {
        // A missing identifier ends the parse, since positions worked out from the layout mean
        // nothing after it. A wrong size field is only noted, because the walk uses the layout's
        // sizes.
        if (f.size() < o.at + o.size || std::memcmp(f.data() + o.at, o.guid, 16) != 0) {
            error(std::string("bad identifier of ") + o.name);
            return p;
        }
        if (GetU32(f, o.at + 16) != o.size) error(std::string("bad size of ") + o.name);
    }
    p.width = GetU16(f, v + 24);
    p.height = GetU16(f, v + 26);
    p.compress = GetCode(f, v + 36);
    p.compressor = GetCode(f, a + 32);
    p.segment_count = GetU32(f, m + 20);
    // Reports a mismatch in either direction: an H265 code without "h.265" in the text, or the
    // text without the code.
    if ((p.compress == "H265") != (p.describe.find("h.265") != std::string::npos)) {
        error("describe does not match the video compress code");
    }

    uint64_t S = offset + L.header;
    uint32_t lastTime = 0;
    bool anyRecord = false;
    for (uint32_t s = 0; s < p.segment_count; ++s) {
        // Segments are found only by adding up sizes, so one without a header leaves no way to
        // reach the next and the walk stops.
        if (f.size() < S + L.msot || std::memcmp(f.data() + S, kMsot, 16) != 0) {
            error("segment " + std::to_string(s) + ": no header");
            return p;
        }
        ParsedSegment seg{S,
                          GetU32(f, S + 16),
                          GetU32(f, S + 20),
                          GetU32(f, S + 24),
                          GetU32(f, S + 28),
                          GetU32(f, S + 32),
                          GetU32(f, S + 44)};
        const std::string where = "segment " + std::to_string(s) + ": ";
        if (seg.segment_size < L.msot) error(where + "size below the header");
        if (GetU32(f, S + 36) != 3000 || GetU32(f, S + 40) != 4000) error(where + "capacities");
        if (seg.video_frames > 3000 || seg.audio_frames > 4000 || seg.attach_frames > 150)
            error(where + "counts");
        const uint64_t end = S + seg.segment_size;
        if (end > f.size()) error(where + "beyond the file");
        const uint64_t dataStart = S + L.data;
        bool haveAv = false;
        uint32_t firstAv = 0;
        uint32_t maxTime = 0;
        auto checkData = [&](uint64_t at, uint32_t len, const char* what) {
            // The end is the segment's own, so data reaching into the next segment is reported
            // too.
            if (at < dataStart || at + len > end) error(where + what + " data outside the data area");
        };
        // Video and audio entries hold the data offset, length and time at the same places.
        auto frameRow = [&](Kind kind, uint64_t e) {
            const bool video = kind == kVideo;
            const uint64_t at = offset + GetU32(f, e);
            const uint32_t len = GetU32(f, e + 4);
            const uint32_t t = GetU32(f, e + 16);
            checkData(at, len, video ? "video" : "audio");
            // Data reaching past the end of the file is not read and gets hash 0. Otherwise the
            // stored bytes are hashed as they are, so a row for an enciphered or marked frame
            // differs from the one Build lists.
            const uint64_t h = at + len <= f.size() ? Fnv1a(f.data() + at, len) : 0;
            p.rows.push_back(
                Row{kind, t, video ? f[e + 20] : uint8_t{0}, video ? GetU64(f, e + 8) : 0, len, at, h});
            // Takes the smallest time, while Build takes the first record's. They agree when the
            // records were written in time order.
            if (!haveAv || t < firstAv) firstAv = t;
            haveAv = true;
            maxTime = std::max(maxTime, t);
        };
        for (uint32_t i = 0; i < seg.video_frames; ++i) frameRow(kVideo, S + L.msot + 28ull * i);
        for (uint32_t i = 0; i < seg.audio_frames; ++i)
            frameRow(kAudio, S + L.msot + L.video_room + 24ull * i);
        uint32_t firstAttach = 0;
        for (uint32_t i = 0; i < seg.attach_frames; ++i) {
            const uint64_t e = S + L.msot + L.video_room + L.audio_room + uint64_t{L.attach_entry} * i;
            const uint32_t len = GetU32(f, e);
            const uint32_t t = GetU32(f, e + 4);
            if (len > L.attach_entry - 8) error(where + "attach entry longer than its room");
            // A length over the entry's room is reported above, then clipped so that hashing stays
            // inside the entry.
            const uint32_t kept = std::min(len, L.attach_entry - 8);
            for (uint64_t z = e + 8 + kept; z < e + L.attach_entry && z < f.size(); ++z) {
                if (f[z] != 0) {
                    error(where + "attach entry tail not zero");
                    break;
                }
            }
            p.rows.push_back(Row{kAttach, t, 0, 0, kept, e, Fnv1a(f.data() + e + 8, kept)});
            if (i == 0) firstAttach = t;
            maxTime = std::max(maxTime, t);
        }
        const bool any = haveAv || seg.attach_frames > 0;
        // A segment without records has no times to compare and leaves lastTime from the one
        // before it.
        if (any) {
            const uint32_t start = haveAv ? firstAv : firstAttach;
            if (seg.seg_start_ms != start) error(where + "seg_start_ms");
            if (seg.seg_end_ms != maxTime) error(where + "seg_end_ms");
            lastTime = maxTime;
            anyRecord = true;
        }
        p.segments.push_back(seg);
        S = end;
    }
    // Compares with the bytes walked, not with the size of the buffer, so further containers may
    // follow this one.
    if (p.file_size != S - offset) error("fileSize");
    if (p.end_time != p.start_time + (anyRecord ? lastTime / 1000 : 0)) error("end_time");
    return p;
}

}  // namespace krdfix
