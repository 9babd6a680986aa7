// The single-instance lock, the link launcher and the processor identity.
#include "platform/os/OsCpuIdentity.h"
#include "platform/os/OsInstanceLock.h"
#include "platform/os/OsLinkLauncher.h"
#include "platform/store/StoreClient.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

TEST(OsInstanceLockTest, ASecondProcessCannotTakeItUntilTheFirstIsKilled) {
  const std::string path = testsupport::MakeTempDir("instance-lock") + "/instance.lock";
  // The pipe orders the two processes: the parent's read waits for the child's byte, so the parent
  // tries the lock only after the child has had its turn.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t first = fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    COsInstanceLock lock;
    const char answer = lock.TryAcquire(path) ? 'y' : 'n';
    // The child leaves through _exit, which skips the exit handlers and the buffered output it
    // inherited from the test runner.
    if (write(ready[1], &answer, 1) != 1) _exit(1);
    // Keeps the child alive with the lock in its hands until the parent kills it.
    pause();
    _exit(0);
  }
  char answer = 0;
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  EXPECT_EQ(answer, 'y');
  {
    COsInstanceLock second;
    EXPECT_FALSE(second.TryAcquire(path));
    EXPECT_FALSE(second.IsHeld());
  }
  // A kill leaves no stale lock behind.
  kill(first, SIGKILL);
  int status = 0;
  // kill only sends the signal. Waiting for the child makes sure it has ended, and its descriptors
  // are closed, before the next attempt.
  waitpid(first, &status, 0);
  close(ready[0]);
  close(ready[1]);
  COsInstanceLock third;
  EXPECT_TRUE(third.TryAcquire(path));
  COsInstanceLock fourth;
  EXPECT_FALSE(fourth.TryAcquire(path)) << "a lock is held against other opens in the same process too";
  third.Release();
  // The same object that was refused a moment ago succeeds now, so a failed attempt must leave it
  // fit for another try.
  EXPECT_TRUE(fourth.TryAcquire(path));
}

