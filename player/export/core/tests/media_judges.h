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

// Every decoded picture of the file in order. In a grid video of size x size cells the number is read in
// the cell (0 top left, row by row).
std::vector<ShownPicture> ShownPictures(const std::filesystem::path& file, int gridSize = 1, int cell = 0);

// The picture shown at the time: the last one whose time is not after it (the first when none).
const ShownPicture& PictureShownAt(const std::vector<ShownPicture>& pictures, double time);

// The times (seconds on the file's time line) at which a click begins in the decoded sound.
std::vector<double> ClickTimes(const std::filesystem::path& file);

// For each click, how far (seconds) it sounds from the nearest picture of a click's second (a key-frame
// picture of the evidence stream): positive when the sound comes late.
std::vector<double> ClickOffsets(const std::vector<ShownPicture>& pictures,
                                 const std::vector<double>& clicks);

}  // namespace cuttest
