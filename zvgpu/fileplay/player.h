#pragma once
// The machinery of one file play, used by the play call (file_player.cpp).
#include <cstdint>
#include <string>

#include "zvgpu/fileplay/player_state.h"
#include "zvgpu/include/zvgpu.h"

namespace zvgpu::fileplay {

// Makes the player's queues and clocks and starts "read_thread". Null on failure.
FilePlayerState* open_player_state(const std::string& filename, PlayerEventCallback callback, void* user);
// Ends the threads, closes the streams and the input, and frees the player.
void stream_close(FilePlayerState* is);

int open_stream_decoder(FilePlayerState* is, int stream_index);
void stream_component_close(FilePlayerState* is, int stream_index);

void read_thread(FilePlayerState* is);
void video_thread(FilePlayerState* is);
void audio_thread(FilePlayerState* is);

// The audio clock with sound, else the external clock.
double get_master_clock(FilePlayerState* is);
bool master_is_external(const FilePlayerState* is);
// The early-drop rule applied to one decoded picture: whether it is kept.
bool keep_picture(FilePlayerState* is, const AVFrame* frame);

// Asks "read_thread" to seek; an earlier request still pending wins.
void request_seek(FilePlayerState* is, int64_t pos, bool by_bytes, int stream_index);
void toggle_play_pause(FilePlayerState* is);
void step_one_frame(FilePlayerState* is);
// Shows the pictures whose time has come; lowers remaining_time to when the next is due.
void video_refresh(FilePlayerState* is, double* remaining_time);

}  // namespace zvgpu::fileplay
