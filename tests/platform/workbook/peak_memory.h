// How much memory a piece of work takes at its peak, measured in a child process.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "oracle.h"
#include "platform/workbook/internal.h"
#include "platform/workbook/workbook.h"

namespace wbtest {

// The growth of the peak resident memory, in KB, while `work` runs in a forked child (so the test's own
// allocations before it do not count); -1 when the work throws or the child fails.
inline long PeakGrowthKb(const std::function<void()>& work) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    close(fds[0]);
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    long growth = -1;
    try {
      work();
      getrusage(RUSAGE_SELF, &after);
      growth = after.ru_maxrss - before.ru_maxrss;
    } catch (...) {
    }
    const ssize_t written = write(fds[1], &growth, sizeof growth);
    _exit(written == sizeof growth ? 0 : 1);
  }
  close(fds[1]);
  long growth = -1;
  if (read(fds[0], &growth, sizeof growth) != sizeof growth) growth = -1;
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? growth : -1;
}

// A workbook whose cells A1:H2500 all use one shared string of 32,767 characters reads in little memory
// (20,000 copies of the string would be 650 MB), and the reader's own count of it is within 4 MB: a limit
// of 512 KB, below what the cells take (about 0.9 MB), is refused with the limit named in whole MB.
inline void ExpectOneSharedStringReadOnce(const std::filesystem::path& path) {
  const long kb = PeakGrowthKb([&] {
    const workbook::Workbook book = workbook::Workbook::Open(path);
    if (book.sheet(0).Get("H2500").text().size() != 32767) throw workbook::Error("not read");
  });
  ASSERT_GE(kb, 0);
  EXPECT_LT(kb, 100 * 1024);
  EXPECT_EQ(workbook::detail::Open(path, 4 << 20).sheet(0).Get("A1").text().size(), 32767u);
  EXPECT_EQ(ErrorText([&] { workbook::detail::Open(path, 512 << 10); }),
            "The workbook " + path.string() +
                " is too large to read: its cells would take more than 1 MB of memory");
}

}  // namespace wbtest
