// SALIENT_TEST_SERVER is taken only when it names this machine.
#include "kernel/net/TestServerOverride.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

namespace {

// The host must match as a whole, so a loopback name used as a prefix or before an '@' is refused.
// Ports run from 1 to 65535, one trailing slash is dropped, and any path or trailing space refuses
// the value.
TEST(TestServerOverrideTest, OnlyALoopbackHttpAddressIsTaken) {
  struct TCase {
    const char* value;
    const char* taken;
  };
  for (const TCase c : {TCase{"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
                        TCase{"https://localhost", "https://localhost"},
                        TCase{"http://localhost:1/", "http://localhost:1"}, TCase{"http://127.0.0.1:65535", "http://127.0.0.1:65535"},
                        TCase{"http://127.0.0.1:65536", ""}, TCase{"http://127.0.0.1:0", ""}, TCase{"http://127.0.0.1:", ""},
                        TCase{"http://127.0.0.1:80/path", ""}, TCase{"http://127.0.0.1.evil.example", ""},
                        TCase{"http://localhost@evil.example", ""}, TCase{"http://evil.example", ""},
                        TCase{"ftp://127.0.0.1", ""}, TCase{"127.0.0.1:80", ""}, TCase{"", ""},
                        TCase{"http://127.0.0.1:8080 ", ""}}) {
    // Set anew on each pass, so TestServerOverride has to read the variable per call instead of
    // remembering its first answer.
    testsupport::ScopedEnv env("SALIENT_TEST_SERVER", c.value);
    EXPECT_EQ(TestServerOverride(), c.taken) << c.value;
  }
}

}  // namespace
