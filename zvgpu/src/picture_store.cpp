/*
 * Holds one picture in m_frame and derives a packed copy and image files from it on demand. Store
 * replaces the frame and marks the packed copy stale, LastPicture rebuilds that copy, and
 * SavePictureFile encodes from it. The frame object is allocated once and reused, and the scaler
 * context is kept while size and format stay the same.
 */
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
// Both formats have the same plane layout, so LastPicture can copy either one as YUV420P.
bool IsPlanar420(int format) {
    return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
}
}  // namespace

PictureStore::PictureStore() : m_frame(av_frame_alloc()) {}

PictureStore::~PictureStore() {
    av_frame_free(&m_frame);
    sws_freeContext(m_convertCtx);
}

int PictureStore::Store(const AVFrame& picture) {
    if (!m_frame) return -1;
    // The old picture goes before the new one is checked, so a failed Store leaves the store
    // empty.
    av_frame_unref(m_frame);
    m_pictureCopied = false;
    const int w = picture.width;
    const int h = picture.height;
    if (w <= 0 || h <= 0) return -1;
    if (IsPlanar420(picture.format)) return av_frame_ref(m_frame, &picture) < 0 ? -1 : 0;
    m_convertCtx = sws_getCachedContext(m_convertCtx, w, h, static_cast<AVPixelFormat>(picture.format), w, h,
                                        AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_convertCtx) return -1;
    m_frame->format = AV_PIX_FMT_YUV420P;
    m_frame->width = w;
    m_frame->height = h;
    if (av_frame_get_buffer(m_frame, 0) < 0 || sws_scale(m_convertCtx, picture.data, picture.linesize, 0, h,
                                                         m_frame->data, m_frame->linesize) != h) {
        // Buffers may already be attached here, and Empty() judges by data[0], so a half-converted
        // frame has to be dropped.
        av_frame_unref(m_frame);
        return -1;
    }
    return 0;
}

const PlanarPicture& PictureStore::LastPicture() const {
    if (m_pictureCopied) return m_picture;
    // Set before the work so that a failed copy is remembered too: later calls return the empty
    // picture until the next Store or Clear.
    m_pictureCopied = true;
    m_picture = {};
    if (Empty()) return m_picture;
    const int w = m_frame->width;
    const int h = m_frame->height;
    const int size = av_image_get_buffer_size(AV_PIX_FMT_YUV420P, w, h, 1);
    if (size <= 0) return m_picture;
    m_picture.data.resize(size);
    if (av_image_copy_to_buffer(m_picture.data.data(), size, m_frame->data, m_frame->linesize,
                                AV_PIX_FMT_YUV420P, w, h, 1) < 0) {
        m_picture.data.clear();
        return m_picture;
    }
    m_picture.width = w;
    m_picture.height = h;
    return m_picture;
}

int PictureStore::SavePictureFile(const std::string& path, int pictureType) const {
    if (pictureType < 0 || pictureType > 2 || Empty()) return -1;
    const PlanarPicture& picture = LastPicture();
    if (picture.data.empty()) return -1;
    const uint8_t* yuv = picture.data.data();
    switch (pictureType) {
        case 0:
            return SaveYuvAsPicture(yuv, picture.width, picture.height, PictureFormat::kJpeg, path);
        case 1:
            return SaveYuvAsPicture(yuv, picture.width, picture.height, PictureFormat::kPng, path);
        default:
            return SaveYuvAsBmp(yuv, picture.width, picture.height, path);
    }
}

void PictureStore::Clear() {
    if (m_frame) av_frame_unref(m_frame);
    m_picture = {};
    m_pictureCopied = false;
    sws_freeContext(m_convertCtx);
    // The null makes the next Store build a new context and keeps the destructor from freeing this
    // one twice.
    m_convertCtx = nullptr;
}

}  // namespace zvgpu
