/*
 * Stateless answers for format negotiation and graphics contexts. A format of 0 means no choice,
 * and the context calls clear out first, so a failed call leaves it null.
 */
#include "video/drawing/VideoFormatHooks.h"

#include "animation/hub/DXCentral.h"
#include "core/util/Log.h"
#include "media/base/MoxPtr.h"
#include "media/tables/ForEachMoxFormat.h"
#include "mox/graphics/CGraphicsSurfacePool.h"
#include "video/surface/CommonGraphicsContext.h"

using namespace Quillmarsh;

namespace Tavrel {

// Only 4:4:4 and 4:4:0 material asks for a format; null properties give 0 just as other
// subsamplings do.
uint32_t VideoFormatHooks::ChooseVideoFormat(const Mox::CVideoProperties* native) {
  if (!native) return 0;
  switch (native->GetSubsampling()) {
    case Mox::Subsampling::k444: Zell::Log("Native 4:4:4 subsampling. Requesting BGRA"); return Mox::FourCC("BGRA");
    case Mox::Subsampling::k440: Zell::Log("Native 4:4:0 subsampling. Requesting BGRA"); return Mox::FourCC("BGRA");
    default: return 0;
  }
}

uint32_t VideoFormatHooks::PickVideoFormat(VideoSurfaceXp* surface, Mox::CValueList<unsigned int>* formats) {
  uint32_t picked = 0;
  if (!surface) return picked;
  ForEachMoxFormat(formats, [&](unsigned int format) {
    // Returning true moves on to the next format and false ends the walk, so the first format that
    // fits wins and later ones are not asked about.
    if (!surface->CanSetFormat(format)) return true;
    picked = format;
    return false;
  });
  return picked;
}

bool VideoFormatHooks::GetVideoGraphicsContext(Mox::CGraphicsContext*& out) {
  out = nullptr;
  return true;
}

bool VideoFormatHooks::CreateGraphicsContext(VideoSurfaceXp* surface, Mox::CGraphicsContext*& out) {
  out = nullptr;
  if (!surface) return false;
  ComPtr<DXTools::ISharedDevice> device;
  if (!DXTools::DXCentral::GetDevice11(device)) {
    Zell::Log("failed to get common dx 11 device");
    return false;
  }
  auto context = MoxPtr<CommonGraphicsContext>::Create(device.Get());
  if (!context) return false;
  auto pool = MoxPtr<Mox::CGraphicsSurfacePool>::Create();
  if (!pool) return false;
  context->SetSurfacePool(pool.get());  // the context keeps its own reference
  // Detach hands the reference over to out instead of dropping it when context goes out of scope;
  // the caller must release it.
  out = context.Detach();
  return true;
}

}  // namespace Tavrel
