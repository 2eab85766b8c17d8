// Working memory kept by a thread between draws.

#include "engine/image/pixels/kept_block.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(KeptBlock, ReusedBetweenDrawsAndNeverSharedByNestedOnes) {
  TKeptBlock kept;
  uint8_t* first = nullptr;
  {
    TBlockLease outer(kept, 64, 1024);
    ASSERT_NE(outer.Data(), nullptr);
    first = outer.Data();
    std::memset(outer.Data(), 0xA5, 64);
    {
      // A draw inside the first one gets memory of its own.
      TBlockLease nested(kept, 64, 1024);
      ASSERT_NE(nested.Data(), nullptr);
      EXPECT_NE(nested.Data(), outer.Data());
      std::memset(nested.Data(), 0x11, 64);
    }
    for (int i = 0; i < 64; ++i) ASSERT_EQ(outer.Data()[i], 0xA5) << i;
  }
  {
    // The next draw takes the kept block again, grown when it needs more.
    TBlockLease again(kept, 32, 1024);
    EXPECT_EQ(again.Data(), first);
  }
  {
    TBlockLease larger(kept, 512, 1024);
    ASSERT_NE(larger.Data(), nullptr);
    std::memset(larger.Data(), 0, 512);
    EXPECT_EQ(kept.Size, 512u);
  }
  {
    // Beyond the limit: memory of its own, the kept block stays as it is.
    TBlockLease huge(kept, 4096, 1024);
    ASSERT_NE(huge.Data(), nullptr);
    EXPECT_NE(huge.Data(), kept.Block.get());
    EXPECT_EQ(kept.Size, 512u);
    EXPECT_FALSE(kept.InUse);
  }
}

}  // namespace
