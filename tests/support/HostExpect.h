// Test helpers for what the host sees: exceptions checked by type and exact text, and host
// strings compared by their code units.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <exception>
#include <optional>
#include <string>

#include "System/Exceptions.h"
#include "System/String.h"

namespace kal::test {

// The parameter name of every null host string the conversions reject.
inline const std::string kNullText = "NULLPTR is not supported for this conversion.";

// The code units of a host string; nullopt for null, so a null result fails a comparison
// with any text and prints as such.
inline std::optional<std::u16string> unitsOf(const System::Ref<System::String>& sHost) {
  if (sHost == nullptr) {
    return std::nullopt;
  }
  return std::u16string(sHost->view());
}

// The UTF-8 form of a host string for comparing exception texts; nullopt for null.
inline std::optional<std::string> textOf(const System::Ref<System::String>& sHost) {
  if (sHost == nullptr) {
    return std::nullopt;
  }
  return System::DiagnosticUtf8(sHost->view());
}

// The UTF-8 form of a host string for test output; "<null>" for null.
inline std::string utf8(const System::Ref<System::String>& sHost) {
  return textOf(sHost).value_or("<null>");
}

// The text an exception carries: its Message for host exceptions, what() for native ones.
inline std::string sMessageOf(const System::Exception& e) {
  return utf8(e.get_Message());
}
inline std::string sMessageOf(const std::exception& e) {
  return e.what();
}

}  // namespace kal::test

// Expects `statement` to throw ExceptionType, then runs `checks`, which see the caught
// exception as `e`. Any other exception, or none, is a failure at the caller's line.
#define EXPECT_THROW_THAT(statement, ExceptionType, checks)                                   \
  do {                                                                                        \
    bool boThrown = false;                                                                    \
    try {                                                                                     \
      statement;                                                                              \
    } catch (const ExceptionType& e) {                                                        \
      boThrown = true;                                                                        \
      checks;                                                                                 \
    } catch (const std::exception& other) {                                                   \
      boThrown = true;                                                                        \
      ADD_FAILURE() << "expected " #ExceptionType " from " #statement ", caught another: "    \
                    << ::kal::test::sMessageOf(other);                                        \
    } catch (...) {                                                                           \
      boThrown = true;                                                                        \
      ADD_FAILURE() << "expected " #ExceptionType " from " #statement                         \
                       ", caught a non-std "                                                  \
                       "exception";                                                           \
    }                                                                                         \
    if (!boThrown) {                                                                          \
      ADD_FAILURE() << "expected " #ExceptionType " from " #statement ", nothing was thrown"; \
    }                                                                                         \
  } while (false)

// The exception's text (see sMessageOf) matches `expected`: a string for the exact text,
// or a matcher.
#define EXPECT_THROW_MSG(statement, ExceptionType, expected) \
  EXPECT_THROW_THAT(statement, ExceptionType, EXPECT_THAT(::kal::test::sMessageOf(e), expected))

// A host argument exception made through its one-text constructor: that text is exactly
// the ParamName, and the Message ends with it after the host's "Parameter name: ".
#define EXPECT_THROW_PARAM(statement, ExceptionType, paramName)                        \
  EXPECT_THROW_THAT(statement, ExceptionType, {                                        \
    EXPECT_EQ(::kal::test::textOf(e.get_ParamName()), std::string(paramName));         \
    EXPECT_THAT(::kal::test::sMessageOf(e),                                            \
                ::testing::EndsWith("\r\nParameter name: " + std::string(paramName))); \
  })
