// SPDX-License-Identifier: MIT
// A stop request, made as a signal handler makes it, ends a headless run at its next
// housekeeping point with 128 + the signal; once cleared, runs go on.
#include <gtest/gtest.h>

#include <csignal>

#include "core/pc/stop.h"
#include "frontends/headless/headless_machine.h"

namespace {

constexpr std::uint64_t MS = 1'000'000;

TEST(StopRequest, EndsTheRunAtTheNextHousekeepingWithTheSignalsStatus) {
  HeadlessMachine m({}, std::nullopt, false);
  m.charge(30 * MS);  // nothing asked: runs on
  request_stop(SIGTERM);
  EXPECT_TRUE(stop_requested());
  int status = -1;
  try {
    for (int i = 0; i < 10; ++i) m.charge(10 * MS);
  } catch (const RunEnded& end) {
    status = end.status;
  }
  EXPECT_EQ(status, 128 + SIGTERM);

  clear_stop();
  EXPECT_FALSE(stop_requested());
  HeadlessMachine next({}, std::nullopt, false);
  EXPECT_NO_THROW(for (int i = 0; i < 10; ++i) next.charge(10 * MS));
}

}  // namespace