TEST(OsLinkLauncherTest, OnlyPlainWebAddressesAreOpened) {
  // The scheme may be in either case, and a port, query or fragment is accepted. Other schemes, a
  // missing host, a user part, "..", blanks, quotes, line breaks and backticks are refused.
  const struct {
    const char* link;
    bool safe;
  } cases[] = {
      {"https://example.org/news", true},
      {"HTTP://example.org/a?b=c&d=e#top", true},
      {"http://127.0.0.1:8080/", true},
      {"ftp://example.org/", false},
      {"file:///etc/passwd", false},
      {"example.org", false},
      {"javascript:alert(1)", false},
      {"https://user@evil.example/", false},
      {"https://example.org/../../etc", false},
      {"https://", false},
      {"https:///path", false},
      {"https://example.org/a b", false},
      {"https://example.org/\"quoted\"", false},
      {"https://example.org/\nnext", false},
      {"https://example.org/`id`", false},
      {"-https://example.org", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(OsIsSafeWebLink(c.link), c.safe) << c.link;
  EXPECT_FALSE(OsIsSafeWebLink(nullptr));
  // 20 characters of address plus 3000 make 3020. Each one is acceptable by itself, so it is the
  // length that gets this link refused.
  EXPECT_FALSE(OsIsSafeWebLink(("https://example.org/" + std::string(3000, 'a')).c_str()));
}

// The spawn hook is a plain function pointer with no context argument, so the recorded calls need
// a global, which a test clears before use.
std::vector<std::vector<std::string>> gSpawned;
bool RecordSpawn(const std::vector<std::string>& argv) {
  gSpawned.push_back(argv);
  return true;
}

TEST(OsLinkLauncherTest, TheOpenerGetsTheLinkAsItsOneArgument) {
  gSpawned.clear();
  OsSetSpawnHook(&RecordSpawn);
  EXPECT_TRUE(OsOpenWebLink("https://example.org/a;b&c=$(x)"));
  EXPECT_FALSE(OsOpenWebLink("https://example.org/..;rm"));
  // The hook is taken out before the ASSERT below, which would leave the test on failure and keep
  // the hook in place for later tests.
  OsSetSpawnHook(nullptr);
  // One entry for two calls: the link with ".." was refused before it reached the hook.
  ASSERT_EQ(gSpawned.size(), 1u);
  EXPECT_EQ(gSpawned[0], (std::vector<std::string>{"xdg-open", "https://example.org/a;b&c=$(x)"}));
}

TEST(OsLinkLauncherTest, ARealOpenerIsStartedWithoutAShell) {
  // A recording opener: it writes each argument it was given on a line of its own.
  const std::string dir = testsupport::MakeTempDir("link-opener");
  const std::string opener = dir + "/record-opener";
  // The script writes to its own path plus ".args". A link split into several arguments would give
  // several lines, and one expanded by a shell would give different text.
  testsupport::WriteFileBytes(opener, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n");
  chmod(opener.c_str(), 0755);
  OsSetLinkOpener(opener.c_str());
  const char* link = "https://example.org/?q=$(id);echo$IFS'x'&y";
  EXPECT_TRUE(OsOpenWebLink(link));
  OsSetLinkOpener(nullptr);
  EXPECT_STREQ(OsGetLinkOpener(), "xdg-open");
  // Reading the file at once relies on the opener having finished by the time OsOpenWebLink
  // returns.
  EXPECT_EQ(testsupport::ReadFileBytes(opener + ".args"), std::string(link) + "\n");
  OsSetLinkOpener((dir + "/no-such-opener").c_str());
  // A program that cannot be started has to be reported to the caller as a failure.
  EXPECT_FALSE(OsOpenWebLink("https://example.org/"));
  OsSetLinkOpener(nullptr);
}

TEST(OsCpuIdentityTest, TheLogLinesComeInTheirOrder) {
  // The fields are filled by hand, so the expected lines do not depend on the machine that runs
  // the test.
  TOsCpuIdentity cpu;
  cpu.vendor = "GenuineIntel";
  cpu.stepping = 10, cpu.model = 14, cpu.family = 6, cpu.processorType = 0, cpu.extendedModel = 9;
  cpu.extendedFamily = 0, cpu.brandIndex = 0, cpu.cacheLineSize = 64, cpu.apicId = 3;
  cpu.brand = "Intel(R) Core(TM) i7";
  cpu.cacheSizeKb = 256;
  const std::vector<std::string> expected = {
      "CPU String: GenuineIntel", "Stepping ID = 10", "Model = 14", "Family = 6", "Processor Type = 0",
      "Extended model = 9", "Extended family = 0", "Brand Index = 0", "CLFLUSH cache line size = 64",
      "APIC Physical ID = 3", "CPU Brand String: Intel(R) Core(TM) i7", "Cache Size = 256K"};
  EXPECT_EQ(OsCpuIdentityLines(cpu), expected);
#if defined(__x86_64__) || defined(__i386__)
  const TOsCpuIdentity here = OsGetCpuIdentity();
  // CPUID gives the vendor as three 32-bit registers of four characters each, hence 12.
  EXPECT_EQ(here.vendor.size(), 12u) << here.vendor;
  EXPECT_GT(here.family, 0);
  uint32_t words[4];
  EXPECT_FALSE(OsReadCpuId(0x7FFFFFFFu, words)) << "a leaf beyond the highest is refused";
#endif
}

TEST(StoreClientTest, StartsUnlessTheSwitchSaysFail) {
  unsetenv("SALIENT_STORE_FAIL");
  EXPECT_TRUE(SteamAPI_Init());
  // The value counts, not just the presence of the variable: "0" still lets the store start.
  setenv("SALIENT_STORE_FAIL", "0", 1);
  EXPECT_TRUE(SteamAPI_Init());
  setenv("SALIENT_STORE_FAIL", "1", 1);
  EXPECT_FALSE(SteamAPI_Init());
  unsetenv("SALIENT_STORE_FAIL");
  // The last start failed, so these calls also show that they can be made without a running store.
  SteamAPI_RunCallbacks();
  SteamAPI_Shutdown();
  EXPECT_FALSE(StoreLoginAvailable());
}

}  // namespace
