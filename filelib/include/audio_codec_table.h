#pragma once
// Audio codec codes of a recording: the code is the index of the four-character name stored in the
// container's audio stream properties.

inline constexpr int kAudioCodecCount = 13;

inline constexpr char AudioCodecTable[kAudioCodecCount][10] = {
    "GRAW", "ADPA", "ADPB", "G726", "726B", "726C", "726D", "726H", "726I", "726J", "726K", "711A", "711U",
};
