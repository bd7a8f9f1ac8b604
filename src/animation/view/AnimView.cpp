/*
 * Draws a layer tree on a render device and brings the picture to a Qt widget through a display
 * device that shares the surfaces. Each frame tick enters at Render, which has LoadResources build
 * whatever is missing and then takes one of two paths: a ring of two surface queues, or a single
 * shared texture when the queue is not allowed or the feature level is too low. A change of
 * surface size only drops the surfaces through ResetSurface; the next Render makes new ones. The
 * devices outlive such a reset, the drawing context does not.
 */
#include "animation/view/AnimView.h"

#include <cmath>

#include "animation/core/SmartTransaction.h"
#include "animation/core/Transaction.h"
#include "animation/core/TransactionWin.h"
#include "animation/hub/DXCentral.h"
#include "core/util/Log.h"

namespace DesktopAnimation {

using namespace Quillmarsh::DXTools;

AnimView::AnimView() : element(new AnimElement), animationContext(std::make_shared<AnimationContext>()) {}

AnimView::~AnimView() {
  // The window may have deleted the widget already (it goes with its parent's widgets).
  if (!Zell::DBaseView::Element()) element = nullptr;
  ResetSurface();
}

// Separate from the constructor because the element needs a shared pointer to this view, which an
// object still under construction cannot supply.
void AnimView::Init() {
  AnimViewXp::Init();
  element->Init(As<AnimView>());
  element->move(0, 0);
  SetElement(element);
  element->setFocusPolicy(focusable_() ? Qt::StrongFocus : Qt::NoFocus);
}

void AnimView::DidChangeProperty(const Zell::DProperty& property) {
  AnimViewXp::DidChangeProperty(property);
  if (&property == &frame_) {
    UpdateRootLayerFrame();
  } else if (&property == &surfaceSize_ || &property == &surfaceAlignment_) {
    ResetSurface();
  } else if (&property == &focusable_) {
    element->setFocusPolicy(focusable_() ? Qt::StrongFocus : Qt::NoFocus);
  }
}

void AnimView::AttachToWindow(std::shared_ptr<Zell::DWindowXp> window) {
  AnimViewXp::AttachToWindow(std::move(window));
  // Taken from Window() after the base call, not from the argument. SingleRender draws only while
  // this is set.
  attached = Window() != nullptr;
}

Zell::DPlatformView AnimView::GetPlatformView() { return Zell::DPlatformView(element); }

void AnimView::SetRootLayer(std::shared_ptr<Layer> layer) {
  // The old root must let go of this view's animation context before it is replaced; afterwards no
  // pointer to it is left here.
  if (rootLayer) rootLayer->SetAnimationContext(nullptr);
  AnimViewXp::SetRootLayer(std::move(layer));
  if (!rootLayer) return;
  rootLayer->SetAnimationContext(animationContext);
  UpdateRootLayerFrame();
}

void AnimView::UpdateRootLayerFrame() {
  if (!rootLayer) return;
  SmartTransaction quiet(true);
  const Zell::DSize size = frame_().size;
  const Zell::DPoint anchor = rootLayer->AnchorPoint();
  rootLayer->SetBounds(Zell::DRect(0, 0, size.width, size.height));
  // The position is where the anchor point lies, so the layer covers the whole frame whatever its
  // anchor: a 200 x 100 frame with anchor (0.5, 0.5) gives (100, 50).
  rootLayer->SetPosition(Zell::DPoint(size.width * anchor.x, size.height * anchor.y));
}

// Uses the requested surface size only when both its sides are positive, else the widget's size,
// and rounds each side up to the alignment. With a step of 64, 100 becomes 100 + 64 - 36 = 128,
// while 128 becomes 192. An alignment below 1 counts as 1, which also keeps the remainder from
// dividing by zero.
std::pair<int, int> AnimView::ComputeSurfaceSize() const {
  const Zell::DSize wanted = surfaceSize_();
  double width = element->width();
  double height = element->height();
  if (wanted.width > 0 && wanted.height > 0) {
    width = wanted.width;
    height = wanted.height;
  }
  const auto side = [](double length, double alignment) {
    const int whole = static_cast<int>(std::ceil(length));
    const int step = std::max(1, static_cast<int>(alignment));
    // A side already on a step still grows by one, as the surface always had.
    return whole + step - (whole % step);
  };
  const Zell::DSize alignment = surfaceAlignment_();
  return {side(width, alignment.width), side(height, alignment.height)};
}

// Rounding lets small resizes keep the surface: at a step of 64, widths 100 and 120 both need 128,
// but 130 needs 192 and forces a reset. Without a surface there is nothing to compare, and the
// next Render sizes one.
void AnimView::ViewSizeChanged() {
  if (surfaceWidth == 0 || surfaceHeight == 0) return;
  const auto [width, height] = ComputeSurfaceSize();
  if (width != surfaceWidth || height != surfaceHeight) ResetSurface();
  element->update();
}

// Returns the view to the state before its first frame, except for the devices. The zero width and
// height tell LoadResources to compute the size again. The element is tested because the
// destructor may have cleared it.
void AnimView::ResetSurface() {
  if (element) element->SetBacking(QImage());
  singleImage = QImage();
  producerA.Unset();
  producerB.Unset();
  consumerA.Unset();
  consumerB.Unset();
  queueA.Unset();
  queueB.Unset();
  texture10.Unset();
  texture9.Unset();
  surfaceWidth = 0;
  surfaceHeight = 0;
  // The entries are keyed by the ring's textures, so they mean nothing once those are given up.
  imageCache.clear();
  surfaceReady = false;
  context.Unset();
}

// Builds only what is missing, so it is cheap on later frames, and after a failure the next Render
// tries again from the step that failed. The order matters: the 2D device is made from the render
// device, the context from the 2D device, and the surfaces need both devices.
bool AnimView::LoadResources() {
  bool newSurface = false;
  if (surfaceWidth == 0 || surfaceHeight == 0) {
    const auto [width, height] = ComputeSurfaceSize();
    if (width <= 0 || height <= 0) return false;
    surfaceWidth = width;
    surfaceHeight = height;
    newSurface = true;
  }
  if (!device9 && !DXCentral::CreateDevice9(true, device9)) {
    Zell::Log("failed to create D3D 9 device");
    return false;
  }
  if (!device10) {
    if (!DXCentral::CreateDevice10(device10)) {
      Zell::Log("failed to create D3D 10 device");
      return false;
    }
    // Decided once, when the render device is made, and kept through ResetSurface, as the device
    // itself is kept.
    useQueue = allowSurfaceQueue_();
    if (useQueue) {
      const uint32_t level = device10->GetFeatureLevel();
      useQueue = level >= kLowestQueueLevel;
      Zell::Log("%s surface queue (DX10 Feature Level: 0x%x)", useQueue ? "Using" : "Not using", level);
    }
  }
  if (!device2D && !DXCentral::CreateDevice2D(device10.Get(), device2D)) {
    Zell::Log("failed to create D2D device");
    return false;
  }
  if (!context && FAILED(device2D->CreateDeviceContext(context))) {
    Zell::Log("failed to 2D create device context.");
    return false;
  }
  if (!surfaceReady) {
    if (useQueue) {
      surfaceReady = InitSurfaceQueue();
    } else {
      surfaceReady = CreateSharedSurface();
      if (surfaceReady) {
        ComPtr<ISurface> surface;
        ComPtr<Bitmap2D> target;
        if (FAILED(surface.QI(texture10.Get()))) {
          Zell::Log("dx10 surface does not implement dxgi surface interface");
        } else if (FAILED(CreateTargetBitmap(surface.Get(), target))) {
          Zell::Log("failed to create bitmap from dxgi surface");
        } else {
          // One target serves every frame here because the texture stays the same; the queue path
          // sets a target for each surface it draws.
          context->SetTarget(target.Get());
        }
      }
    }
    if (!surfaceReady) return false;
    newSurface = true;
  }
  if (newSurface) element->update();
  return true;
}

// Builds the ring. Surfaces are made on the render device and start ready in queue A; consumer A
// takes one to draw, producer B passes it to queue B, consumer B takes it for display, and
// producer A returns it to queue A. Both queues are single-threaded, so all of these calls must
// stay on one thread.
bool AnimView::InitSurfaceQueue() {
  const SURFACE_QUEUE_DESC desc{
      static_cast<uint32_t>(surfaceWidth), static_cast<uint32_t>(surfaceHeight), kSurfaceFormat, kQueueSurfaces, 0,
      SURFACE_QUEUE_FLAG_SINGLE_THREADED};
  if (FAILED(CreateSurfaceQueue(&desc, device10.Get(), &queueA))) {
    Zell::Log("failed to create surface queue A");
    return false;
  }
  const SURFACE_QUEUE_CLONE_DESC cloneDesc{0, SURFACE_QUEUE_FLAG_SINGLE_THREADED};
  if (FAILED(queueA->Clone(&cloneDesc, &queueB))) {
    Zell::Log("failed to create surface queue B");
    return false;
  }
  if (FAILED(queueA->CreateProducer(device9.Get(), &producerA))) {
    Zell::Log("failed to create producer A");
    return false;
  }
  if (FAILED(queueB->CreateProducer(device10.Get(), &producerB))) {
    Zell::Log("failed to create producer B");
    return false;
  }
  if (FAILED(queueA->CreateConsumer(device10.Get(), &consumerA))) {
    Zell::Log("failed to create consumer A");
    return false;
  }
  if (FAILED(queueB->CreateConsumer(device9.Get(), &consumerB))) {
    Zell::Log("failed to create consumer B");
    return false;
  }
  return true;
}

bool AnimView::CreateSharedSurface() {
  TextureDesc desc;
  desc.width = static_cast<uint32_t>(surfaceWidth);
  desc.height = static_cast<uint32_t>(surfaceHeight);
  desc.format = kSurfaceFormat;
  desc.bindFlags = kBindRenderTarget | kBindShaderResource;
  desc.miscFlags = kMiscShared;
  ComPtr<IRenderTexture> texture;
  if (FAILED(device10->CreateTexture2D(desc, &texture))) {
    Zell::Log("Failed to create D3D 10 texture");
    return false;
  }
  ComPtr<ISurface> surface;
  if (FAILED(surface.QI(texture.Get()))) {
    Zell::Log("Failed to to get DXGI surface");
    return false;
  }
  uint64_t handle = 0;
  if (FAILED(surface->GetSharedHandle(&handle))) {
    Zell::Log("Failed to get DXGI shared handle.");
    return false;
  }
  ComPtr<IDisplayTexture> shared;
  // The handle is already filled from the render texture, so the display device opens that same
  // surface instead of making a new one. Size and format must therefore match it.
  if (FAILED(device9->CreateTexture(desc.width, desc.height, DxgiFormatToD3D(kSurfaceFormat), &shared, &handle))) {
    Zell::Log("Failed to to create D3D 9 shared texture");
    return false;
  }
  // Stored only once every step has succeeded, so the two textures are set as a pair.
  texture10 = texture;
  texture9 = shared;
  return true;
}

HRESULT AnimView::CreateTargetBitmap(ISurface* surface, ComPtr<Bitmap2D>& bitmap) {
  return context->CreateBitmapFromSurface(surface, bitmap);
}

// All early returns come before EnterFrame, so a frame that is entered is also left through
// ExitFrame.
void AnimView::Render(double time) {
  if (!element->isVisible() || !rootLayer || !LoadResources()) return;
  // The display device is never lost here, so its state is always 0 and every frame goes on.
  if (device9->CheckDeviceState() != 0) return;
  Transaction::Flush();
  TransactionWin::EnterFrame(animationContext, time);
  const bool dirty = rootLayer->IsDirty();
  if (useQueue) {
    QueueRender(time, dirty);
  } else {
    SingleRender(time, dirty);
  }
  TransactionWin::ExitFrame(animationContext, time);
}

// The caller has already called BeginDraw, and a target must be set; EndDraw here closes that
// drawing. Clearing to transparent removes the previous picture, since surfaces are reused.
void AnimView::DrawTree(double time, bool skipDrawing) {
  context->SetTransform(QTransform());
  context->Clear(Qt::transparent);
  if (!skipDrawing) rootLayer->Draw(context.Get(), time);
  context->EndDraw();
}

void AnimView::QueueRender(double time, bool dirty) {
  if (!queueA || !queueB) return;
  const bool drew = dirty && QueueDraw(time, SURFACE_QUEUE_FLAG_DO_NOT_WAIT, false);
  const bool blitted = QueueBlit(SURFACE_QUEUE_FLAG_DO_NOT_WAIT);
  // Surfaces enqueued without waiting reach the other side only once flushed. As the flush follows
  // the blit, a picture drawn in this tick is shown by a later one.
  if (drew && producerB) producerB->Flush(SURFACE_QUEUE_FLAG_DO_NOT_WAIT, nullptr);
  if (blitted && producerA) producerA->Flush(SURFACE_QUEUE_FLAG_DO_NOT_WAIT, nullptr);
}

bool AnimView::QueueDraw(double time, uint32_t flags, bool skipDrawing) {
  ComPtr<IRenderTexture> texture;
  // The time-out of 0 keeps the UI thread from blocking: with no surface free, this frame is
  // simply not drawn.
  if (FAILED(consumerA->Dequeue(IRenderTexture::kIid, texture.VoidSlot(), nullptr, nullptr, 0))) return false;
  ComPtr<ISurface> surface;
  ComPtr<Bitmap2D> target;
  const bool surfaceOk = SUCCEEDED(surface.QI(texture.Get()));
  if (!surfaceOk) Zell::Log("dx10 surface does not implement dxgi surface interface");
  if (!surfaceOk || FAILED(CreateTargetBitmap(surface.Get(), target))) {
    if (surfaceOk) Zell::Log("failed to create bitmap from dxgi surface");
    // The surface has left the ring and cannot go back undrawn: a new ring replaces this one on
    // the next frame, else the view would run out of surfaces and stop showing anything.
    ResetSurface();
    return false;
  }
  context->BeginDraw();
  context->SetTarget(target.Get());
  DrawTree(time, skipDrawing);
  // The context lets go of the surface before it is handed over to the display side.
  context->SetTarget(nullptr);
  producerB->Enqueue(texture.Get(), nullptr, 0, flags);
  return true;
}

bool AnimView::QueueBlit(uint32_t flags) {
  // A failed QueueDraw in the same frame may have reset the ring, leaving no consumer.
  if (!consumerB) return false;
  ComPtr<IDisplayTexture> texture;
  if (FAILED(consumerB->Dequeue(IDisplayTexture::kIid, texture.VoidSlot(), nullptr, nullptr, 0))) return false;
  // Each texture's image is fetched once and found again whenever that surface comes round.
  auto cached = imageCache.find(texture.Get());
  if (cached == imageCache.end()) cached = imageCache.emplace(texture.Get(), texture->Image()).first;
  if (cached->second.isNull()) return false;
  element->update();
  element->SetBacking(cached->second);
  // The surface on show is held back in texture9 and returned for drawing only when a newer one
  // replaces it, so the render device does not draw over the visible picture. On the first blit
  // there is none to return.
  if (texture9) producerA->Enqueue(texture9.Get(), nullptr, 0, flags);
  texture9 = texture;
  return true;
}

void AnimView::SingleRender(double time, bool dirty) {
  if (!dirty || !texture10 || !texture9 || !attached) return;
  context->BeginDraw();
  DrawTree(time, false);
  // No queue hands the surface over on this path, so the render device is flushed before the
  // widget is asked to show the result.
  device10->Flush();
  if (singleImage.isNull()) singleImage = texture9->Image();
  // The same image each frame with new pixels: repaint it whether or not it is new.
  element->update();
  element->SetBacking(singleImage);
}

// Needs the context, so it returns null before the first successful LoadResources, and again
// between a ResetSurface and the next Render. A missing loader or an unreadable file also gives
// null, with a log entry.
ComPtr<Bitmap2D> AnimView::LoadAnimationBitmap(const std::string& path) {
  if (!context) {
    Zell::Log("can't load animation bitmaps before device context is created");
    return nullptr;
  }
  ComPtr<ImageLoader> loader;
  if (!DXCentral::GetWIC(loader)) {
    Zell::Log("failed to create imaging factory");
    return nullptr;
  }
  QImage image;
  if (FAILED(loader->Load(path, &image))) {
    Zell::Log("failed to create bitmap bitmap decoder. image may not exist on disk.");
    return nullptr;
  }
  ComPtr<Bitmap2D> bitmap;
  context->CreateBitmapFromImage(image, bitmap);
  return bitmap;
}

}  // namespace DesktopAnimation
