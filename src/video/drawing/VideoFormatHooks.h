#pragma once
// What the player answers when its video loading negotiates a decoded format and when its subtitle
// loading asks for a graphics context. The player's overrides of these hooks call these. UI thread.
#include <cstdint>

#include "mox/base/CValueList.h"
#include "mox/graphics/CGraphicsContext.h"
#include "mox/props/CVideoProperties.h"
#include "video/drawing/VideoSurfaceXp.h"

namespace Tavrel {

class VideoFormatHooks {
 public:
  VideoFormatHooks() = delete;

  // 'BGRA' for native 4:4:4 and 4:4:0 material (logged), else 0 so the negotiation goes on.
  static uint32_t ChooseVideoFormat(const Quillmarsh::Mox::CVideoProperties* native);
  // The first of the reader's formats, in its order, that the surface can show; 0 for none.
  static uint32_t PickVideoFormat(VideoSurfaceXp* surface, Quillmarsh::Mox::CValueList<unsigned int>* formats);
  // No context: the reader decodes to memory. Always true.
  static bool GetVideoGraphicsContext(Quillmarsh::Mox::CGraphicsContext*& out);
  // A context over the shared device with a surface pool of its own, for the subtitle renderer; out
  // gets the caller's reference. False without a video surface or device.
  static bool CreateGraphicsContext(VideoSurfaceXp* surface, Quillmarsh::Mox::CGraphicsContext*& out);
};

}  // namespace Tavrel
