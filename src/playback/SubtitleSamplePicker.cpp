#include "playback/SubtitleSamplePicker.h"

#include "mox/graphics/CGraphicsSurfaceDataReference.h"

using namespace Quillmarsh::Mox;

namespace Tavrel {

bool SubtitleSamplePicker::PickInto(int64_t ticks, VideoSampleSet& set) {
  const int64_t time = timeScale_.FromTicks(ticks);
  if (time < 0 || time >= end_ || !cursor_.converter) return false;
  MoxPtr<CMediaSample> sample;
  if (!cursor_.SampleAt(sample, time) || !sample) return false;
  set.subtitleSample = sample.TypeCast<CSubtitleSample>();
  if (!set.subtitleSample) return false;
  MoxPtr<CMediaSampleDataReference> rendered;
  if (RenderMoxSubtitleSample(cursor_, rendered))
    set.renderedSubtitle = rendered.TypeCast<CGraphicsSurfaceDataReference>();
  return true;
}

void SubtitleSamplePicker::End() { cursor_ = MoxSubtitleCursor{}; }

}  // namespace Tavrel
