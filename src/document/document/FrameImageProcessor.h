#pragma once
// The frame processor as the document's frame images use it: one conversion of a decoded frame into
// packed BGRA, cropped, deinterlaced and resized. An interface so that the conversion steps can be
// followed without decoding; Create gives the media layer's CPU processor. One thread at a time.

#include <cstdint>
#include <memory>

#include "mox/base/Rectangle32.h"
#include "mox/base/Status.h"
#include "mox/props/CVideoProperties.h"
#include "mox/sample/CSubtitleSample.h"
#include "mox/sample/CVideoSample.h"

class FrameImageProcessor {
 public:
  using Status = Quillmarsh::Mox::Status;

  virtual ~FrameImageProcessor() = default;
  // The media layer's processor; null when it cannot be made.
  static std::unique_ptr<FrameImageProcessor> Create();

  virtual Status SetInputProperties(const Quillmarsh::Mox::CVideoProperties* properties) = 0;
  virtual Status SetDeinterlacingMode(int32_t mode) = 0;
  virtual Status SetTargetFieldOrder(int32_t order) = 0;
  virtual Status SetCrop(Quillmarsh::Mox::Rectangle32 insets) = 0;
  virtual Status SetResizeMode(int32_t mode, double r, double g, double b, double a) = 0;
  virtual Status SetTargetDimensions(int32_t width, int32_t height) = 0;
  virtual Status ForceFormatConversion(bool force) = 0;
  virtual Status Begin() = 0;
  virtual Status GetOutputProperties(Quillmarsh::Mox::CVideoProperties*& out) = 0;  // +1
  virtual Status AddSourceSample(Quillmarsh::Mox::CVideoSample* video, Quillmarsh::Mox::CSubtitleSample* burnIn) = 0;
  virtual Status GetTargetSample(Quillmarsh::Mox::CVideoSample*& out) = 0;  // +1
};
