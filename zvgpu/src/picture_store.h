#pragma once
// The last picture a player presented, kept for redraws and snapshots: a reference to the decoded picture
// itself when it is planar YUV 4:2:0 (the decoder's buffer is not copied), else a planar 4:2:0 conversion of
// it. A copy without padding is made only when asked for. Not locked: its owner serialises the calls.
#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

struct SwsContext;

namespace zvgpu {

// A picture as planar YUV 4:2:0 without padding: Y, then U, then V, chroma planes of ((w+1)/2) x ((h+1)/2).
struct PlanarPicture {
    std::vector<uint8_t> data;
    int width = 0;
    int height = 0;
};

class PictureStore {
public:
    PictureStore();
    ~PictureStore();
    PictureStore(const PictureStore&) = delete;
    PictureStore& operator=(const PictureStore&) = delete;

    // Keeps a decoded picture in system memory, converting it to planar 4:2:0 when it is in another format:
    // 0 or -1.
    int Store(const AVFrame& picture);
    // The kept picture, planar 4:2:0 with the decoder's line pitches; null when there is none.
    const AVFrame* LastFrame() const { return Empty() ? nullptr : m_frame; }
    // The kept picture copied without padding (made at the first call after each Store).
    const PlanarPicture& LastPicture() const;
    bool Empty() const { return !m_frame || !m_frame->data[0]; }
    // Writes the last picture: type 0 JPEG, 1 PNG, 2 BMP. -1 for another type or without a picture,
    // otherwise the writer's result.
    int SavePictureFile(const std::string& path, int pictureType) const;
    void Clear();

private:
    AVFrame* m_frame;
    mutable PlanarPicture m_picture;
    mutable bool m_pictureCopied = false;
    SwsContext* m_convertCtx = nullptr;
};

}  // namespace zvgpu
