/*
 * Converts one video sample at a time to a chosen pixel format and size, using a PictureConverter
 * that lives as long as the object. The setters store or forward settings, and Convert refuses to
 * run outside Begin and End. It wraps the input's planes in a frame, then writes either into a
 * locked surface, when a graphics context is set, or into a memory picture. Both routes end in a
 * new sample with the input's timing.
 */
#include "mox/video/CVideoFormatConverter.h"

#include <new>

#include "mox/graphics/CGraphicsSurfaceDataReference.h"
#include "mox/internal/PictureConverter.h"

namespace Quillmarsh::Mox {

struct CVideoFormatConverter::Impl {
  Av::PictureConverter converter;
  RObject<CVideoProperties> input;
  uint32_t format = FourCC("BGRA");
  int32_t width = 0, height = 0;  // 0: the input's
  bool begun = false;
};

CVideoFormatConverter::CVideoFormatConverter() noexcept : CVideoFilter(kType), impl_(new (std::nothrow) Impl()) {}
CVideoFormatConverter::~CVideoFormatConverter() = default;

Status CVideoFormatConverter::SetInputProperties(const CVideoProperties* props) {
  if (!impl_) return kErrNotInitialized;
  if (!props) return kErrInvalidArg;
  impl_->input.Adopt(new CVideoProperties(props));
  if (!impl_->input) return kErrOutOfMemory;
  // The matrix and range the input is tagged with; untagged input keeps the frame's own.
  int space = -1;
  switch (props->GetColorSpace()) {
    case ColorSpace::kRec709: space = AVCOL_SPC_BT709; break;
    case ColorSpace::kRec601:
    case ColorSpace::kNtsc601: space = AVCOL_SPC_SMPTE170M; break;
    case ColorSpace::kPal601: space = AVCOL_SPC_BT470BG; break;
    case ColorSpace::kRec2020: space = AVCOL_SPC_BT2020_NCL; break;
    default: break;
  }
  // Limited range on an untagged input cannot be told from no information, so it is passed as -1.
  // Rec. 709 limited gives BT709 with 0, untagged full range gives -1 with 1, and untagged limited
  // gives -1 with -1.
  impl_->converter.SetYCbCr(space, space >= 0 || props->IsFullRange() ? int(props->IsFullRange()) : -1);
  return kOK;
}

Status CVideoFormatConverter::SetOutputFormat(uint32_t fourcc) {
  if (!impl_) return kErrNotInitialized;
  // An unknown code is refused here and the previous format stays in force.
  if (Av::PixelFormatFromCode(fourcc) == AV_PIX_FMT_NONE) return kErrUnsupported;
  impl_->format = fourcc;
  return kOK;
}

Status CVideoFormatConverter::SetOutputSize(int32_t width, int32_t height) {
  if (!impl_) return kErrNotInitialized;
  if (width < 0 || height < 0 || (width == 0) != (height == 0)) return kErrInvalidArg;
  impl_->width = width;
  impl_->height = height;
  return kOK;
}

Status CVideoFormatConverter::SetChromaSiting(int horizontal, int vertical) {
  if (!impl_) return kErrNotInitialized;
  if (horizontal < -1 || horizontal > 512 || vertical < -1 || vertical > 512) return kErrInvalidArg;
  impl_->converter.SetChromaSiting(horizontal, vertical);
  return kOK;
}

Status CVideoFormatConverter::Begin() {
  if (!impl_) return kErrNotInitialized;
  impl_->begun = true;
  return kOK;
}

Status CVideoFormatConverter::End() {
  if (!impl_) return kErrNotInitialized;
  impl_->begun = false;
  return kOK;
}

Status CVideoFormatConverter::Convert(CVideoSample* in, uint32_t, CVideoSample*& out) {
  out = nullptr;
  if (!impl_ || !impl_->begun) return kErrNotInitialized;
  RObject<CPixelDataReference> pixels;
  Av::FramePtr frame;
  // pixels has to outlive frame, which points into its planes.
  Status st = Av::PictureConverter::WrapSample(in, pixels, frame);
  if (st != kOK) return st;
  RObject<CMediaSampleDataReference> result;
  const int32_t width = impl_->width > 0 ? impl_->width : pixels->GetWidth();
  const int32_t height = impl_->height > 0 ? impl_->height : pixels->GetHeight();
  if (CGraphicsContext* ctx = Context()) {
    // The surface is requested with the input's properties, changed to the output's size and
    // format.
    RObject<CVideoProperties> props(new CVideoProperties(impl_->input.get()));
    if (!props) return kErrOutOfMemory;
    props->SetWidth(width);
    props->SetHeight(height);
    props->SetFormat(impl_->format);
    RObject<CGraphicsSurface> surface;
    st = ctx->CreateSurface(props.get(), *&surface);
    if (st != kOK) return st;
    if (!surface) return kErrFailed;
    st = surface->Lock();
    if (st != kOK) return st;
    // A larger surface is fine, a smaller one is not: 1920x1080 BGRA with stride 7680 needs at
    // least 8294400 bytes. The stride is tested for a positive value first, since a negative one
    // would turn huge in the size_t product.
    if (!surface->data || surface->stride <= 0 || surface->width < width || surface->height < height ||
        surface->length < size_t(surface->stride) * size_t(height)) {
      surface->Unlock();
      return kErrInvalidArg;
    }
    // The surface holds one packed plane; planar codes are not offered through surfaces.
    uint8_t* planes[4] = {surface->data, nullptr, nullptr, nullptr};
    int strides[4] = {surface->stride, 0, 0, 0};
    // The 1 by 1 layout is asked for its plane count, which depends on the format and not on the
    // size.
    st = Av::ContiguousLayout(impl_->format, 1, 1).planes == 1
             ? impl_->converter.ToMemory(frame.get(), impl_->format, width, height, planes, strides)
             : kErrUnsupported;
    // Unlocking comes before the status check, so a failed conversion does not leave the surface
    // locked.
    surface->Unlock();
    if (st != kOK) return st;
    RObject<CGraphicsSurfacePool> pool(ctx->GetSurfacePool());
    result.Adopt(new CGraphicsSurfaceDataReference(surface.get(), pool.get()));
  } else {
    CPixelDataReference* ref = nullptr;
    impl_->converter.SetSurfacePool(SurfacePool());
    st = impl_->converter.ToReference(frame.get(), impl_->format, impl_->width, impl_->height, ref);
    if (st != kOK) return st;
    result.Adopt(ref);
  }
  RObject<CVideoSample> sample(new CVideoSample());
  if (!sample || !result) return kErrOutOfMemory;
  sample->SetTime(in->GetTime());
  sample->SetDuration(in->GetDuration());
  sample->SetFrameNumber(in->GetFrameNumber());
  sample->SetDataReference(result.get());
  // Hands the sample's reference to the caller; on the earlier returns out is still null.
  out = sample.Detach();
  return kOK;
}

bool CVideoFormatConverter::IsType(uint32_t type) const noexcept { return type == kType || CVideoFilter::IsType(type); }

}  // namespace Quillmarsh::Mox
