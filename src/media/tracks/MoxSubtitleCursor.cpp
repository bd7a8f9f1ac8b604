/*
 * Finds the subtitle sample for a time and draws it, keeping both results in the cursor. SampleAt
 * comes first, since RenderMoxSubtitleSample draws whatever sample the cursor holds. Repeated
 * calls within one sample's interval reach neither the converter's reading nor its drawing.
 */
#include "media/tracks/MoxSubtitleCursor.h"

#include "core/util/Log.h"
#include "mox/graphics/CGraphicsSurfaceDataReference.h"
#include "mox/sample/CSubtitleGraphicsDataReference.h"

using namespace Quillmarsh::Mox;

namespace {

// s <= t < s + d, without overflow for any s, t and d.
bool Covers(const CMediaSample& sample, int64_t time) {
  const int64_t start = sample.GetCompositionTime();
  const int64_t duration = sample.GetDuration();
  if (time < start || duration <= 0) return false;
  // With time >= start the unsigned difference is exact even where the signed one would overflow,
  // and start + duration is never formed.
  return uint64_t(time) - uint64_t(start) < uint64_t(duration);
}

}  // namespace

bool MoxSubtitleCursor::SampleAt(MoxPtr<CMediaSample>& out, int64_t time, Status* status) {
  Status ignored = kOK;
  Status& answer = status ? *status : ignored;
  answer = kOK;
  out.Release();
  if (!converter) {
    answer = kErrNotInitialized;
    return false;
  }
  // Answered without moving the converter.
  if (sample && Covers(*sample, time)) {
    out = sample;
    return true;
  }
  if ((answer = converter->SeekToTime(time)) != kOK) return false;
  MoxPtr<CMediaSample> read;
  if ((answer = converter->ReadSample(*&read)) != kOK) return false;
  if (!read) {
    answer = kErrFailed;
    return false;
  }
  // The cursor changes just here, after both converter calls have succeeded.
  sample = read;
  // The held drawing shows the previous sample; kept, it would be returned for the new one.
  rendered.Release();
  out = std::move(read);
  return true;
}

bool RenderMoxSubtitleSample(MoxSubtitleCursor& cursor, MoxPtr<CMediaSampleDataReference>& out) {
  out.Release();
  if (!cursor.sample) return false;
  if (cursor.rendered) {
    out = cursor.rendered;
    return true;
  }
  auto data = MoxPtr<CMediaSampleDataReference>::FromReturned(cursor.sample->GetDataReference());
  if (!data) return false;
  MoxPtr<CSubtitleGraphicsDataReference> subtitle = data.TypeCast<CSubtitleGraphicsDataReference>();
  if (!subtitle) {
    Zell::Log("subtitle sample data reference is not subtitle type");
    return false;
  }
  // A cursor whose converter was taken away has nothing to draw with.
  if (!cursor.converter) return false;
  MoxPtr<CMediaSampleDataReference> drawn;
  if (cursor.converter->Render(subtitle.get(), *&drawn) != kOK) {
    Zell::Log("failed to render subtitle");
    return false;
  }
  if (!drawn) return false;
  if (!drawn->IsType(CGraphicsSurfaceDataReference::kType)) {
    Zell::Log("subtitle sample data reference is not surface");
    return false;
  }
  // Held for later calls until SampleAt reads another sample.
  cursor.rendered = drawn;
  out = std::move(drawn);
  return true;
}
