// How the C interface turns exceptions into status codes: every entry point runs its body
// through statusGuard, which catches everything, keeps the failure's message for the
// calling thread and returns the code the host maps to its own exception.
#pragma once

#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "KalDefinitionNative.h"
#include "binding/HostTextRules.h"
#include "kal/definition/DuplicateKeyError.h"
#include "kal/str/UtfError.h"

namespace kal::native {

// A host text given as null where a text is needed.
class NullTextError : public std::invalid_argument {
 public:
  NullTextError() : std::invalid_argument(std::string(kal::bridge::kNullTextMessage)) {}
};

// A text whose UTF-16 form does not fit a host string.
class TextTooLongError : public std::length_error {
 public:
  TextTooLongError() : std::length_error(std::string(kal::bridge::kTextTooLongMessage)) {}
};

// A host callback reported a failure; what went wrong stays with the host.
class CallbackFailure : public std::runtime_error {
 public:
  CallbackFailure() : std::runtime_error("a host callback failed") {}
};

// A call its tree's state does not admit (Trees.h): a change while a stream load or save, or
// another call, uses the tree, or any call while a change runs.
class TreeBusyError : public std::logic_error {
 public:
  enum class Cause { kStream, kOtherCall, kChanging };

  explicit TreeBusyError(Cause cause) : std::logic_error(messageOf(cause)) {}

 private:
  static const char* messageOf(Cause cause) noexcept {
    switch (cause) {
      case Cause::kStream:
        return "The tree is being read or written through a stream; it cannot be changed until "
               "that ends.";
      case Cause::kOtherCall:
        return "The tree is being used by another call; it cannot be changed at the same time.";
      case Cause::kChanging:
        break;
    }
    return "The tree is being changed by another call; it cannot be used at the same time.";
  }
};

// Keeps `sMessage` (and `index` for ill-formed text) as the thread's last failure and
// returns `status`. Never throws: a message that cannot be kept is left empty.
kal_status statusFail(kal_status status, std::string_view sMessage,
                      std::int64_t index = -1) noexcept;

// The status of `body()`, which returns a kal_status or throws.
template <class Body>
kal_status statusGuard(Body&& body) noexcept {
  try {
    return body();
  } catch (const NullTextError& e) {
    return statusFail(KAL_STATUS_NULL_TEXT, e.what());
  } catch (const kal::str::UtfError& e) {
    return statusFail(KAL_STATUS_ILL_FORMED_TEXT, e.what(),
                      static_cast<std::int64_t>(e.indexGet()));
  } catch (const kal::definition::DuplicateKeyError& e) {
    return statusFail(KAL_STATUS_DUPLICATE_KEY, e.what());
  } catch (const TextTooLongError& e) {
    return statusFail(KAL_STATUS_TEXT_TOO_LONG, e.what());
  } catch (const CallbackFailure& e) {
    return statusFail(KAL_STATUS_CALLBACK_FAILED, e.what());
  } catch (const TreeBusyError& e) {
    return statusFail(KAL_STATUS_TREE_BUSY, e.what());
  } catch (const std::bad_alloc&) {
    return statusFail(KAL_STATUS_OUT_OF_MEMORY, "out of memory");
  } catch (const std::exception& e) {
    return statusFail(KAL_STATUS_OTHER, e.what());
  } catch (...) {
    return statusFail(KAL_STATUS_OTHER, "unknown failure");
  }
}

}  // namespace kal::native
