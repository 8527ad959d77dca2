#include "mapped_bytes.h"

#include <sys/mman.h>

#include <csetjmp>
#include <atomic>
#include <csignal>
#include <mutex>

namespace {

// The store in progress on this thread; a SIGBUS while it is set lands back in Store.
thread_local sigjmp_buf* tStoreInProgress = nullptr;
struct sigaction gBefore {};

void OnBusError(int signal, siginfo_t* info, void* context) {
  if (sigjmp_buf* store = tStoreInProgress) siglongjmp(*store, 1);
  // Not one of ours: as the handler before would have had it.
  if ((gBefore.sa_flags & SA_SIGINFO) && gBefore.sa_sigaction) {
    gBefore.sa_sigaction(signal, info, context);
    return;
  }
  if (gBefore.sa_handler != SIG_DFL && gBefore.sa_handler != SIG_IGN) {
    gBefore.sa_handler(signal);
    return;
  }
  ::signal(SIGBUS, SIG_DFL);
  ::raise(SIGBUS);
}

void CatchBusErrors() {
  struct sigaction action {};
  action.sa_sigaction = OnBusError;
  // SA_NODEFER: the jump out of the handler leaves the signal mask as it was, so the jump
  // point need not save it (which would cost a system call for every store).
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGBUS, &action, &gBefore);
}

}  // namespace

namespace MappedBytes {

char* Map(int fd, size_t size) {
  void* bytes = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  return bytes == MAP_FAILED ? nullptr : static_cast<char*>(bytes);
}

void Unmap(char* bytes, size_t size) {
  if (bytes) ::munmap(bytes, size);
}

bool Store(char* to, const char* bytes, size_t count) {
  static std::once_flag installed;
  std::call_once(installed, CatchBusErrors);
  sigjmp_buf store;
  if (sigsetjmp(store, 0) != 0) {
    tStoreInProgress = nullptr;
    return false;
  }
  tStoreInProgress = &store;
  // The fences keep every store between setting the catch and clearing it.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  volatile char* target = to;
  for (size_t i = 0; i < count; ++i) target[i] = bytes[i];
  std::atomic_signal_fence(std::memory_order_seq_cst);
  tStoreInProgress = nullptr;
  return true;
}

}  // namespace MappedBytes
