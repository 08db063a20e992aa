/*
 * Composes each message when it is asked for, from the stored text or the class default plus a
 * parameter or object name. Constructors only store their arguments, since a virtual call there
 * would miss the derived class's default. what() goes through the virtual get_Message(), so it
 * carries the same additions.
 */
#include "System/Exceptions.h"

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

}  // namespace

Exception::Exception() = default;

Exception::Exception(Ref<String> message) : m_message(std::move(message)) {}

Exception::Exception(Ref<String> message, std::exception_ptr innerException)
    : m_message(std::move(message)), m_innerException(std::move(innerException)) {}

Ref<String> Exception::sStoredMessage() const {
  // Only null selects the default; an empty message stays empty.
  return m_message != nullptr ? m_message : String::From(sDefaultMessage());
}

Ref<String> Exception::get_Message() const { return sStoredMessage(); }

const char* Exception::what() const noexcept {
  try {
    // The text is kept in the exception so that the returned pointer outlives this call.
    if (m_what.empty()) {
      m_what = DiagnosticUtf8(get_Message()->view());
    }
    return m_what.c_str();
  } catch (...) {
    // An exception leaving a noexcept function would terminate the program, so a failed conversion
    // yields this fixed text.
    return "System.Exception";
  }
}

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
  return concatenated(
      {message->view(), kNewLine, u"Object name: '", m_objectName->view(), u"'."});
}

AggregateException::AggregateException(std::vector<std::exception_ptr> innerExceptions)
    : Exception(nullptr, innerExceptions.empty() ? nullptr : innerExceptions.front()),
      m_innerExceptions(std::move(innerExceptions)) {}

}  // namespace System
