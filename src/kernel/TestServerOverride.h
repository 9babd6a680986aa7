#pragma once
// SALIENT_TEST_SERVER: the address tests and local play give in place of a configured server.
// Only a loopback address is taken, so the variable can never send a player's requests to
// another machine.
#include <string>

// The variable's value when it is "http://" or "https://" followed by "127.0.0.1" or
// "localhost", an optional ":port" and nothing else (a trailing "/" allowed); else "".
std::string TestServerOverride();
