#include "ShmBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

namespace forms {

namespace {
// The memory comes from a memfd: no file in /dev/shm or anywhere else, gone with its last user.
int MemoryFile(std::size_t size) {
  const int fd = memfd_create("velumo-buffer", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return -1;
  if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}
}  // namespace

std::unique_ptr<ShmBuffer> ShmBuffer::Create(wl_shm* shm, int width, int height) {
  if (!shm || width < 1 || height < 1) return nullptr;
  const int stride = width * 4;
  const std::size_t size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
  const int fd = MemoryFile(size);
  if (fd < 0) return nullptr;
  void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(size));
  wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_ARGB8888);
  wl_shm_pool_destroy(pool);  // the buffer keeps what it needs of it
  close(fd);
  return std::unique_ptr<ShmBuffer>(new ShmBuffer(buffer, memory, size, width, height));
}

ShmBuffer::ShmBuffer(wl_buffer* buffer, void* memory, std::size_t size, int width, int height)
    : buffer_(buffer),
      memory_(memory),
      size_(size),
      width_(width),
      height_(height) {
  static const wl_buffer_listener listener{Released};
  wl_buffer_add_listener(buffer_, &listener, this);
}

ShmBuffer::~ShmBuffer() {
  // Destroying a buffer the compositor still shows is allowed: its memory is never written again.
  wl_buffer_destroy(buffer_);
  munmap(memory_, size_);
}

void ShmBuffer::Released(void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->busy_ = false; }

}  // namespace forms
