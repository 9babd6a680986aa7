#include "support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace testsupport {

namespace {

std::string BioText(BIO* bio) {
  char* data = nullptr;
  long n = BIO_get_mem_data(bio, &data);
  return std::string(data, static_cast<size_t>(n));
}

}  // namespace

namespace {

// A proxy configured on the machine must not see requests meant for this server.
void BypassProxies() {
  // Both spellings are set because HTTP clients differ in which one they read, and the final 1
  // replaces a value already in the environment.
  setenv("no_proxy", "127.0.0.1,localhost", 1);
  setenv("NO_PROXY", "127.0.0.1,localhost", 1);
}

}  // namespace

CLocalHttpServer::CLocalHttpServer() : server_(std::make_unique<httplib::Server>()) { BypassProxies(); }

CLocalHttpServer::CLocalHttpServer(const std::string& certPem, const std::string& keyPem) : https_(true) {
  BypassProxies();
  BIO* certBio = BIO_new_mem_buf(certPem.data(), static_cast<int>(certPem.size()));
  BIO* keyBio = BIO_new_mem_buf(keyPem.data(), static_cast<int>(keyPem.size()));
  X509* cert = PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr);
  EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
  server_ = std::make_unique<httplib::SSLServer>(cert, key);
  // The TLS context holds its own references, so the local ones are given up here.
  X509_free(cert);
  EVP_PKEY_free(key);
  BIO_free(certBio);
  BIO_free(keyBio);
}

CLocalHttpServer::~CLocalHttpServer() {
  // Set before stopping: a handler still waiting on Released() would otherwise keep join()
  // waiting.
  released_ = true;
  if (thread_.joinable()) {
    server_->stop();
    thread_.join();
  }
}

void CLocalHttpServer::Start() {
  if (!server_->is_valid()) throw std::runtime_error("test server could not be set up");
  server_->set_keep_alive_max_count(100);
  server_->set_keep_alive_timeout(1);  // stopping waits for idle kept-alive connections
  // Binding happens here and not in the thread, so the port is known before Start() returns.
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("test server could not bind 127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  for (int i = 0; i < 1000 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

std::string CLocalHttpServer::HostAndPort() const { return "127.0.0.1:" + std::to_string(port_); }

std::string CLocalHttpServer::Url(const std::string& path) const {
  return (https_ ? "https://" : "http://") + HostAndPort() + path;
}

bool CLocalHttpServer::WaitFor(const std::atomic<bool>& flag, int ms) {
  // With ms = 12 the flag is read at about 0, 5 and 10 ms, then once more after 15.
  for (int waited = 0; waited < ms; waited += 5) {
    if (flag.load()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return flag.load();
}

int ClosedLocalPort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick; getsockname() then reads the number back.
  addr.sin_port = 0;
  bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
  close(s);  // bound but never listened on, and now closed: connections are refused
  return ntohs(addr.sin_port);
}

void MakeSelfSignedCertificate(std::string& certPem, std::string& keyPem) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  // The field counts from zero, so 2 means X.509 v3, which extensions need.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  // Starting an hour back tolerates small clock differences.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(cert, name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  const char* extensions[][2] = {{"subjectAltName", "IP:127.0.0.1,DNS:localhost"},
                                 {"basicConstraints", "critical,CA:TRUE"}};
  for (const auto& e : extensions) {
    X509_EXTENSION* ext = X509V3_EXT_conf(nullptr, &ctx, e[0], e[1]);
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
  }
  // Signing comes last because the signature covers the fields and extensions set above.
  X509_sign(cert, key, EVP_sha256());

  BIO* certBio = BIO_new(BIO_s_mem());
  BIO* keyBio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(certBio, cert);
  // No cipher is given, so the key is written unencrypted and can be read back without a password.
  PEM_write_bio_PrivateKey(keyBio, key, nullptr, nullptr, 0, nullptr, nullptr);
  certPem = BioText(certBio);
  keyPem = BioText(keyBio);
  BIO_free(certBio);
  BIO_free(keyBio);
  X509_free(cert);
  EVP_PKEY_free(key);
}

}  // namespace testsupport
