// Checks on what the host runtime stand-in reports: its texts in readable UTF-8, and
// EXPECT_HOST_THROW, which checks an exception's type and its exact host message.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "System/String.h"

namespace kal::test {

// The host string as UTF-8 for comparison and test output; "<null>" for null.
inline std::string utf8(const System::Ref<System::String>& text) {
  return text == nullptr ? std::string("<null>") : System::DiagnosticUtf8(text->view());
}

}  // namespace kal::test

// Expects `statement` to throw ExceptionType whose Message is `expectedMessage` (UTF-8).
#define EXPECT_HOST_THROW(statement, ExceptionType, expectedMessage)              \
  EXPECT_THROW(                                                                   \
      {                                                                           \
        try {                                                                     \
          statement;                                                              \
        } catch (const ExceptionType& hostError) {                                \
          EXPECT_EQ(::kal::test::utf8(hostError.get_Message()), expectedMessage); \
          throw;                                                                  \
        }                                                                         \
      },                                                                          \
      ExceptionType)
