#pragma once
// The render device over CPU memory (see IRenderDevice). Made by DXCentral::CreateDevice10 at the
// first feature level the machine supports. UI thread, or one thread, only.

#include "animation/hub/TextureDevice.h"

namespace Quillmarsh::DXTools {

class RenderDevice final : public TextureDevice<IRenderDevice, IRenderTexture> {
 public:
  static ComPtr<IRenderDevice> Create(uint32_t featureLevel);

  uint32_t GetFeatureLevel() const override { return featureLevel_; }
  // The CPU draws synchronously, so there is never pending work.
  void Flush() override {}

 private:
  explicit RenderDevice(uint32_t featureLevel);
  ~RenderDevice() override = default;

  const uint32_t featureLevel_;
};

}  // namespace Quillmarsh::DXTools
