/*
 * Draws video frames through a renderer chosen in SetFormat, or through a deinterlacer made on
 * demand, and keeps the resulting surface in the pool for painting. SetFormat must succeed before
 * a frame can be drawn, and ResetFormat drops both renderers. The base class decides which samples
 * need drawing and calls DrawVideoSample and DrawSubtitleSample; SetShownSize redraws on its own.
 */
#include "video/drawing/VideoSurface.h"

#include "animation/hub/DXCentral.h"
#include "core/util/Log.h"
#include "video/renda/DXVARenda.h"
#include "video/renda/DeinterlaceRenda.h"
#include "video/renda/RGBRenda.h"
#include "video/renda/StretchRectRenda.h"
#include "video/surface/CommonGraphicsSurface.h"

using namespace Quillmarsh;

namespace Tavrel {

// The pool is made only together with the device, so the drawing code may use pool_ once it has
// checked device_.
VideoSurface::VideoSurface() {
  if (DXTools::DXCentral::CreateDevice9(true, device_)) pool_ = std::make_shared<CommonSurfacePool>();
}

VideoSurface::~VideoSurface() = default;

bool VideoSurface::CanSetFormat(uint32_t fourcc) { return SurfaceFormat(fourcc) != 0; }

uint32_t VideoSurface::DefaultMoxFormat() { return Mox::FourCC("BGRA"); }

bool VideoSurface::SetFormat(const Mox::CVideoProperties* properties, Mox::CGraphicsContext* context) {
  if (!properties) return false;
  const uint32_t format = SurfaceFormat(properties->GetFormat());
  if (format == 0) {
    Zell::Log("unable to map video reader format to surface format");
    return false;
  }
  if (device_) {
    const HRESULT state = device_->CheckDeviceState();
    if (state != 0) {
      Zell::Log("VideoSurface::SetFormat DX9 device in funky state: %s", DXTools::DXErrorToString(state));
      return false;
    }
  }
  // A renderer already held is kept; ResetFormat clears it so that a new one can be chosen.
  if (!renda_ && device_) {
    auto attempt = [&](std::shared_ptr<Renda> renda) {
      // The first renderer whose Init succeeds stays, and later attempts skip Init. For NV12 the
      // order is DXVARenda, then StretchRectRenda; BGRA tries RGBRenda before both.
      if (!renda_ && renda->Init(device_.Get(), format, properties)) renda_ = std::move(renda);
    };
    if (format == Mox::FourCC("BGRA")) attempt(std::make_shared<RGBRenda>());
    attempt(std::make_shared<DXVARenda>());
    attempt(std::make_shared<StretchRectRenda>());
  }
  if (!renda_) {
    Zell::Log("failed to create any means of rendering video surfaces");
    ResetFormat();
    return false;
  }
  // The base refuses a width or height of 0 by calling the virtual ResetFormat, which also drops
  // the renderer just chosen.
  return VideoSurfaceXp::SetFormat(properties, context);
}

// The base part comes last because it notifies the observers, who then find the renderers already
// gone.
void VideoSurface::ResetFormat() {
  renda_.reset();
  deinterlacer_.reset();
  if (pool_) pool_->Reset();
  VideoSurfaceXp::ResetFormat();
}

// Made at the first deinterlaced frame and kept until ResetFormat, so video shown without
// deinterlacing never pays for it.
bool VideoSurface::EnsureDeinterlacer() {
  if (deinterlacer_) return true;
  if (!device_ || !Properties()) return false;
  auto renda = std::make_shared<DeinterlaceRenda>();
  if (!renda->Init(device_.Get(), Mox::FourCC("BGRA"), Properties())) return false;
  deinterlacer_ = std::move(renda);
  return true;
}

bool VideoSurface::DrawVideoSample(Mox::CVideoSample* sample) {
  if (!ValidateSample(sample)) return false;
  if (!renda_) {
    Zell::Log("attempt to draw sample with uninitialized video surface");
    return false;
  }
  if (!device_) {
    Zell::Log("DX9 device not initialized");
    return false;
  }
  auto data = MoxPtr<Mox::CMediaSampleDataReference>::FromReturned(sample ? sample->GetDataReference() : nullptr);
  // A null sample, or one without data, is a success that clears the picture rather than an error.
  if (!data) {
    pool_->SetBackingHold(nullptr);
    return true;
  }
  const HRESULT state = device_->CheckDeviceState();
  if (state != 0) {
    Zell::Log("VideoSurface::DrawVideoSample DX9 device in funky state: %s", DXTools::DXErrorToString(state));
    return false;
  }
  std::shared_ptr<CommonSurface> target;
  // Read at each draw, so a change of the property takes effect with the next frame drawn.
  if (deinterlace.AsBool()) {
    if (!EnsureDeinterlacer()) return false;
    if (!deinterlacer_->Draw(sample, target)) {
      Zell::Log("failed to deinterlace source video sample into target surface");
      return false;
    }
  } else if (!renda_->Draw(sample, target)) {
    Zell::Log("failed to render source video sample into target surface");
    return false;
  }
  if (!target) {
    Zell::Log("failed to acquire target surface");
    return false;
  }
  // The target becomes the held surface only after every step has succeeded; each failure above
  // returns without replacing the hold.
  if (!target->EnsureResources(device_.Get()) || !target->MakeDirty()) return false;
  pool_->SetBackingHold(target);
  return true;
}

void VideoSurface::SetShownSize(int32_t width, int32_t height) {
  if (!renda_ || !renda_->SetOutputSize(width, height)) return;
  // The deinterlacer draws at the frame's size; the plain renderer's frame on show is redrawn.
  const MoxPtr<Mox::CVideoSample> shown = CurrentSet().videoSample;
  // DrawSampleSet would skip this frame because its sample is unchanged, so it is drawn directly
  // and the observers are told here. With no frame on show nothing is drawn, since a null sample
  // would clear the picture.
  if (shown && !deinterlace.AsBool() && DrawVideoSample(shown.get())) sampleReceived.NotifyObservers();
}

bool VideoSurface::DrawSubtitleSample(Mox::CGraphicsSurfaceDataReference* renderedSubtitle) {
  std::shared_ptr<CommonSurface> result;
  // Each failed check only logs and leaves result null, so an unusable subtitle removes the
  // previous one instead of leaving it on screen. The return is true even then, and DrawSampleSet
  // takes the set as drawn.
  if (renderedSubtitle) {
    auto surface = MoxPtr<Mox::CGraphicsSurface>::FromReturned(renderedSubtitle->GetSurface());
    auto common = surface.TypeCast<CommonGraphicsSurface>();
    if (!common) {
      Zell::Log("subtitle data is not dx11 graphics surface");
    } else if (!common->GetTexture()) {
      Zell::Log("subtitle dx11 graphics surface has null texture");
    } else if (!common->GetCommonSurface()) {
      Zell::Log("subtitle graphics surface has no common surface");
    } else if (!common->GetCommonSurface()->EnsureResources(device_.Get())) {
      Zell::Log("failed to create resources for subtitle sample");
    } else if (!common->GetCommonSurface()->MakeDirty()) {
      Zell::Log("failed to mark subtitle surface as dirty");
    } else {
      result = common->GetCommonSurface();
    }
  }
  subtitle_ = std::move(result);
  // When DrawSampleSet is the caller, this notice goes out before CurrentSet changes; it sends
  // another one afterwards.
  subtitleReceived.NotifyObservers();
  return true;
}

std::shared_ptr<CommonSurface> VideoSurface::BackingSurface() const {
  return pool_ ? pool_->GetBackingHold() : nullptr;
}

const QImage* VideoSurface::Backing() const {
  // This hold ends on return, so the raw image pointer does not keep the surface alive; a caller
  // that goes on using it needs BackingSurface too.
  std::shared_ptr<CommonSurface> hold = BackingSurface();
  return hold ? hold->Image() : nullptr;
}

const QImage* VideoSurface::SubtitleBacking() const { return subtitle_ ? subtitle_->Image() : nullptr; }

}  // namespace Tavrel
