#pragma once
// Judges of written media files by outside tools only (ffprobe and ffmpeg's decode): when each picture is
// shown and which evidence picture it shows, and where the clicks of the evidence voice sound.

#include <filesystem>
#include <vector>

namespace cuttest {

struct ShownPicture {
    double time = 0;   // seconds on the file's time line
    int picture = -1;  // the evidence picture's number; -1 when the picture shows none
};

// Every decoded picture of the file in order.
std::vector<ShownPicture> ShownPictures(const std::filesystem::path& file);
// The same for each cell of a grid video of size x size cells (0 top left, row by row).
std::vector<std::vector<ShownPicture>> ShownPicturesInCells(const std::filesystem::path& file, int gridSize);

// The picture shown at the time: the last one whose time is not after it (the first when none).
const ShownPicture& PictureShownAt(const std::vector<ShownPicture>& pictures, double time);

struct Click {
    double time = 0;  // seconds on the file's time line, where it begins
    int mark = -1;    // its key frame's number (from 0 every 5 s) modulo 4, told by its length
};
// The clicks of the decoded sound.
std::vector<Click> Clicks(const std::filesystem::path& file);

// For each click, how far (seconds) it sounds from the nearest picture of its own key frame (a key-frame
// picture of the evidence stream with the click's mark): positive when the sound comes late.
std::vector<double> ClickOffsets(const std::vector<ShownPicture>& pictures, const std::vector<Click>& clicks);

// An output of the evidence folder from an asked range: its first picture is the key frame at or before the
// asked start and the asked end is inside it; it holds every picture from there once, each shown at its own
// recorder time from the second on, decoded as the source's are. The first picture may last longer by
// firstLonger seconds at the most (an AVI cannot begin its sound before its pictures, so the sound's priming
// holds the first picture there).
void ExpectRecorderPictures(const std::filesystem::path& file, uint32_t askedStart, uint32_t askedEnd,
                            double firstLonger = 0);
// The clicks (as many as expected) each sound within a picture interval of their key frame's picture.
void ExpectSoundInStep(const std::vector<ShownPicture>& pictures, const std::vector<Click>& clicks,
                       size_t expectedClicks);

}  // namespace cuttest
