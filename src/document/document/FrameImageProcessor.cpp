#include "document/document/FrameImageProcessor.h"

#include "mox/video/CAssetVideoProcessorIPP.h"

namespace Mox = Quillmarsh::Mox;

namespace {

class MoxFrameImageProcessor final : public FrameImageProcessor {
 public:
  explicit MoxFrameImageProcessor(Mox::CAssetVideoProcessor* processor) : processor_(processor) {}
  ~MoxFrameImageProcessor() override { processor_->Release(); }

  Status SetInputProperties(const Mox::CVideoProperties* properties) override {
    return processor_->SetInputProperties(properties);
  }
  Status SetDeinterlacingMode(int32_t mode) override { return processor_->SetDeinterlacingMode(mode); }
  Status SetTargetFieldOrder(int32_t order) override { return processor_->SetTargetFieldOrder(order); }
  Status SetCrop(Mox::Rectangle32 insets) override { return processor_->SetCrop(insets); }
  Status SetResizeMode(int32_t mode, double r, double g, double b, double a) override {
    return processor_->SetResizeMode(mode, r, g, b, a);
  }
  Status SetTargetDimensions(int32_t width, int32_t height) override {
    return processor_->SetTargetDimensions(width, height);
  }
  Status ForceFormatConversion(bool force) override { return processor_->ForceFormatConversion(force); }
  Status Begin() override { return processor_->Begin(); }
  Status GetOutputProperties(Mox::CVideoProperties*& out) override { return processor_->GetOutputProperties(out); }
  Status AddSourceSample(Mox::CVideoSample* video, Mox::CSubtitleSample* burnIn) override {
    return processor_->AddSourceSample(video, burnIn);
  }
  Status GetTargetSample(Mox::CVideoSample*& out) override { return processor_->GetTargetSample(out); }

 private:
  Mox::CAssetVideoProcessor* processor_;  // one reference of our own
};

}  // namespace

std::unique_ptr<FrameImageProcessor> FrameImageProcessor::Create() {
  Mox::CAssetVideoProcessor* processor = Mox::CAssetVideoProcessorIPP::Create();
  if (!processor) return nullptr;
  return std::make_unique<MoxFrameImageProcessor>(processor);
}
