/*
 * Supplies the CPU processor through a local subclass, whose implicit public constructor can reach
 * the base's protected one.
 */
#include "mox/video/CAssetVideoProcessorIPP.h"

namespace Quillmarsh::Mox {

namespace {
class CpuProcessor final : public CAssetVideoProcessor {};
}  // namespace

CAssetVideoProcessor* CAssetVideoProcessorIPP::Create() { return new CpuProcessor(); }

}  // namespace Quillmarsh::Mox
