/*
 * Allocates the shared device with a non-throwing new and wraps it.
 */
#include "animation/hub/SharedDevice.h"

namespace Quillmarsh::DXTools {

ComPtr<ISharedDevice> SharedDevice::Create() { return ComPtr<ISharedDevice>::Adopt(new (std::nothrow) SharedDevice); }

}  // namespace Quillmarsh::DXTools
