/*
 * Tries to open each listed device type through FFmpeg and keeps those that opened, in list order.
 * The function-local static runs the probe at the first call, and threads arriving meanwhile wait
 * for its result.
 */
#include "zvgpu/src/hardware_devices.h"

#include <atomic>

namespace zvgpu {

namespace {
constexpr const char* kHardwareDevices[] = {"vaapi", "vdpau", "cuda"};
std::atomic<int> g_probes{0};

std::vector<AVHWDeviceType> ProbeDevices() {
    ++g_probes;
    std::vector<AVHWDeviceType> openable;
    for (const char* name : kHardwareDevices) {
        const AVHWDeviceType type = av_hwdevice_find_type_by_name(name);
        if (type == AV_HWDEVICE_TYPE_NONE) continue;
        AVBufferRef* device = nullptr;
        if (av_hwdevice_ctx_create(&device, type, nullptr, nullptr, 0) < 0) continue;
        // Opening was only the test, so the device is released at once and just its type is kept.
        av_buffer_unref(&device);
        openable.push_back(type);
    }
    return openable;
}
}  // namespace

const std::vector<AVHWDeviceType>& OpenableHardwareDevices() {
    static const std::vector<AVHWDeviceType> openable = ProbeDevices();
    return openable;
}

int HardwareDeviceProbes() {
    return g_probes.load();
}

}  // namespace zvgpu
