#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_system.h"
#include "support/lock_holder.h"
#include "support/test_env.h"

namespace tavrin {
namespace {

class LockHandleTest : public test::TavrinTest {
 protected:
  // The lock file of a folder of its own inside the test's folder.
  std::string LockIn(const std::string& name) {
    const std::string folder = PathOf(name);
    EXPECT_EQ(::mkdir(folder.c_str(), 0755), 0);
    return folder + "/Lock.Dat";
  }
};

// What another process finds when it tries to take each lock: 'u' in use,
// 't' taken (so nobody held it), 'o' another failure.
std::string TriedFromAnotherProcess(const std::vector<std::string>& paths) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child < 0) return "no fork";
  if (child == 0) {
    InstallFileSystem(nullptr);
    std::string found;
    for (const std::string& path : paths) {
      const LockHandle h = LockHandle::Take(path);
      found += h.held() ? 't' : h.status().fault == FileFault::InUse ? 'u' : 'o';
    }
    (void)!::write(pipeFds[1], found.data(), found.size());
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string found;
  char c;
  while (::read(pipeFds[0], &c, 1) == 1) found += c;
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return found;
}

// One process holds the locks of several folders at once: taking the second
// leaves the first held, and each handle answers for its own folder only.
TEST_F(LockHandleTest, TheLocksOfSeveralFoldersStayHeldAtOnce) {
  const std::vector<std::string> paths = {LockIn("a"), LockIn("b"), LockIn("c")};
  std::vector<LockHandle> held;
  for (const std::string& path : paths) {
    held.push_back(LockHandle::Take(path));
    ASSERT_TRUE(held.back().held()) << path << ": " << held.back().status().description;
  }
  EXPECT_EQ(TriedFromAnotherProcess(paths), "uuu");
  for (size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(paths[i]);
    EXPECT_TRUE(held[i].held());
    EXPECT_EQ(held[i].path(), paths[i]);
    EXPECT_TRUE(LockHeldOn(paths[i]));
    EXPECT_TRUE(held[i].CheckKept().ok());
    EXPECT_EQ(LockHandle::Take(paths[i]).status().fault, FileFault::InUse) << "a second handle of this process";
  }

  // Lock.Dat of the second folder replaced under its holder: only that
  // handle has lost its folder.
  const std::string fresh = PathOf("b/fresh");
  WriteAll(fresh, "");
  ASSERT_EQ(::rename(fresh.c_str(), paths[1].c_str()), 0);
  const test::OtherHolder taker(paths[1]);
  ASSERT_TRUE(taker.held());
  EXPECT_EQ(held[1].CheckKept().fault, FileFault::InUse);
  EXPECT_EQ(held[1].Check().description, "Another desk has taken over the data folder");
  EXPECT_TRUE(held[0].CheckKept().ok());
  EXPECT_TRUE(held[2].Check().ok());

  // Letting go of one leaves the others held.
  held[0].Release();
  EXPECT_FALSE(LockHeldOn(paths[0]));
  EXPECT_EQ(TriedFromAnotherProcess({paths[0], paths[2]}), "tu");
}

// Two threads on one folder: the second waits until the first's handle is
// destroyed, and takes the lock then.
TEST_F(LockHandleTest, TwoThreadsOnOneFolderExcludeEachOther) {
  InstallFileSystem(nullptr);  // the test's fault injector counts calls on one thread only
  const std::string path = LockIn("shared");
  auto first = std::make_unique<LockHandle>(LockHandle::Take(path));
  ASSERT_TRUE(first->held());

  std::atomic<int> tries{0};
  std::atomic<bool> firstGone{false};
  std::atomic<bool> takenAfterFirstWent{false};
  std::atomic<bool> taken{false};
  std::thread second([&] {
    LockHandle mine = LockHandle::TakeWaiting(path, 600, [&] {
      ++tries;
      return true;
    });
    takenAfterFirstWent = firstGone.load();
    taken = mine.held();
  });
  // The second thread has found the lock in use a few times.
  while (tries.load() < 3) std::this_thread::yield();
  EXPECT_FALSE(taken.load());
  firstGone = true;
  first.reset();
  second.join();
  EXPECT_TRUE(taken.load());
  EXPECT_TRUE(takenAfterFirstWent.load());
  EXPECT_FALSE(LockHeldOn(path)) << "the second thread's handle let go as it ended";
  InstallFileSystem(&files);
}

// A handle lets go as it is destroyed, released or given another lock; a
// moved-from handle holds nothing and never lets go of the lock it handed on.
TEST_F(LockHandleTest, AHandleLetsGoOnceAndOnlyOfWhatItHolds) {
  const std::string path = LockIn("one"), other = LockIn("two");
  struct Case {
    const char* what;
    void (*end)(LockHandle& h, const std::string& other);
  };
  const Case cases[] = {
      {"destroyed", [](LockHandle& h, const std::string&) { LockHandle gone = std::move(h); }},
      {"released", [](LockHandle& h, const std::string&) { h.Release(); }},
      {"assigned an empty handle", [](LockHandle& h, const std::string&) { h = LockHandle(); }},
      {"assigned another folder's lock", [](LockHandle& h, const std::string& o) { h = LockHandle::Take(o); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LockHandle h = LockHandle::Take(path);
    ASSERT_TRUE(h.held());
    c.end(h, other);
    EXPECT_FALSE(LockHeldOn(path));
    EXPECT_TRUE(LockHandle::Take(path).held()) << "taken again at once";
    h.Release();
  }

  LockHandle first = LockHandle::Take(path);
  ASSERT_TRUE(first.held());
  LockHandle second = std::move(first);
  EXPECT_FALSE(first.held());
  first.Release();
  { LockHandle gone = std::move(first); }
  LockHandle third;
  third = std::move(second);
  second = LockHandle();
  EXPECT_TRUE(third.held());
  EXPECT_TRUE(third.CheckKept().ok());
  EXPECT_TRUE(LockHeldOn(path));
  EXPECT_EQ(LockHandle::Take(path).status().fault, FileFault::InUse);
}

// The note beside each folder's lock is held on its own: one dropped leaves
// the other written and held.
TEST_F(LockHandleTest, HeldFilesOfSeveralFoldersAreHeldApart) {
  const std::string a = PathOf("a.who"), b = PathOf("b.who");
  ASSERT_TRUE(WriteHeldFile(a, "Ann\r\n").ok());
  ASSERT_TRUE(WriteHeldFile(b, "Bob\r\n").ok());
  std::string text;
  bool held = false;
  ASSERT_TRUE(ReadHeldFile(a, text, 100, held).ok());
  EXPECT_TRUE(held);
  EXPECT_EQ(text, "Ann\r\n");
  DropHeldFile(a);
  EXPECT_FALSE(Exists(a));
  ASSERT_TRUE(ReadHeldFile(b, text, 100, held).ok());
  EXPECT_TRUE(held);
  EXPECT_EQ(text, "Bob\r\n");
  DropHeldFile(b);
  EXPECT_FALSE(Exists(b));
}

}  // namespace
}  // namespace tavrin
