/*
 * Checks that a new byte array starts zeroed with the length asked for, and that a negative length
 * or an index outside the array throws.
 */
#include <gtest/gtest.h>

#include "System/Array.h"
#include "System/Exceptions.h"
#include "support/HostExpect.h"

namespace {

using System::Byte;
using ByteArray = cli::array<Byte>;

TEST(ArrayTest, StartsZeroedWithItsLength) {
  const System::Ref<ByteArray> array = System::gcnew<ByteArray>(1024);
  ASSERT_EQ(array->get_Length(), 1024);
  for (int i = 0; i < array->get_Length(); ++i) {
    ASSERT_EQ((*array)[i], 0) << "at " << i;
  }
  EXPECT_EQ(System::gcnew<ByteArray>(0)->get_Length(), 0);
}

TEST(ArrayTest, RejectsNegativeLengthsAndIndexesOutsideIt) {
  EXPECT_THROW_MSG(System::gcnew<ByteArray>(-1), System::OverflowException,
                   "Arithmetic operation resulted in an overflow.");
  const System::Ref<ByteArray> array = System::gcnew<ByteArray>(2);
  (*array)[1] = 7;
  EXPECT_EQ(array->data()[1], 7) << "indexing and data() reach the same element";
  // With length 2 the valid indexes are 0 and 1, so 2 and -1 are the nearest invalid values on
  // either side.
  EXPECT_THROW((*array)[2], System::IndexOutOfRangeException);
  EXPECT_THROW((*array)[-1], System::IndexOutOfRangeException);
}

}  // namespace
