#pragma once
// The hardware decoding devices of this machine, in the order they are preferred (VA-API, then VDPAU and
// CUDA). Which of them open is found once for the process, at the first decoder that asks, and kept: later
// decoders try only those, and the device libraries' complaints about a missing driver are printed once, not
// once per player.
#include <vector>

extern "C" {
#include <libavutil/hwcontext.h>
}

namespace zvgpu {

const std::vector<AVHWDeviceType>& OpenableHardwareDevices();

// How many times the machine's devices were probed in this process (once, after the first decoder).
int HardwareDeviceProbes();

}  // namespace zvgpu
