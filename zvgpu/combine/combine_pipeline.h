#pragma once
// What both grid combiners share: the grid's filter graph feeding the encoder and the output file. Pictures
// go into the graph's inputs; whatever the graph gives out is encoded in order, timed at the output rate.

#include <limits>
#include <string>
#include <vector>

#include "zvgpu/combine/combine_graph.h"
#include "zvgpu/combine/combine_output.h"

namespace zvgpu::combine {

class CombinePipeline {
public:
    CombinePipeline();
    ~CombinePipeline();
    CombinePipeline(const CombinePipeline&) = delete;
    CombinePipeline& operator=(const CombinePipeline&) = delete;

    // The output file with its encoder: 0 or a negative code.
    int OpenOutput(const std::string& path, const EncoderSettings& settings);
    // The grid's graph over the inputs' pictures: 0 or a negative code.
    int BuildGraph(const std::string& description, const std::vector<SourcePictures>& sources);
    bool Ready() const { return graph_.Built() && opened_; }
    // Hands a picture (pts in that input's time base) to the graph; the graph takes its own reference.
    int AddPicture(int input, AVFrame* picture);
    // Encodes every picture the graph gives out for now: 0 when it wants more input, else a negative code.
    int EncodeReady();
    // Ends the inputs, encodes what the graph still gives out up to the end time (seconds; the canvas runs
    // on, so the end is where the inputs' pictures end), drains the encoder and closes the file. 0 or a
    // negative code.
    int Finish(double endSeconds);

private:
    int EncodeUpTo(double endSeconds);

    CombineGraph graph_;
    CombineOutput output_;
    AVFrame* picture_ = nullptr;
    bool opened_ = false;
    AVRational rate_{25, 1};
};

}  // namespace zvgpu::combine
