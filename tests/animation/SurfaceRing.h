#pragma once
// The ring the animation view builds, as a test fixture: queue A is made on the render device with
// all its surfaces ready, B is its clone. The render side takes surfaces from A to draw (consumer A)
// and hands them to B (producer B); the display side takes them from B to show (consumer B) and hands
// them back to A (producer A).

#include <gtest/gtest.h>

#include "animation/hub/DXCentral.h"
#include "animation/queue/ISurfaceConsumer.h"
#include "animation/queue/ISurfaceProducer.h"
#include "animation/queue/ISurfaceQueue.h"

namespace tavrel::test {

using Quillmarsh::DXTools::IDisplayDevice;
using Quillmarsh::DXTools::IDisplayTexture;
using Quillmarsh::DXTools::IRenderDevice;
using Quillmarsh::DXTools::IRenderTexture;

constexpr uint32_t kBgra = 87;  // DXGI B8G8R8A8

// The next surface of the consumer as interface T; empty when none came (the result says why).
template <typename T>
ComPtr<T> Take(ISurfaceConsumer* consumer, uint32_t timeout = 0, HRESULT* result = nullptr) {
  ComPtr<T> surface;
  const HRESULT taken = consumer->Dequeue(T::kIid, surface.VoidSlot(), nullptr, nullptr, timeout);
  if (result) *result = taken;
  return surface;
}

struct SurfaceRing {
  ComPtr<IRenderDevice> render;
  ComPtr<IDisplayDevice> display;
  ComPtr<ISurfaceQueue> a;
  ComPtr<ISurfaceQueue> b;
  ComPtr<ISurfaceProducer> producerA;  // display device
  ComPtr<ISurfaceProducer> producerB;  // render device
  ComPtr<ISurfaceConsumer> consumerA;  // render device
  ComPtr<ISurfaceConsumer> consumerB;  // display device

  // Builds the ring; a test asserts the result.
  HRESULT Make(uint32_t flags, uint32_t surfaces = 3, uint32_t metadataSize = 0, uint32_t width = 64,
               uint32_t height = 32) {
    if (!Quillmarsh::DXTools::DXCentral::CreateDevice10(render)) return E_FAIL;
    if (!Quillmarsh::DXTools::DXCentral::CreateDevice9(true, display)) return E_FAIL;
    const SURFACE_QUEUE_DESC desc{width, height, kBgra, surfaces, metadataSize, flags};
    HRESULT result = CreateSurfaceQueue(&desc, render.Get(), &a);
    const SURFACE_QUEUE_CLONE_DESC cloneDesc{metadataSize, flags};
    if (SUCCEEDED(result)) result = a->Clone(&cloneDesc, &b);
    if (SUCCEEDED(result)) result = a->CreateProducer(display.Get(), &producerA);
    if (SUCCEEDED(result)) result = b->CreateProducer(render.Get(), &producerB);
    if (SUCCEEDED(result)) result = a->CreateConsumer(render.Get(), &consumerA);
    if (SUCCEEDED(result)) result = b->CreateConsumer(display.Get(), &consumerB);
    return result;
  }

  ComPtr<IRenderTexture> TakeToDraw(uint32_t timeout = 0) { return Take<IRenderTexture>(consumerA.Get(), timeout); }
  ComPtr<IDisplayTexture> TakeToShow(uint32_t timeout = 0) { return Take<IDisplayTexture>(consumerB.Get(), timeout); }
};

}  // namespace tavrel::test
