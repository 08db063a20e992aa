// Marks what the library's shared object exports: the host-visible classes and the one
// native entry point. Everything else is built with hidden visibility.
#pragma once

#define KAL_BRIDGE_EXPORT __attribute__((visibility("default")))
