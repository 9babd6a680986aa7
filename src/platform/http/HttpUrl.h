#pragma once
// Small URL helpers for the transport and its callers.
#include <string>

// The URL as it may be written to the log: the query and fragment are cut (they carry login
// names, passwords and session keys) and so is any "user:password@" part.
std::string HttpUrlForLog(const std::string& url);

// The full URL of `path` on `server`, where `server` is "host", "host:port",
// "http://host[:port]" or "https://host[:port]" (plain HTTP on port 80 when no scheme is
// given). False when the server or the path cannot make a safe URL (other schemes, a host
// with characters that are not part of a host name, blanks or control characters in the path).
bool HttpServerUrl(const std::string& server, const std::string& path, std::string& url);

// Whether `text` begins with `prefix`, letters compared without regard to case.
bool HttpStartsWithNoCase(const std::string& text, const char* prefix);
