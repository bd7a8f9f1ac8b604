#pragma once
// The player's position in a subtitle or caption track: the converter it reads from, the sample that
// covered the last time asked for, and that sample drawn onto a surface. A subtitle that stays on
// screen over many video frames is read and drawn once. A plain value owned by the player; one
// thread at a time, no locks.

#include <cstdint>

#include "media/base/MoxPtr.h"
#include "media/tracks/MoxSubtitleConverter.h"
#include "mox/sample/CMediaSample.h"
#include "mox/sample/CMediaSampleDataReference.h"

struct MoxSubtitleCursor {
  // Set up by the player before use (graphics context, bitmap size, caption settings).
  MoxPtr<MoxSubtitleConverter> converter;
  // Empty at first.
  MoxPtr<Quillmarsh::Mox::CMediaSample> sample;
  // Empty until drawn; emptied whenever the sample changes.
  MoxPtr<Quillmarsh::Mox::CMediaSampleDataReference> rendered;

  // The sample covering time (in the converter's units) into out: the held one while its interval
  // [composition time, + duration) contains time, else the one the converter reads there, which is
  // then held. False and out empty without a converter or when positioning or reading fails; the
  // cursor then stays as it was. status, when given, gets the converter's answer (kNotYetAvailable:
  // its scan has not settled the time yet, so asking again later may find a sample).
  bool SampleAt(MoxPtr<Quillmarsh::Mox::CMediaSample>& out, int64_t time, Quillmarsh::Mox::Status* status = nullptr);
};

// The cursor's sample drawn onto a surface, into out: the held drawing, else the converter's drawing
// of the sample's subtitle graphics, which is then held. False and out empty without a sample, or
// when the sample holds no subtitle graphics or drawing fails (each logged).
bool RenderMoxSubtitleSample(MoxSubtitleCursor& cursor, MoxPtr<Quillmarsh::Mox::CMediaSampleDataReference>& out);
