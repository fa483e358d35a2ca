#pragma once

namespace zvgpu::combine {

// Logs "<what> ret:<code> errorMsg:<FFmpeg's text>" on the engine's debug channel and returns code.
int LogFfmpegError(const char* what, int code);

}  // namespace zvgpu::combine
