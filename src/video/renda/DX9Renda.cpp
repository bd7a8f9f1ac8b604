/*
 * Fills a display-device surface with a decoded frame, either through a format converter that
 * writes into it or by a locked plane copy. Init stores the properties and device, makes the
 * target and, unless the frames are BGRA, begins a converter. CopyToSurface later picks its path
 * by whether converter_ and context_ are set. SetOutputSize changes the target and the converter
 * together, because the converter writes at its own output size into whatever target it is given.
 */
#include "video/renda/DX9Renda.h"

#include "core/util/Log.h"
#include "video/drawing/VideoSurfaceXp.h"

using namespace Quillmarsh;

namespace Tavrel {

namespace {
constexpr uint32_t kD3DFmtX8R8G8B8 = 22;
}

DX9Renda::~DX9Renda() {
  // Pairs with Begin in InitFormatConverter, which stores a converter here only once it has begun.
  if (converter_) converter_->End();
}

bool DX9Renda::CreateRenderTarget(const Mox::CVideoProperties* properties) {
  return CreateRenderTarget(properties->GetWidth(), properties->GetHeight());
}

bool DX9Renda::CreateRenderTarget(int32_t width, int32_t height) {
  // The old target is let go before the new one is known to work, so a caller that may need it
  // back, as SetOutputSize does, must hold it first.
  target_ = std::make_shared<CommonSurface>();
  if (!device_ ||
      FAILED(device_->CreateRenderTarget(uint32_t(width), uint32_t(height), kD3DFmtX8R8G8B8, &target_->surface9))) {
    Zell::Log("failed to create dx9 target surface");
    return false;
  }
  return true;
}

bool DX9Renda::SetOutputSize(int32_t width, int32_t height) {
  if (!converter_ || !properties_ || width < 0 || height < 0 || width > 16384 || height > 16384) return false;
  // The frame's own size needs no scaler.
  if (width == properties_->GetWidth() && height == properties_->GetHeight()) width = height = 0;
  // One zero side means the same as two: 640 by 0 becomes 0 by 0, the frame's own size.
  if (width == 0 || height == 0) width = height = 0;
  // Compared after the folding above, so asking a 1920 by 1080 frame for 1920 by 1080 while 0 by 0
  // is stored changes nothing and makes no new target.
  if (width == outputWidth_ && height == outputHeight_) return false;
  const std::shared_ptr<CommonSurface> previous = target_;
  const bool own = width == 0;
  // The converter takes 0 by 0 as the frame's own size, but a render target needs real dimensions,
  // so only the target's size is filled in from the properties.
  if (!CreateRenderTarget(own ? properties_->GetWidth() : width, own ? properties_->GetHeight() : height) ||
      converter_->SetOutputSize(width, height) != Mox::kOK) {
    // outputWidth_ and outputHeight_ still hold the old size here, as they are written only after
    // both steps succeed; that lets the converter go back to match the restored target.
    target_ = previous;
    converter_->SetOutputSize(outputWidth_, outputHeight_);
    return false;
  }
  outputWidth_ = width;
  outputHeight_ = height;
  return true;
}

bool DX9Renda::Init(DXTools::IDisplayDevice* device, uint32_t format, const Mox::CVideoProperties* properties) {
  properties_.Acquire(const_cast<Mox::CVideoProperties*>(properties));
  device_ = device;
  if (!properties || properties->GetWidth() <= 0 || properties->GetHeight() <= 0) return false;
  if (!CreateRenderTarget(properties)) return false;
  // InitCheck reads a zero format_ as not initialized, so on a first Init it is set only once the
  // target exists.
  format_ = format;
  if (properties->GetFormat() != Mox::FourCC("BGRA") && !InitFormatConverter()) return false;
  return true;
}

bool DX9Renda::InitFormatConverter(const Mox::CVideoProperties* converterInput) {
  auto converter = MoxPtr<Mox::CVideoFormatConverter>::Create();
  if (!converter) {
    Zell::Log("failed to create video surface format converter");
    return false;
  }
  if (converter->SetInputProperties(converterInput ? converterInput : properties_.get()) != Mox::kOK) {
    Zell::Log("failed to set video surface format converter input properties");
    return false;
  }
  // Both values stay at -1 unless a derived class sets them before it calls Init, as DXVARenda
  // does.
  if (converter->SetChromaSiting(chromaH_, chromaV_) != Mox::kOK) {
    Zell::Log("failed to set video surface format converter chroma siting");
    return false;
  }
  if (!context_) context_ = MoxPtr<RendaGraphicsContext>::Create();
  if (!context_) return false;
  converter->SetGraphicsContext(context_.get());
  // The target is BGRA whatever the surface format: the conversion to RGB happens here, once.
  if (converter->SetOutputFormat(Mox::FourCC("BGRA")) != Mox::kOK) {
    Zell::Log("failed to set video surface format converter output format");
    return false;
  }
  if (converter->Begin() != Mox::kOK) {
    Zell::Log("failed to begin video surface format converter");
    return false;
  }
  // Stored last, so a failure above leaves converter_ as it was and drops the local one.
  converter_ = std::move(converter);
  return true;
}

bool DX9Renda::CopyToSurface(Mox::CVideoSample* sample, const Mox::CVideoProperties* properties,
                             DXTools::IDisplayTexture* destination) {
  if (!InitCheck() || !destination) {
    Zell::Log("attempt to update an uninitialized dx9 source surface");
    return false;
  }
  if (converter_ && context_) {
    if (!converterTarget_) converterTarget_ = MoxPtr<DX9GraphicsSurface>::Create();
    if (!converterTarget_) return false;
    // The wrapper is reused from frame to frame and points at destination only for the length of
    // this one conversion.
    converterTarget_->SetSurface9(destination, device_.Get());
    context_->SetSurface(converterTarget_.get());
    Mox::CVideoSample* out = nullptr;
    const Mox::Status status = converter_->Convert(sample, 0, out);
    // Tested before the status, so an output sample handed back along with an error is released
    // too.
    if (out) {
      out->SetDataReference(nullptr);  // the output must not keep the target
      out->Release();
    }
    // The context and the wrapper let go of destination before the status is looked at, so success
    // and failure both leave them empty.
    context_->SetSurface(nullptr);
    converterTarget_->SetSurface9(nullptr, nullptr);
    if (status != Mox::kOK) {
      Zell::Log("failed to convert source sample to graphics surface");
      return false;
    }
    return true;
  }
  if (FAILED(device_->LockRect(destination, 0))) {
    Zell::Log("failed to lock dx9 source surface");
    return false;
  }
  // Counts whole rows with their padding: 1080 rows at a pitch of 7680 bytes give 8294400. The
  // casts come first so that the product is formed in size_t.
  const size_t length = size_t(destination->Desc().height) * size_t(destination->Pitch());
  // The result is kept rather than returned at once, because the surface must be unlocked even
  // when the copy fails.
  const bool copied =
      VideoSurfaceXp::CopySampleData(sample, properties, destination->Bits(), length, destination->Pitch(), format_);
  if (FAILED(device_->UnlockRect(destination))) {
    Zell::Log("failed to unlock dx9 source surface");
    return false;
  }
  return copied;
}

}  // namespace Tavrel
