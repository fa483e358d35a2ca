/*
 * Turns an FFmpeg code into a log line and hands the same code back, so a caller can log and
 * return in one statement.
 */
#include "zvgpu/combine/ffmpeg_error.h"

extern "C" {
#include <libavutil/error.h>
}

#include "platform/debug/log.h"

namespace zvgpu::combine {

int LogFfmpegError(const char* what, int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    zv::log::Debug("zvgpu", "%s ret:%d errorMsg:%s\n", what, code, text);
    return code;
}

}  // namespace zvgpu::combine
