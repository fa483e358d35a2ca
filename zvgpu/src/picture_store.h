#pragma once
// The last picture a player presented, kept as planar YUV 4:2:0 for redraws and snapshots. Not locked: its
// owner serialises the calls.
#include <cstdint>
#include <string>
#include <vector>

struct AVFrame;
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
    PictureStore() = default;
    ~PictureStore();
    PictureStore(const PictureStore&) = delete;
    PictureStore& operator=(const PictureStore&) = delete;

    // Copies a decoded picture in system memory, converting it to planar 4:2:0 when it is in another format:
    // 0 or -1. The buffer follows the picture's size.
    int Store(const AVFrame& picture);
    const PlanarPicture& LastPicture() const { return m_picture; }
    bool Empty() const { return m_picture.data.empty(); }
    // Writes the last picture: type 0 JPEG, 1 PNG, 2 BMP. -1 for another type or without a picture,
    // otherwise the writer's result.
    int SavePictureFile(const std::string& path, int pictureType) const;
    void Clear();

private:
    PlanarPicture m_picture;
    SwsContext* m_convertCtx = nullptr;
};

}  // namespace zvgpu
