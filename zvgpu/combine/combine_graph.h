#pragma once
// A video filter graph of a combine, built from its text description: one buffer source per input (named
// "in<j>") and one buffer sink ("out") limited to YUV 4:2:0 planar.

#include <string>
#include <vector>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavutil/frame.h>
}

namespace zvgpu::combine {

// What a buffer source is told of the pictures it gets.
struct SourcePictures {
    int width = 0;
    int height = 0;
    int pixelFormat = 0;
    AVRational timeBase{1, 25};
    AVRational sampleAspect{0, 1};
};

class CombineGraph {
public:
    CombineGraph() = default;
    ~CombineGraph();
    CombineGraph(const CombineGraph&) = delete;
    CombineGraph& operator=(const CombineGraph&) = delete;

    // 0 or a negative code.
    int Build(const std::string& description, const std::vector<SourcePictures>& sources);
    // Hands a picture (its pts in that source's time base) to input j; the graph takes a reference.
    int AddPicture(int input, AVFrame* picture);
    // Ends every input, so that the graph gives out what it still holds.
    void CloseInputs();
    // The next picture of the output: 0, AVERROR(EAGAIN) when the graph needs more input, AVERROR_EOF, or an
    // error.
    int TakePicture(AVFrame* picture);
    AVRational OutputTimeBase() const;
    bool Built() const { return sink_ != nullptr; }

private:
    AVFilterGraph* graph_ = nullptr;
    AVFilterContext* sink_ = nullptr;
    std::vector<AVFilterContext*> sources_;
};

}  // namespace zvgpu::combine
