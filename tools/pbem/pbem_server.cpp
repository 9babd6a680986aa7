// pbem_server: the loopback play-by-mail server, for local play and tests (never shipped).
//   pbem_server [--port N] [--tag PRODUCT_TAG] [--https CERT.pem KEY.pem] [--client-version HEX]
// It prints its address, then serves on 127.0.0.1 until it is stopped. Point the game at it
// with SALIENT_TEST_SERVER=<address>.
#include "tools/pbem/PbemServer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

bool ReadText(const char* path, std::string& text) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  text = bytes.str();
  return true;
}

int Usage() {
  std::fprintf(stderr,
               "usage: pbem_server [--port N] [--tag PRODUCT_TAG] [--https CERT.pem KEY.pem] [--client-version HEX]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  std::string tag = "SALIENT_pc";
  std::string cert;
  std::string key;
  uint32_t version = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--port" && i + 1 < argc) {
      port = std::atoi(argv[++i]);
    } else if (arg == "--tag" && i + 1 < argc) {
      tag = argv[++i];
    } else if (arg == "--client-version" && i + 1 < argc) {
      version = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 16));
    } else if (arg == "--https" && i + 2 < argc) {
      if (!ReadText(argv[i + 1], cert) || !ReadText(argv[i + 2], key)) {
        std::fprintf(stderr, "pbem_server: cannot read %s or %s\n", argv[i + 1], argv[i + 2]);
        return 1;
      }
      i += 2;
    } else {
      return Usage();
    }
  }
  pbem::CPbemServer server(tag);
  server.SetClientVersion(version);
  if (!server.Start(port, cert, key)) {
    std::fprintf(stderr, "pbem_server: cannot listen on 127.0.0.1\n");
    return 1;
  }
  std::printf("%s\n", server.Address().c_str());
  std::fflush(stdout);
  server.Wait();
  return 0;
}
