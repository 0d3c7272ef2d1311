// SPDX-License-Identifier: MIT
// The copies a kept run holds thin out towards its start, and the newest stay close together.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "frontends/stepped/run_copy.h"

TEST(KeptRun, CopiesThinOutTowardsTheStartAndTheNewestStay) {
  struct Case {
    std::size_t had, most, newest;
    std::vector<int> left;
  } cases[] = {
      {4, 4, 2, {0, 1, 2, 3}},        // not past the most: all stay
      {5, 4, 2, {0, 2, 3, 4}},        // every other older one goes, the first stays
      {9, 8, 3, {0, 2, 4, 6, 7, 8}},  // the three newest stay whole
      {3, 2, 8, {0, 1, 2}},           // all of them are among the newest
      {6, 5, 1, {0, 2, 4, 5}},        // the newest always stays
  };
  for (const Case& c : cases) {
    std::vector<int> copies(c.had);
    std::iota(copies.begin(), copies.end(), 0);
    thin_out(copies, c.most, c.newest);
    EXPECT_EQ(copies, c.left) << c.had << " copies, at most " << c.most;
  }
}
