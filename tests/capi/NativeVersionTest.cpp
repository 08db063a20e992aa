// The library's version through the C interface: the product's, as the build that made the
// library read it, with its length or without.
#include <gtest/gtest.h>

#include <cstring>
#include <string_view>

#include "KalDefinitionNative.h"

namespace {

TEST(NativeVersionTest, IsTheProductsVersion) {
  int32_t length = -1;
  const char* version = kal_version(&length);
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(std::string_view(version, static_cast<std::size_t>(length)), KAL_PRODUCT_VERSION);
  EXPECT_EQ(std::strlen(version), static_cast<std::size_t>(length));  // zero byte after it
  EXPECT_EQ(kal_version(nullptr), version);
}

}  // namespace
