// Preloaded into the headless game by the kill loop, this stands in for a
// file system that can neither cut a file to length nor exchange two names
// (a FAT stick through FUSE): every ftruncate fails with EPERM and every
// renameat2 with EINVAL, as such a file system answers.
#include <cerrno>
#include <sys/types.h>

extern "C" {

__attribute__((visibility("default"))) int ftruncate(int, off_t) {
  errno = EPERM;
  return -1;
}

__attribute__((visibility("default"))) int ftruncate64(int, off_t) {
  errno = EPERM;
  return -1;
}

__attribute__((visibility("default"))) int renameat2(int, const char*, int, const char*, unsigned int) {
  errno = EINVAL;
  return -1;
}

}  // extern "C"
