#pragma once
// The animation view: shows a layer tree in its widget (AnimElement) and keeps it moving. Each frame
// of the tick runs the transactions, draws the tree with the hub's 2D context into a render texture
// and shows the picture through the display device. Surfaces circulate in a ring of two
// single-threaded surface queues of three surfaces unless "AllowSurfaceQueue" is false, when one
// shared texture is used. Devices are made on the first frame that needs them and kept; surfaces
// are remade after a size change. Failures log a line and end the frame. UI thread only.

#include <QImage>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "animation/core/AnimationContext.h"
#include "animation/hub/ComPtr.h"
#include "animation/hub/Device2D.h"
#include "animation/hub/IDisplayDevice.h"
#include "animation/hub/IRenderDevice.h"
#include "animation/queue/ISurfaceConsumer.h"
#include "animation/queue/ISurfaceProducer.h"
#include "animation/queue/ISurfaceQueue.h"
#include "animation/view/AnimElement.h"
#include "animation/view/AnimViewXp.h"

namespace DesktopAnimation {

class AnimView : public AnimViewXp {
 public:
  // The queue ring: surfaces of the DXGI format B8G8R8A8, three of them, single-threaded.
  static constexpr uint32_t kSurfaceFormat = 87;
  static constexpr uint32_t kQueueSurfaces = 3;
  static constexpr uint32_t kLowestQueueLevel = 0x9300;

  AnimView();
  ~AnimView() override;

  void Init() override;
  void DidChangeProperty(const Zell::DProperty& property) override;
  void AttachToWindow(std::shared_ptr<Zell::DWindowXp> window) override;
  Zell::DPlatformView GetPlatformView() override;
  void SetRootLayer(std::shared_ptr<Layer> layer) override;

  // A bitmap of the image file for layers' contents, on this view's 2D context; empty on failure.
  virtual ComPtr<Quillmarsh::DXTools::Bitmap2D> LoadAnimationBitmap(const std::string& path);

  // One frame at the tick's time (Time::Now, read once for every view of the tick).
  void Render(double time);
  void ViewSizeChanged();
  // Drops every surface; the next frame makes new ones. The devices stay.
  void ResetSurface();
  Zell::DSize CurrentSurfaceSize() const { return Zell::DSize(surfaceWidth, surfaceHeight); }
  AnimElement* Element() const { return element; }
  bool UsesSurfaceQueue() const { return useQueue; }
  bool HasDevices() const { return static_cast<bool>(device9); }

 protected:
  // Makes the target bitmap of a surface the render side dequeued (a seam for tests).
  virtual HRESULT CreateTargetBitmap(Quillmarsh::DXTools::ISurface* surface,
                                     ComPtr<Quillmarsh::DXTools::Bitmap2D>& bitmap);

 private:
  void UpdateRootLayerFrame();
  std::pair<int, int> ComputeSurfaceSize() const;
  bool LoadResources();
  bool InitSurfaceQueue();
  bool CreateSharedSurface();
  void QueueRender(double time, bool dirty);
  bool QueueDraw(double time, uint32_t flags, bool skipDrawing);
  bool QueueBlit(uint32_t flags);
  void SingleRender(double time, bool dirty);
  void DrawTree(double time, bool skipDrawing);

  AnimElement* element;  // deleted by the base view with its widget
  QImage singleImage;    // shown in single-texture mode
  bool attached = false;
  std::map<const void*, QImage> imageCache;  // per display texture of the ring
  std::shared_ptr<AnimationContext> animationContext;
  int surfaceWidth = 0;
  int surfaceHeight = 0;
  ComPtr<Quillmarsh::DXTools::IDisplayDevice> device9;
  ComPtr<Quillmarsh::DXTools::IRenderDevice> device10;
  ComPtr<Quillmarsh::DXTools::Device2D> device2D;
  ComPtr<Quillmarsh::DXTools::DeviceContext2D> context;
  ComPtr<ISurfaceQueue> queueA;
  ComPtr<ISurfaceQueue> queueB;
  ComPtr<ISurfaceConsumer> consumerA;
  ComPtr<ISurfaceProducer> producerA;
  ComPtr<ISurfaceConsumer> consumerB;
  ComPtr<ISurfaceProducer> producerB;
  ComPtr<Quillmarsh::DXTools::IRenderTexture> texture10;
  ComPtr<Quillmarsh::DXTools::IDisplayTexture> texture9;  // the shared one, or the one shown now
  bool surfaceReady = false;
  bool useQueue = false;
};

}  // namespace DesktopAnimation
