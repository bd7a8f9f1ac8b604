#pragma once
// The one place where the process makes its graphics devices and factories. Static operations only;
// each returns true on success and puts a new reference into the caller's holder. The Create
// operations make a new device for the caller; the Get operations hand out the single process-wide
// object, made on first use and kept until the process ends (std::call_once, so a first call may come
// from several threads at once). Nothing here logs: callers log, naming results with DXErrorToString.

#include <cstdint>

#include "animation/hub/ComPtr.h"
#include "animation/hub/Device2D.h"
#include "animation/hub/GeometryFactory.h"
#include "animation/hub/IDisplayDevice.h"
#include "animation/hub/IRenderDevice.h"
#include "animation/hub/ISharedDevice.h"
#include "animation/hub/ImageLoader.h"
#include "animation/hub/TextFormatFactory.h"

namespace Quillmarsh::DXTools {

class DXCentral {
 public:
  // The render device's feature levels, tried in this order.
  static constexpr uint32_t kFeatureLevels[] = {0xA000, 0x9300, 0x9200, 0x9100};

  // A new display device (multithreaded: its operations may come from any thread). On failure the
  // holder is empty.
  static bool CreateDevice9(bool multithreaded, ComPtr<IDisplayDevice>& device);
  // A new render device at the first feature level the machine gives. On failure the holder is empty.
  static bool CreateDevice10(ComPtr<IRenderDevice>& device);
  // A new 2D device over a render or shared device. False, with the holder untouched, for a null
  // device or one of another role.
  static bool CreateDevice2D(IUnknown* device10, ComPtr<Device2D>& device);
  // The process-wide shared device.
  static bool GetDevice11(ComPtr<ISharedDevice>& device);
  // The process-wide image loader, text-format factory and 2D factory; on failure the holder is
  // untouched.
  static bool GetWIC(ComPtr<ImageLoader>& factory);
  static bool GetDWriteFactory(ComPtr<TextFormatFactory>& factory);
  static bool GetD2DFactory(ComPtr<GeometryFactory>& factory);

  // Test seam: render devices cannot be made above this level (0xA000 at first), as on a machine
  // whose hardware goes no higher.
  static void SetHighestFeatureLevel(uint32_t level);
};

// The name of a device result: "D3D_OK" for 0, the known device errors and presentation codes by
// name, "<unknown>" for anything else. Never null, never empty.
const char* DXErrorToString(HRESULT result);

// The Direct3D 9 format of a DXGI format (87 -> 21, 88 -> 22, 103 -> "NV12", 107 -> "YUY2"), or 0.
uint32_t DxgiFormatToD3D(uint32_t dxgiFormat);

}  // namespace Quillmarsh::DXTools
