// The host runtime's exceptions that the library raises or passes on, with the messages
// and parameter names of the .NET Framework 4.8 (whose line break is CR LF).
//
// A constructor without a message gives the class's own default message; a message given
// as null gives "Exception of type '<full class name>' was thrown.", as in the host.
// They are thrown by value and caught by reference (not host objects); an inner exception
// is held as a std::exception_ptr. Each derives from std::exception, with a UTF-8 what()
// that is the host message; what() may be called on one exception from several threads.
#pragma once

#include <exception>
#include <string>
#include <vector>

#include "System/String.h"

namespace System {

class Exception : public std::exception {
 public:
  Exception() noexcept;
  explicit Exception(Ref<String> message) noexcept;
  Exception(Ref<String> message, std::exception_ptr innerException) noexcept;
  // A copy shares the message; its what() text is made again when asked for.
  Exception(const Exception& other) noexcept;
  Exception& operator=(const Exception& other) noexcept;

  // The message the host sees; derived classes may add to the stored text.
  virtual Ref<String> get_Message() const;
  std::exception_ptr get_InnerException() const { return m_innerException; }
  const char* what() const noexcept override;

 protected:
  // The class's own default message, used by the constructors that take none.
  virtual std::u16string_view sDefaultMessage() const {
    return u"Exception of type 'System.Exception' was thrown.";
  }
  // The class's full host name, for a message given as null.
  virtual std::u16string_view sTypeName() const { return u"System.Exception"; }
  Ref<String> sStoredMessage() const;

 private:
  Ref<String> m_message;
  bool m_boMessageGiven = false;
  std::exception_ptr m_innerException;
  mutable std::string m_what;  // guarded by one lock shared by all exceptions
  mutable bool m_boWhatMade = false;
};

#define KAL_SYSTEM_EXCEPTION(Name, Base, TypeName, DefaultMessage)                  \
  class Name : public Base {                                                        \
   public:                                                                          \
    using Base::Base;                                                               \
                                                                                    \
   protected:                                                                       \
    std::u16string_view sDefaultMessage() const override { return DefaultMessage; } \
    std::u16string_view sTypeName() const override { return TypeName; }             \
  };

KAL_SYSTEM_EXCEPTION(SystemException, Exception, u"System.SystemException", u"System error.")
KAL_SYSTEM_EXCEPTION(InvalidOperationException, SystemException,
                     u"System.InvalidOperationException",
                     u"Operation is not valid due to the current state of the object.")
KAL_SYSTEM_EXCEPTION(NotSupportedException, SystemException, u"System.NotSupportedException",
                     u"Specified method is not supported.")
KAL_SYSTEM_EXCEPTION(NullReferenceException, SystemException, u"System.NullReferenceException",
                     u"Object reference not set to an instance of an object.")
KAL_SYSTEM_EXCEPTION(IndexOutOfRangeException, SystemException, u"System.IndexOutOfRangeException",
                     u"Index was outside the bounds of the array.")
KAL_SYSTEM_EXCEPTION(OutOfMemoryException, SystemException, u"System.OutOfMemoryException",
                     u"Insufficient memory to continue the execution of the program.")
KAL_SYSTEM_EXCEPTION(ArithmeticException, SystemException, u"System.ArithmeticException",
                     u"Overflow or underflow in the arithmetic operation.")
KAL_SYSTEM_EXCEPTION(OverflowException, ArithmeticException, u"System.OverflowException",
                     u"Arithmetic operation resulted in an overflow.")

namespace Collections::Generic {
KAL_SYSTEM_EXCEPTION(KeyNotFoundException, SystemException,
                     u"System.Collections.Generic.KeyNotFoundException",
                     u"The given key was not present in the dictionary.")
}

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
  std::u16string_view sTypeName() const override { return u"System.ArgumentException"; }

 private:
  Ref<String> m_paramName;
};

// The one-text constructors take the parameter's name, as in the host runtime.
class ArgumentNullException : public ArgumentException {
 public:
  ArgumentNullException() = default;
  explicit ArgumentNullException(Ref<String> paramName)
      : ArgumentException(String::From(kDefaultMessage), std::move(paramName)) {}
  ArgumentNullException(Ref<String> paramName, Ref<String> message)
      : ArgumentException(std::move(message), std::move(paramName)) {}

 protected:
  std::u16string_view sDefaultMessage() const override { return kDefaultMessage; }
  std::u16string_view sTypeName() const override { return u"System.ArgumentNullException"; }

 private:
  static constexpr std::u16string_view kDefaultMessage = u"Value cannot be null.";
};

class ArgumentOutOfRangeException : public ArgumentException {
 public:
  ArgumentOutOfRangeException() = default;
  explicit ArgumentOutOfRangeException(Ref<String> paramName)
      : ArgumentException(String::From(kDefaultMessage), std::move(paramName)) {}
  ArgumentOutOfRangeException(Ref<String> paramName, Ref<String> message)
      : ArgumentException(std::move(message), std::move(paramName)) {}

 protected:
  std::u16string_view sDefaultMessage() const override { return kDefaultMessage; }
  std::u16string_view sTypeName() const override { return u"System.ArgumentOutOfRangeException"; }

 private:
  static constexpr std::u16string_view kDefaultMessage =
      u"Specified argument was out of the range of valid values.";
};

// The message names the disposed object, after a line break, when a name is given.
class ObjectDisposedException : public InvalidOperationException {
 public:
  explicit ObjectDisposedException(Ref<String> objectName)
      : InvalidOperationException(String::From(kDefaultMessage)),
        m_objectName(std::move(objectName)) {}
  ObjectDisposedException(Ref<String> objectName, Ref<String> message)
      : InvalidOperationException(std::move(message)), m_objectName(std::move(objectName)) {}

  Ref<String> get_Message() const override;
  // Empty, never null, when no name was given.
  Ref<String> get_ObjectName() const;

 protected:
  std::u16string_view sTypeName() const override { return u"System.ObjectDisposedException"; }

 private:
  static constexpr std::u16string_view kDefaultMessage = u"Cannot access a disposed object.";

  Ref<String> m_objectName;
};

class AggregateException : public Exception {
 public:
  // The first of `innerExceptions` is the InnerException. A null element throws
  // ArgumentException.
  explicit AggregateException(std::vector<std::exception_ptr> innerExceptions);

  const std::vector<std::exception_ptr>& get_InnerExceptions() const { return m_innerExceptions; }

 protected:
  std::u16string_view sTypeName() const override { return u"System.AggregateException"; }

 private:
  static constexpr std::u16string_view kDefaultMessage = u"One or more errors occurred.";

  std::vector<std::exception_ptr> m_innerExceptions;
};

namespace IO {
KAL_SYSTEM_EXCEPTION(IOException, SystemException, u"System.IO.IOException", u"I/O error occurred.")
}

#undef KAL_SYSTEM_EXCEPTION

}  // namespace System
