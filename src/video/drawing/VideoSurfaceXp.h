#pragma once
// The portable half of the surface the player shows frames and subtitles through: the negotiated
// format, the set drawn last, and the rule of what a new set redraws and announces. The drawing itself
// is the platform half's. UI thread only.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/object/DAction.h"
#include "core/object/DObject.h"
#include "core/properties/DPropertyT.h"
#include "media/base/MoxPtr.h"
#include "mox/graphics/CGraphicsContext.h"
#include "mox/props/CVideoProperties.h"
#include "video/drawing/VideoSampleSet.h"

namespace Tavrel {

class VideoSurfaceXp : public Zell::DObject {
 public:
  static inline const std::string kDeinterlace = "Deinterlace";
  static inline const std::string kSampleReceived = "SampleReceived";
  static inline const std::string kSubtitleReceived = "SubtitleReceived";
  static inline const std::string kFormatReset = "FormatReset";

  ~VideoSurfaceXp() override;

  // True for the reader formats the surface can show.
  virtual bool CanSetFormat(uint32_t fourcc) = 0;
  // Holds the properties, their size and the context; width or height 0 resets and fails.
  virtual bool SetFormat(const Quillmarsh::Mox::CVideoProperties* properties,
                         Quillmarsh::Mox::CGraphicsContext* context);
  // Forgets the format and the set drawn, and announces "FormatReset".
  virtual void ResetFormat();
  virtual uint32_t DefaultMoxFormat() = 0;
  virtual bool DrawVideoSample(Quillmarsh::Mox::CVideoSample* sample) = 0;
  virtual bool DrawSubtitleSample(Quillmarsh::Mox::CGraphicsSurfaceDataReference* renderedSubtitle) = 0;

  // Draws what differs from the set drawn last and announces it; always true.
  bool DrawSampleSet(const VideoSampleSet& set);
  // A format is set; otherwise logs and gives false.
  bool ValidateSample(Quillmarsh::Mox::CVideoSample* sample) const;

  // The surface format a reader format is drawn in, 0 for one it cannot show.
  static uint32_t SurfaceFormat(uint32_t readerFormat);
  // Copies the planes of a memory frame of format fourcc into destination (destinationLength bytes,
  // pitch bytes a row). False when anything is missing or does not match, or when either side holds
  // fewer bytes than its rows need.
  static bool CopySampleData(Quillmarsh::Mox::CVideoSample* sample, const Quillmarsh::Mox::CVideoProperties* properties,
                             uint8_t* destination, size_t destinationLength, int32_t pitch, uint32_t fourcc);

  const Quillmarsh::Mox::CVideoProperties* Properties() const { return properties_.get(); }
  Quillmarsh::Mox::CGraphicsContext* Context() const { return context_.get(); }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  const VideoSampleSet& CurrentSet() const { return current_; }

  Zell::DPropertyT<bool> deinterlace{this, kDeinterlace, false};
  Zell::DAction sampleReceived{this, kSampleReceived};
  Zell::DAction subtitleReceived{this, kSubtitleReceived};
  Zell::DAction formatReset{this, kFormatReset};

 private:
  MoxPtr<Quillmarsh::Mox::CVideoProperties> properties_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  MoxPtr<Quillmarsh::Mox::CGraphicsContext> context_;
  VideoSampleSet current_;
};

}  // namespace Tavrel
