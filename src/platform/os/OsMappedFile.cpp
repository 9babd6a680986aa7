/*
 * Maps a whole regular file read-only in the constructor and unmaps it in the destructor; any
 * failure leaves the object empty, with a null pointer and size 0.
 */
#include "platform/os/OsMappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

OsMappedFile::OsMappedFile(const char* path, std::size_t maxBytes) {
  if (!path) return;
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat status{};
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
      static_cast<std::uint64_t>(status.st_size) <= maxBytes) {
    const std::size_t size = static_cast<std::size_t>(status.st_size);
    // Populated at once: the whole file is read straight after, and one call maps it all.
    void* at = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (at != MAP_FAILED) {
      mBytes = static_cast<const std::uint8_t*>(at);
      mSize = size;
    }
  }
  // The mapping outlives the descriptor, so it is closed on success and failure alike.
  close(fd);
}

OsMappedFile::~OsMappedFile() {
  if (mBytes) munmap(const_cast<std::uint8_t*>(mBytes), mSize);
}
