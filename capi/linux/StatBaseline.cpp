// fstat and fstatat for the oldest C library the package serves. Since glibc 2.33 the headers
// bind both to new symbols (fstat@GLIBC_2.33); before that, they called __fxstat and
// __fxstatat with the version of struct stat, which every later glibc still offers under their
// first symbol versions. The library is linked with --wrap=fstat,--wrap=fstatat, so that its
// calls (from KalDefinitionXml's atomic save) arrive here and go to those older entry points:
// the same system calls with the same struct stat.
#include <sys/stat.h>

// The symbol versions are the ones each architecture's glibc first gave them.
#if defined(__x86_64__)
#define KAL_FXSTAT_VERSION "GLIBC_2.2.5"
#define KAL_FXSTATAT_VERSION "GLIBC_2.4"
constexpr int kStatVersion = 1;  // _STAT_VER_LINUX
#elif defined(__aarch64__)
#define KAL_FXSTAT_VERSION "GLIBC_2.17"
#define KAL_FXSTATAT_VERSION "GLIBC_2.17"
constexpr int kStatVersion = 0;  // _STAT_VER_KERNEL, the only one
#else
#error "the first glibc version of __fxstat is not known for this architecture"
#endif

extern "C" {
int __fxstat(int version, int descriptor, struct stat* status);
int __fxstatat(int version, int directory, const char* name, struct stat* status, int flags);
__asm__(".symver __fxstat, __fxstat@" KAL_FXSTAT_VERSION);
__asm__(".symver __fxstatat, __fxstatat@" KAL_FXSTATAT_VERSION);

int __wrap_fstat(int descriptor, struct stat* status) {
  return __fxstat(kStatVersion, descriptor, status);
}

int __wrap_fstatat(int directory, const char* name, struct stat* status, int flags) {
  return __fxstatat(kStatVersion, directory, name, status, flags);
}
}
