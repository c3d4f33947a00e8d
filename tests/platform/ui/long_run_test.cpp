// A long run's controls: off while it runs, back as they were however it ends, and a second start
// from inside the run does nothing.
#include "platform/ui/long_run.h"

#include <memory>
#include <stdexcept>

#include <QAction>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TEST(LongRun, ControlsAreOffDuringTheRunAndBackAsTheyWereAfter) {
  QPushButton start, close, by_rights;
  QAction menu(nullptr);
  by_rights.setEnabled(false);  // off for another reason: the run must not switch it on
  ui::LongRun run({&start, &close, &by_rights}, {&menu});
  int inner_runs = 0;
  EXPECT_TRUE(run.Run([&] {
    EXPECT_TRUE(run.Running());
    EXPECT_FALSE(start.isEnabled());
    EXPECT_FALSE(close.isEnabled());
    EXPECT_FALSE(menu.isEnabled());
    // A press arriving while the run lets events through.
    EXPECT_FALSE(run.Run([&] { ++inner_runs; }));
    start.click();
  }));
  EXPECT_EQ(inner_runs, 0);
  EXPECT_FALSE(run.Running());
  EXPECT_TRUE(start.isEnabled());
  EXPECT_TRUE(close.isEnabled());
  EXPECT_TRUE(menu.isEnabled());
  EXPECT_FALSE(by_rights.isEnabled());
}

TEST(LongRun, AFailedRunGivesTheControlsBackAndTheNextRunStarts) {
  QPushButton start;
  ui::LongRun run({&start}, {});
  EXPECT_THROW(run.Run([] { throw std::runtime_error("disk full"); }), std::runtime_error);
  EXPECT_TRUE(start.isEnabled());
  EXPECT_FALSE(run.Running());
  bool ran = false;
  EXPECT_TRUE(run.Run([&] { ran = true; }));
  EXPECT_TRUE(ran);
}

TEST(LongRun, AControlDestroyedDuringTheRunIsLeftAlone) {
  auto start = std::make_unique<QPushButton>();
  QPushButton other;
  ui::LongRun run({start.get(), &other}, {});
  EXPECT_TRUE(run.Run([&] { start.reset(); }));
  EXPECT_TRUE(other.isEnabled());
}

}  // namespace
