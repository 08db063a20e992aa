// The host runtime's exceptions that the library raises or passes on, with the messages
// and parameter names of the .NET Framework 4.8 (whose line break is CR LF).
//
// They are thrown by value and caught by reference. Each derives from std::exception, with
// a UTF-8 what() that is the host message.
#pragma once

#include <exception>
#include <string>
#include <vector>

#include "System/String.h"

namespace System {

class Exception : public std::exception {
 public:
  Exception();
  explicit Exception(Ref<String> message);
  Exception(Ref<String> message, std::exception_ptr innerException);

  // The message the host sees; derived classes may add to the stored text.
  virtual Ref<String> get_Message() const;
  std::exception_ptr get_InnerException() const { return m_innerException; }
  const char* what() const noexcept override;

 protected:
  // The class's own default message, used when none was given.
  virtual std::u16string_view sDefaultMessage() const { return u"Exception of type 'System.Exception' was thrown."; }
  Ref<String> sStoredMessage() const;

 private:
  Ref<String> m_message;
  std::exception_ptr m_innerException;
  mutable std::string m_what;
};

#define KAL_SYSTEM_EXCEPTION(Name, Base, DefaultMessage)                  \
  class Name : public Base {                                              \
   public:                                                                \
    using Base::Base;                                                     \
                                                                          \
   protected:                                                             \
    std::u16string_view sDefaultMessage() const override { return DefaultMessage; } \
  };

KAL_SYSTEM_EXCEPTION(SystemException, Exception, u"System error.")
KAL_SYSTEM_EXCEPTION(InvalidOperationException, SystemException,
                     u"Operation is not valid due to the current state of the object.")
KAL_SYSTEM_EXCEPTION(NotSupportedException, SystemException, u"Specified method is not supported.")
KAL_SYSTEM_EXCEPTION(NullReferenceException, SystemException,
                     u"Object reference not set to an instance of an object.")
KAL_SYSTEM_EXCEPTION(IndexOutOfRangeException, SystemException,
                     u"Index was outside the bounds of the array.")
KAL_SYSTEM_EXCEPTION(OutOfMemoryException, SystemException,
                     u"Insufficient memory to continue the execution of the program.")
KAL_SYSTEM_EXCEPTION(ArithmeticException, SystemException,
                     u"Overflow or underflow in the arithmetic operation.")
KAL_SYSTEM_EXCEPTION(OverflowException, ArithmeticException,
                     u"Arithmetic operation resulted in an overflow.")
KAL_SYSTEM_EXCEPTION(KeyNotFoundException, SystemException,
                     u"The given key was not present in the dictionary.")

// An argument exception's message ends, after a line break, with "Parameter name: " and
// the parameter's name when one is given.
class ArgumentException : public SystemException {
 public:
  ArgumentException() = default;
  explicit ArgumentException(Ref<String> message) : SystemException(std::move(message)) {}
  ArgumentException(Ref<String> message, Ref<String> paramName)
      : SystemException(std::move(message)), m_paramName(std::move(paramName)) {}

  Ref<String> get_Message() const override;
  Ref<String> get_ParamName() const { return m_paramName; }

 protected:
  std::u16string_view sDefaultMessage() const override {
    return u"Value does not fall within the expected range.";
  }

 private:
  Ref<String> m_paramName;
};

// The one-text constructors take the parameter's name, as in the host runtime.
class ArgumentNullException : public ArgumentException {
 public:
  ArgumentNullException() = default;
  explicit ArgumentNullException(Ref<String> paramName)
      : ArgumentException(nullptr, std::move(paramName)) {}
  ArgumentNullException(Ref<String> paramName, Ref<String> message)
      : ArgumentException(std::move(message), std::move(paramName)) {}

 protected:
  std::u16string_view sDefaultMessage() const override { return u"Value cannot be null."; }
};

class ArgumentOutOfRangeException : public ArgumentException {
 public:
  ArgumentOutOfRangeException() = default;
  explicit ArgumentOutOfRangeException(Ref<String> paramName)
      : ArgumentException(nullptr, std::move(paramName)) {}
  ArgumentOutOfRangeException(Ref<String> paramName, Ref<String> message)
      : ArgumentException(std::move(message), std::move(paramName)) {}

 protected:
  std::u16string_view sDefaultMessage() const override {
    return u"Specified argument was out of the range of valid values.";
  }
};

// The message names the disposed object, after a line break, when a name is given.
class ObjectDisposedException : public InvalidOperationException {
 public:
  explicit ObjectDisposedException(Ref<String> objectName)
      : InvalidOperationException(nullptr), m_objectName(std::move(objectName)) {}
  ObjectDisposedException(Ref<String> objectName, Ref<String> message)
      : InvalidOperationException(std::move(message)), m_objectName(std::move(objectName)) {}

  Ref<String> get_Message() const override;
  Ref<String> get_ObjectName() const;

 protected:
  std::u16string_view sDefaultMessage() const override {
    return u"Cannot access a disposed object.";
  }

 private:
  Ref<String> m_objectName;
};

class AggregateException : public Exception {
 public:
  explicit AggregateException(std::vector<std::exception_ptr> innerExceptions);

  const std::vector<std::exception_ptr>& get_InnerExceptions() const { return m_innerExceptions; }

 protected:
  std::u16string_view sDefaultMessage() const override { return u"One or more errors occurred."; }

 private:
  std::vector<std::exception_ptr> m_innerExceptions;
};

namespace IO {
KAL_SYSTEM_EXCEPTION(IOException, SystemException, u"I/O error occurred.")
}

#undef KAL_SYSTEM_EXCEPTION

}  // namespace System
