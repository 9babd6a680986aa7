#pragma once
// SALIENT_TEST_SERVER: an address that replaces the game's server hosts, for tests and local
// play against a server on this machine. Only a loopback address is taken, so the variable can
// never send the game's requests (or the player's cookies) anywhere else.
#include <string>

// The variable's value when it is "http://" or "https://", then "127.0.0.1" or "localhost",
// then an optional ":port" (1 to 65535) and nothing more but an optional final "/" (which is
// dropped); "" otherwise.
std::string TestServerOverride();
