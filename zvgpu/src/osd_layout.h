#pragma once
// Where the overlay text of a player goes, in the pixels of the decoded picture: its lines are cut from the
// text at every comma and stacked in the upper left, each on a half-transparent band.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace zvgpu {

struct OsdLayout {
    int fontSize = 0;    // pixels: picture height / 30, at least 14
    int left = 0;        // x of every line
    int top = 0;         // y of the first line
    double pitch = 0.0;  // from one line's top to the next
};

inline OsdLayout OsdLayoutForPicture(int width, int height) {
    OsdLayout layout;
    layout.fontSize = std::max(height / 30, 14);
    const double margin = 30.0 * width / 704.0;
    layout.left = static_cast<int>(width > 704 ? margin : margin + 8.0);
    layout.top = static_cast<int>(height * 0.1);
    layout.pitch = layout.fontSize * 1.3;
    return layout;
}

// The band behind a line whose text measures textWidth x textHeight from (x, y).
struct OsdBand {
    double x = 0.0;
    double y = 0.0;
    double w = 0.0;
    double h = 0.0;
};

inline OsdBand OsdBandAround(double x, double y, int textWidth, int textHeight, int fontSize) {
    return {x - fontSize * 0.25, y, textWidth + fontSize * 0.5, textHeight + fontSize * 0.2};
}

// The lines of a text: every piece between commas, empty pieces included, so that "a,,b" leaves an empty line
// between a and b and a trailing comma an empty last line.
inline std::vector<std::string> SplitOsdText(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        lines.emplace_back(text.substr(start, comma == std::string_view::npos ? text.npos : comma - start));
        if (comma == std::string_view::npos) return lines;
        start = comma + 1;
    }
}

}  // namespace zvgpu
