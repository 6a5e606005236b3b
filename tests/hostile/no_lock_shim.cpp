// Preloaded into the converter, makes every record lock fail as on an NFS mount without a
// lock daemon: F_SETLK, F_SETLKW and their open-file forms answer ENOLCK (or the errno named
// by M2V_LOCK_ERRNO: "EBADF", "EOPNOTSUPP"). Every other fcntl goes through.

#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

using Fcntl = int (*)(int, int, ...);

bool IsLockCommand(int cmd) {
  switch (cmd) {
    case F_SETLK:
    case F_SETLKW:
#if defined(F_OFD_SETLK)
    case F_OFD_SETLK:
    case F_OFD_SETLKW:
#endif
      return true;
    default:
      return false;
  }
}

int LockErrno() {
  const char* name = std::getenv("M2V_LOCK_ERRNO");
  if (name != nullptr && std::strcmp(name, "EBADF") == 0) return EBADF;
  if (name != nullptr && std::strcmp(name, "EOPNOTSUPP") == 0) return EOPNOTSUPP;
  return ENOLCK;
}

// A lock command fails; every other goes on to the C library's `symbol`.
int Intercept(const char* symbol, int fd, int cmd, void* arg) {
  if (IsLockCommand(cmd)) {
    errno = LockErrno();
    return -1;
  }
  // Looked up on each call: the two entry points are two symbols, and a test makes few calls.
  return reinterpret_cast<Fcntl>(dlsym(RTLD_NEXT, symbol))(fd, cmd, arg);
}

}  // namespace

extern "C" {

// The argument of every command is one word, an int or a pointer; passing it on as a pointer
// keeps it whole.
int fcntl(int fd, int cmd, ...) {
  va_list args;
  va_start(args, cmd);
  void* arg = va_arg(args, void*);
  va_end(args);
  return Intercept("fcntl", fd, cmd, arg);
}

int fcntl64(int fd, int cmd, ...) {
  va_list args;
  va_start(args, cmd);
  void* arg = va_arg(args, void*);
  va_end(args);
  return Intercept("fcntl64", fd, cmd, arg);
}

}  // extern "C"
