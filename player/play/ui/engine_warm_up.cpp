#include "player/play/ui/engine_warm_up.h"

#include <memory>

#include "player/play/ui/engine_play_engine.h"

EngineWarmUp::EngineWarmUp()
    : thread_([] {
          // The engine frees a player only on the thread that made it: made and ended here.
          ZvgpuPlayEngine engine(nullptr, std::make_shared<DecoderSnapshot>());
          engine.InitVideoDecoder(VideoDecodeParam{1280, 720, 0, 25, 0});
      }) {}

EngineWarmUp::~EngineWarmUp() {
    thread_.join();
}
