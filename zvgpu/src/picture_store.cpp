#include "zvgpu/src/picture_store.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "zvgpu/src/picture_encoder.h"
#include "zvgpu/src/yuv_bmp.h"

namespace zvgpu {

namespace {
bool IsPlanar420(int format) {
    return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
}
}  // namespace

PictureStore::~PictureStore() {
    sws_freeContext(m_convertCtx);
}

int PictureStore::Store(const AVFrame& picture) {
    const int w = picture.width;
    const int h = picture.height;
    const int size = av_image_get_buffer_size(AV_PIX_FMT_YUV420P, w, h, 1);
    if (size <= 0) return -1;
    m_picture.data.resize(size);
    m_picture.width = w;
    m_picture.height = h;
    if (IsPlanar420(picture.format)) {
        return av_image_copy_to_buffer(m_picture.data.data(), size, picture.data, picture.linesize,
                                       AV_PIX_FMT_YUV420P, w, h, 1) < 0
                   ? -1
                   : 0;
    }
    m_convertCtx = sws_getCachedContext(m_convertCtx, w, h, static_cast<AVPixelFormat>(picture.format), w, h,
                                        AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_convertCtx) return -1;
    uint8_t* planes[4] = {};
    int pitches[4] = {};
    if (av_image_fill_arrays(planes, pitches, m_picture.data.data(), AV_PIX_FMT_YUV420P, w, h, 1) < 0)
        return -1;
    return sws_scale(m_convertCtx, picture.data, picture.linesize, 0, h, planes, pitches) == h ? 0 : -1;
}

int PictureStore::SavePictureFile(const std::string& path, int pictureType) const {
    if (pictureType < 0 || pictureType > 2 || Empty()) return -1;
    const uint8_t* yuv = m_picture.data.data();
    switch (pictureType) {
        case 0:
            return SaveYuvAsPicture(yuv, m_picture.width, m_picture.height, PictureFormat::kJpeg, path);
        case 1:
            return SaveYuvAsPicture(yuv, m_picture.width, m_picture.height, PictureFormat::kPng, path);
        default:
            return SaveYuvAsBmp(yuv, m_picture.width, m_picture.height, path);
    }
}

void PictureStore::Clear() {
    m_picture = {};
    sws_freeContext(m_convertCtx);
    m_convertCtx = nullptr;
}

}  // namespace zvgpu
