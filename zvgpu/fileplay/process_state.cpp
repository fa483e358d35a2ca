/*
 * Holds the play state shared across the process, its lock and its event numbers in function-local
 * statics, each built once on first use.
 */
#include "zvgpu/fileplay/process_state.h"

#include <SDL.h>

namespace zvgpu::fileplay {
namespace {
uint32_t FirstEventType() {
    // One call reserves two consecutive numbers, so seek is quit plus one.
    static const uint32_t first = SDL_RegisterEvents(2);
    return first;
}
}  // namespace

std::mutex& PlayerLock() {
    static std::mutex lock;
    return lock;
}

ProcessPlayState& Shared() {
    static ProcessPlayState state;
    return state;
}

uint32_t QuitEventType() {
    return FirstEventType();
}

uint32_t SeekEventType() {
    return FirstEventType() + 1;
}

}  // namespace zvgpu::fileplay
