/*
 * Converts a frame's ticks to the track's time scale, looks up the subtitle sample there and puts
 * it, with its drawing if there is one, in the frame's set.
 */
#include "playback/SubtitleSamplePicker.h"

#include "mox/graphics/CGraphicsSurfaceDataReference.h"

using namespace Quillmarsh::Mox;

namespace Tavrel {

SubtitleSamplePicker::Pick SubtitleSamplePicker::PickInto(int64_t ticks, VideoSampleSet& set) {
  const int64_t time = timeScale_.FromTicks(ticks);
  // End leaves an empty cursor, so the converter check turns later picks into kNothing.
  if (time < 0 || time >= end_ || !cursor_.converter) return Pick::kNothing;
  MoxPtr<CMediaSample> sample;
  Status status = kOK;
  if (!cursor_.SampleAt(sample, time, &status) || !sample)
    return status == kNotYetAvailable ? Pick::kNotYet : Pick::kNothing;
  set.subtitleSample = sample.TypeCast<CSubtitleSample>();
  if (!set.subtitleSample) return Pick::kNothing;
  MoxPtr<CMediaSampleDataReference> rendered;
  if (RenderMoxSubtitleSample(cursor_, rendered))
    set.renderedSubtitle = rendered.TypeCast<CGraphicsSurfaceDataReference>();
  return Pick::kPicked;
}

void SubtitleSamplePicker::End() { cursor_ = MoxSubtitleCursor{}; }

}  // namespace Tavrel
