/*
 * Fills the six trailing X characters with random digits and lower-case letters until a directory
 * of that name can be made, giving up after 100 tries.
 */
#include "Mkdtemp.h"

#include <direct.h>

#include <cerrno>
#include <cstring>
#include <random>

extern "C" char* mkdtemp(char* sTemplate) {
  const std::size_t length = std::strlen(sTemplate);
  if (length < 6 || std::strcmp(sTemplate + length - 6, "XXXXXX") != 0) {
    errno = EINVAL;
    return nullptr;
  }
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (std::size_t i = length - 6; i < length; ++i) {
      sTemplate[i] = "0123456789abcdefghijklmnopqrstuvwxyz"[random() % 36];
    }
    if (::_mkdir(sTemplate) == 0) {
      return sTemplate;
    }
    // Only a name already taken is worth another try.
    if (errno != EEXIST) {
      return nullptr;
    }
  }
  return nullptr;
}
