/*
 * Takes each frame through up to three steps: a conversion to format_ in memory when the reader's
 * format differs, the deinterlacer, and a copy into the target. The converter and the processor
 * are made by the first Draw that needs them and kept for later frames. Init never sets the base's
 * converter_, so CopyToSurface takes its lock-and-copy path and SetOutputSize returns false.
 */
#include "video/renda/DeinterlaceRenda.h"

#include "core/util/Log.h"
#include "mox/video/CAssetVideoProcessorIPP.h"

using namespace Quillmarsh;

namespace Tavrel {

DeinterlaceRenda::~DeinterlaceRenda() {
  if (processor_) processor_->End();
  if (rgbConverter_) rgbConverter_->End();
}

bool DeinterlaceRenda::Init(DXTools::IDisplayDevice* device, uint32_t format, const Mox::CVideoProperties* properties) {
  properties_.Acquire(const_cast<Mox::CVideoProperties*>(properties));
  device_ = device;
  // Unlike RGBRenda, a reader format other than format_ is no reason to refuse, because Draw
  // converts it.
  if (!properties || properties->GetWidth() <= 0 || properties->GetHeight() <= 0) return false;
  if (!CreateRenderTarget(properties)) return false;
  format_ = format;
  return true;
}

bool DeinterlaceRenda::EnsureFormatConverter() {
  if (rgbConverter_) return true;
  auto converter = MoxPtr<Mox::CVideoFormatConverter>::Create();
  if (!converter) {
    Zell::Log("failed to create format converter for deinterlacing");
    return false;
  }
  if (converter->SetInputProperties(properties_.get()) != Mox::kOK) {
    Zell::Log("failed to set video converter input properties");
    return false;
  }
  if (converter->SetOutputFormat(format_) != Mox::kOK) {
    Zell::Log("failed to set video converter ouput properties");
    return false;
  }
  if (converter->Begin() != Mox::kOK) {
    Zell::Log("failed to begin video converter for deinterlacing");
    return false;
  }
  // Kept only once begun, so a failed attempt is tried again at the next Draw and the destructor
  // ends only what was started.
  rgbConverter_ = std::move(converter);
  return true;
}

bool DeinterlaceRenda::EnsureDeinterlacer() {
  if (processor_) return true;
  auto processor = MoxPtr<Mox::CAssetVideoProcessor>::FromReturned(Mox::CAssetVideoProcessorIPP::Create());
  auto input = MoxPtr<Mox::CVideoProperties>::Create(properties_.get());
  if (!processor || !input) {
    Zell::Log("failed to create inpute properties for deinterlacer");
    return false;
  }
  // The processor receives frames already converted, so its input is described by format_ and not
  // by the reader's format.
  input->SetFormat(format_);
  processor->SetInputProperties(input.get());
  processor->SetDeinterlacingMode(1);
  processor->SetTargetFieldOrder(1);
  // Same size as the input, so the result fits the render target made from the same properties.
  processor->SetTargetDimensions(int32_t(input->GetWidth()), int32_t(input->GetHeight()));
  if (processor->Begin() != Mox::kOK) {
    Zell::Log("failed to begin deinterlacer");
    return false;
  }
  // Draw needs these later to describe the processor's output to CopyToSurface.
  processorProperties_ = std::move(input);
  processor_ = std::move(processor);
  return true;
}

bool DeinterlaceRenda::Draw(Mox::CVideoSample* sample, std::shared_ptr<CommonSurface>& target) {
  if (!InitCheck()) {
    Zell::Log("attempt to draw with uninitialized deinterlacing video surface");
    return false;
  }
  MoxPtr<Mox::CVideoSample> source;
  if (properties_->GetFormat() == format_) {
    source.Acquire(sample);
  } else {
    Mox::CVideoSample* converted = nullptr;
    const Mox::Status status = EnsureFormatConverter() ? rgbConverter_->Convert(sample, 0, converted) : Mox::kErrFailed;
    // Adopted before the status is checked, so a sample returned with an error is still released.
    // If the converter could not be made, converted is null.
    source.Adopt(converted);
    if (status != Mox::kOK) {
      Zell::Log("failed to convert source sample to rgb for deinterlacing");
      return false;
    }
  }
  if (!EnsureDeinterlacer()) return false;
  Mox::CVideoSample* output = nullptr;
  Mox::Status status = processor_->AddSourceSample(source.get(), nullptr);
  // Asked for only after the source was accepted; otherwise output stays null and the first error
  // is the one tested.
  if (status == Mox::kOK) status = processor_->GetTargetSample(output);
  auto result = MoxPtr<Mox::CVideoSample>::FromReturned(output);
  if (status != Mox::kOK || !result) {
    Zell::Log("failed to add sample to processor for deinterlacing");
    return false;
  }
  target = target_;
  // Uses the processor's properties, because properties_ may still name the reader's format, which
  // these pixels no longer have.
  return target && CopyToSurface(result.get(), processorProperties_.get(), target->surface9.Get());
}

}  // namespace Tavrel
