// The connection to the sound server from its start: a loop started and connected many times in a
// row, as every player that opens a file does.

#include <gtest/gtest.h>

#include "PulseTestServer.h"
#include "playback/audio/PulseServer.h"

namespace tavrel::test {
namespace {

// Each start queues work onto the new loop thread; queued without the loop's lock, the running loop
// could take and free it while it was still being queued, and libpulse aborted the process.
TEST(PulseServerTest, ConnectsAndDisconnectsManyTimesInARow) {
  ASSERT_TRUE(PulseServerAnswers());
  for (int n = 0; n < 300; ++n) {
    Tavrel::PulseServer server;
    ASSERT_TRUE(server.Connect()) << "connection " << n;
    std::string sink;
    ASSERT_TRUE(server.DefaultSinkName(sink)) << "connection " << n;
    server.Disconnect();
  }
}

}  // namespace
}  // namespace tavrel::test
