#pragma once
// What the welcome window's thumbnail worker hands the UI thread for a file with video: the chosen
// frame, the decoder's description of it and the file's stored description of its video (field
// order, clean aperture, pixel aspect ratio). Each media object is held by a reference of its own,
// so the frame outlives the reader the worker releases; one thread uses them at a time.

#include <cstdint>
#include <memory>
#include <string>

#include "mox/base/RObject.h"
#include "mox/props/CVideoProperties.h"
#include "mox/sample/CVideoSample.h"

class SplashController;

struct ThumbnailFrame {
  // The controller that asked; the result is dropped when it has gone.
  std::weak_ptr<SplashController> controller;
  // The decoded frames' description, and the first video indexer's.
  Quillmarsh::Mox::RObject<Quillmarsh::Mox::CVideoProperties> decoded;
  Quillmarsh::Mox::RObject<Quillmarsh::Mox::CVideoProperties> stored;
  // The decoder's frame size in pixels.
  int32_t width = 0;
  int32_t height = 0;
  Quillmarsh::Mox::RObject<Quillmarsh::Mox::CVideoSample> frame;
  std::string path;
};
