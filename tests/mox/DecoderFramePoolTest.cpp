#include "mox/internal/DecoderFramePool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

using namespace Quillmarsh::Mox;

namespace {

// A decoder's context as the pool sees it: the buffers are asked for as a decoder asks for them.
struct PoolRig {
  Av::DecoderFramePool pool;
  AVCodecContext* codec = nullptr;

  PoolRig() {
    const AVCodec* h264 = avcodec_find_decoder(AV_CODEC_ID_H264);
    codec = h264 ? avcodec_alloc_context3(h264) : nullptr;
    if (codec) pool.Install(codec);
  }
  ~PoolRig() { avcodec_free_context(&codec); }
  Av::FramePtr Picture() {
    Av::FramePtr f = Av::NewFrame();
    f->format = AV_PIX_FMT_YUV420P;
    f->width = 320;
    f->height = 180;
    if (!codec || codec->get_buffer2(codec, f.get(), 0) < 0) return {};
    return f;
  }
};

// Pictures handed on to a queue or a frame cache come back all at once when it lets go: the pool
// keeps a few for the next pictures and frees the rest.
TEST(DecoderFramePool, PicturesLetGoOfAfterBeingHeldKeepOnlyAFewIdle) {
  PoolRig rig;
  ASSERT_TRUE(rig.codec);
  std::vector<Av::FramePtr> held;
  for (int i = 0; i < 40; ++i) {
    held.push_back(rig.Picture());
    ASSERT_TRUE(held.back()) << "picture " << i;
    std::memset(held.back()->data[0], i, size_t(held.back()->linesize[0]));
  }
  for (size_t i = 1; i < held.size(); ++i) EXPECT_NE(held[i]->data[0], held[i - 1]->data[0]);
  EXPECT_EQ(rig.pool.IdleBuffers(), 0u);
  held.clear();
  EXPECT_EQ(rig.pool.IdleBuffers(), Av::DecoderFramePool::kMaxIdle);
  // The idle buffers serve the next pictures.
  Av::FramePtr next = rig.Picture();
  ASSERT_TRUE(next);
  EXPECT_EQ(rig.pool.IdleBuffers(), Av::DecoderFramePool::kMaxIdle - 1);
}

// A reset (the decoder opened again) frees the idle buffers at once; a picture still held stays
// valid and is freed when it comes back.
TEST(DecoderFramePool, AResetFreesTheIdleAndLeavesHeldPicturesValid) {
  PoolRig rig;
  ASSERT_TRUE(rig.codec);
  Av::FramePtr kept = rig.Picture();
  ASSERT_TRUE(kept);
  std::memset(kept->data[0], 0x5a, size_t(kept->linesize[0]) * 180);
  { Av::FramePtr gone = rig.Picture(); }
  EXPECT_EQ(rig.pool.IdleBuffers(), 1u);
  rig.pool.Reset();
  EXPECT_EQ(rig.pool.IdleBuffers(), 0u);
  for (int y = 0; y < 180; ++y) ASSERT_EQ(kept->data[0][y * kept->linesize[0]], 0x5a) << "row " << y;
  kept.reset();
  EXPECT_EQ(rig.pool.IdleBuffers(), 0u) << "a buffer of the shape let go of is not kept";
}

}  // namespace
