#pragma once
// The machinery the renderers share: the device, the BGRA target, and a format converter for readers
// whose format is not BGRA, which writes each frame straight into the locked target (one conversion a
// frame, nothing allocated). UI thread only.
#include "animation/hub/ComPtr.h"
#include "mox/video/CVideoFormatConverter.h"
#include "video/renda/Renda.h"
#include "video/surface/DX9GraphicsSurface.h"
#include "video/surface/RendaGraphicsContext.h"

namespace Tavrel {

class DX9Renda : public Renda {
 public:
  ~DX9Renda() override;
  bool Init(Quillmarsh::DXTools::IDisplayDevice* device, uint32_t format,
            const Quillmarsh::Mox::CVideoProperties* properties) override;

  // Only through the converter: a plane copy keeps the frame's size.
  bool SetOutputSize(int32_t width, int32_t height) override;

  bool HasConverter() const { return converter_.get() != nullptr; }
  std::shared_ptr<CommonSurface> Target() const { return target_; }

 protected:
  // Makes target_ a new surface over a BGRA render target of the properties' size.
  bool CreateRenderTarget(const Quillmarsh::Mox::CVideoProperties* properties);
  bool CreateRenderTarget(int32_t width, int32_t height);
  // A converter from the properties given (the held ones when null) to BGRA into the target.
  bool InitFormatConverter(const Quillmarsh::Mox::CVideoProperties* converterInput = nullptr);
  // The frame into destination: through the converter when there is one, else a plane copy.
  bool CopyToSurface(Quillmarsh::Mox::CVideoSample* sample, const Quillmarsh::Mox::CVideoProperties* properties,
                     Quillmarsh::DXTools::IDisplayTexture* destination);

  ComPtr<Quillmarsh::DXTools::IDisplayDevice> device_;
  // The chroma siting handed to the converter (1/256 luma sample; -1 the converter's default).
  int chromaH_ = -1;
  int chromaV_ = -1;
  std::shared_ptr<CommonSurface> target_;
  // The size asked of the converter; 0 by 0 for the frame's own.
  int32_t outputWidth_ = 0, outputHeight_ = 0;
  MoxPtr<Quillmarsh::Mox::CVideoFormatConverter> converter_;
  MoxPtr<RendaGraphicsContext> context_;
  MoxPtr<DX9GraphicsSurface> converterTarget_;
};

}  // namespace Tavrel
