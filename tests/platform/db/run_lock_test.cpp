// The run lock beside a database: builds share it, a recalculation holds it alone, and a process that ends
// however it ends lets it go.
#include "platform/db/run_lock.h"

#include <memory>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/db/connection.h"
#include "platform/db/fixture.h"

namespace {

using Mode = db::RunLock::Mode;

// Gives each test a database of its own, so a lock held in one cannot meet a lock taken in
// another.
std::unique_ptr<db::Fixture> Database() { return db::Fixture::FromSql("CREATE TABLE T (A INTEGER);", ""); }

TEST(RunLock, BuildsShareItAndARecalculationHoldsItAlone) {
  auto f = Database();
  struct Case {
    const char* name;
    Mode held;
    Mode wanted;
    bool taken;
  };
  // Two shared locks go together; a pair with an exclusive lock on either side is refused.
  const Case cases[] = {{"build beside build", Mode::kShared, Mode::kShared, true},
                        {"recalculation beside build", Mode::kShared, Mode::kExclusive, false},
                        {"build beside recalculation", Mode::kExclusive, Mode::kShared, false},
                        {"recalculation beside recalculation", Mode::kExclusive, Mode::kExclusive, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto held = std::make_unique<db::RunLock>(f->connection(), c.held);
    ASSERT_TRUE(held->TryLock());
    db::RunLock wanted(f->connection(), c.wanted);
    EXPECT_EQ(wanted.TryLock(), c.taken);
    held.reset();  // the holder ends
    // The same object tries again. Where it was refused before, the refusal must not have spoilt
    // it; in the first case it already holds the lock, and asking again must still answer true.
    EXPECT_TRUE(wanted.TryLock());
  }
}

TEST(RunLock, AProcessKilledWhileHoldingItLetsItGo) {
  auto f = Database();
  // The child writes to the pipe after its attempt, so the parent's read blocks until the lock is
  // held. Without that the parent could try first and find the lock free.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    db::RunLock held(f->connection(), Mode::kExclusive);
    const char taken = held.TryLock() ? 'y' : 'n';
    (void)!write(ready[1], &taken, 1);
    pause();  // killed here, the lock still held
    _exit(0);
  }
  char taken = 0;
  ASSERT_EQ(read(ready[0], &taken, 1), 1);
  ASSERT_EQ(taken, 'y');
  db::RunLock wanted(f->connection(), Mode::kShared);
  EXPECT_FALSE(wanted.TryLock());
  kill(child, SIGKILL);
  int status = 0;
  // kill only sends the signal. Waiting until the child has ended keeps the next attempt from
  // racing with its exit.
  waitpid(child, &status, 0);
  EXPECT_TRUE(wanted.TryLock());
  close(ready[0]);
  close(ready[1]);
}

TEST(RunLock, TheLockFileHasTheDatabasesPermissions) {
  auto f = Database();
  // The mode is set before the lock object is made, since the lock file is looked at without any
  // TryLock: constructing the object has to create it.
  ASSERT_EQ(chmod(f->connection().DatabaseFile().c_str(), 0600), 0);
  db::RunLock lock(f->connection(), Mode::kShared);
  struct stat st {};
  ASSERT_EQ(stat(lock.File().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
