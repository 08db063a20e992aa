/*
 * Builds exception messages on request and caches the narrow text that what() hands out. Each
 * message starts from sStoredMessage, which picks the default, the given or a type-based text; the
 * argument and disposed-object forms then append a name. The cache is made on the first call of
 * what() and is guarded by one lock shared by all exceptions.
 */
#include "System/Exceptions.h"

#include <mutex>

namespace System {

namespace {

constexpr std::u16string_view kNewLine = u"\r\n";

Ref<String> concatenated(std::initializer_list<std::u16string_view> parts) {
  std::u16string text;
  for (std::u16string_view part : parts) {
    text += part;
  }
  return String::From(text);
}

// A failure held by a task reaches every thread that waits for it as the same object, so
// the lazily made what() text needs a lock; what() is rare enough for one lock to do.
std::mutex& whatMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

Exception::Exception() noexcept = default;

// A null message still counts as given, so it yields the type-based text and not the default one.
Exception::Exception(Ref<String> message) noexcept
    : m_message(std::move(message)), m_boMessageGiven(true) {}

Exception::Exception(Ref<String> message, std::exception_ptr innerException) noexcept
    : m_message(std::move(message)),
      m_boMessageGiven(true),
      m_innerException(std::move(innerException)) {}

// The cached what() text is not copied, so this needs no lock on `other`.
Exception::Exception(const Exception& other) noexcept
    : std::exception(other),
      m_message(other.m_message),
      m_boMessageGiven(other.m_boMessageGiven),
      m_innerException(other.m_innerException) {}

Exception& Exception::operator=(const Exception& other) noexcept {
  if (this != &other) {
    std::exception::operator=(other);
    m_message = other.m_message;
    m_boMessageGiven = other.m_boMessageGiven;
    m_innerException = other.m_innerException;
    std::lock_guard<std::mutex> lock(whatMutex());
    // The cached text belongs to the old message; clearing the flag makes the next what() build it
    // again.
    m_boWhatMade = false;
  }
  return *this;
}

Ref<String> Exception::sStoredMessage() const {
  if (!m_boMessageGiven) {
    return String::From(sDefaultMessage());
  }
  if (m_message == nullptr) {
    return concatenated({u"Exception of type '", sTypeName(), u"' was thrown."});
  }
  return m_message;
}

Ref<String> Exception::get_Message() const {
  return sStoredMessage();
}

const char* Exception::what() const noexcept {
  std::lock_guard<std::mutex> lock(whatMutex());
  try {
    if (!m_boWhatMade) {
      m_what = DiagnosticUtf8(get_Message()->view());
      m_boWhatMade = true;
    }
    return m_what.c_str();
  } catch (...) {
    // Nothing may escape a noexcept function, so a failure to build the text yields this literal.
    // The flag stays false and a later call tries again.
    return "System.Exception";
  }
}

// With message "Bad." and name "count" the result is "Bad.", a line break, then "Parameter name:
// count".
Ref<String> ArgumentException::get_Message() const {
  Ref<String> message = sStoredMessage();
  if (m_paramName == nullptr || m_paramName->get_Length() == 0) {
    return message;
  }
  return concatenated({message->view(), kNewLine, u"Parameter name: ", m_paramName->view()});
}

Ref<String> ObjectDisposedException::get_ObjectName() const {
  return m_objectName != nullptr ? m_objectName : String::Empty();
}

Ref<String> ObjectDisposedException::get_Message() const {
  Ref<String> message = sStoredMessage();
  if (m_objectName == nullptr || m_objectName->get_Length() == 0) {
    return message;
  }
  return concatenated({message->view(), kNewLine, u"Object name: '", m_objectName->view(), u"'."});
}

// The base is initialized before the vector is moved into the member, so front() still sees the
// elements. An empty list is accepted and gives no inner exception.
AggregateException::AggregateException(std::vector<std::exception_ptr> innerExceptions)
    : Exception(String::From(kDefaultMessage),
                innerExceptions.empty() ? nullptr : innerExceptions.front()),
      m_innerExceptions(std::move(innerExceptions)) {
  for (const std::exception_ptr& inner : m_innerExceptions) {
    if (inner == nullptr) {
      throw ArgumentException(String::From(u"An element of innerExceptions was null."));
    }
  }
}

}  // namespace System
