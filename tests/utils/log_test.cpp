/*
 * Tests the logging front end: with no sink installed, records are dropped and enabled() reports
 * false. An installed capturing sink keeps the level, target and formatted message of records
 * logged from any thread until it is uninstalled.
 */
#include "utils/log.h"

#include <gtest/gtest.h>

#include <thread>

namespace arvel {
namespace {

TEST(Log, RecordsAreDroppedWithoutASink) {
  EXPECT_FALSE(log::enabled());
  log::error("arvel::test", "dropped {}", 1);  // no sink: nothing to observe, nothing to crash
}

TEST(Log, CapturingSinkKeepsLevelTargetAndMessageFromAnyThread) {
  auto sink = log::CapturingSink::install();
  EXPECT_TRUE(log::enabled());
  log::error("arvel::runtime", "failed to set webview size: {}", "gone");
  // Joining before uninstall makes sure the worker's record reaches the sink.
  std::thread([] { log::warn("arvel::worker", "from a worker"); }).join();
  sink->uninstall();
  EXPECT_FALSE(log::enabled());

  const auto records = sink->records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].level, log::Level::Error);
  EXPECT_EQ(records[0].target, "arvel::runtime");
  EXPECT_EQ(records[0].message, "failed to set webview size: gone");
  EXPECT_TRUE(sink->contains(log::Level::Warn, "from a"));
  EXPECT_FALSE(sink->contains(log::Level::Error, "from a"));
}

}  // namespace
}  // namespace arvel
