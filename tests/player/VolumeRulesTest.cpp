// The volume scaling, the mouse rule and the level trace, without sound.
#include <gtest/gtest.h>

#include "VolumeControl.h"

using namespace sonivex;

TEST(VolumeScaling, PercentAndValueRules) {
    const VolumeRange wide{0, 65535};
    EXPECT_EQ(VolumeValue(100, wide), 65500);  // 100 x 655, a little below the maximum
    EXPECT_EQ(VolumePercent(65500, wide), 100);
    EXPECT_EQ(VolumeValue(1, wide), 655);
    EXPECT_EQ(VolumeValue(150, wide), 65535);  // clamped
    EXPECT_EQ(VolumeValue(-5, wide), 0);
    const VolumeRange small{0, 100};
    EXPECT_EQ(VolumeValue(37, small), 37);
    EXPECT_EQ(VolumePercent(37, small), 37);
}

TEST(VolumeScaling, PercentAtHeight) {
    EXPECT_EQ(PercentAtY(0, 93), 100);
    EXPECT_EQ(PercentAtY(93, 93), 0);
    EXPECT_EQ(PercentAtY(1, 200), 100);  // 99.5 rounds to the even 100
    EXPECT_EQ(PercentAtY(3, 200), 98);   // 98.5 rounds to the even 98
    EXPECT_FALSE(PercentAtY(-1, 93).has_value());
    EXPECT_FALSE(PercentAtY(94, 93).has_value());
}

// The first tick and the first after a wrap draw nothing; columns advance by 2 and wrap to 4.
TEST(LevelTraceRule, ArmsThenDrawsAndWraps) {
    LevelTrace t;  // not opened: no meter, level 0
    const int w = 20, h = 93;
    TraceStep s = t.tick(0, w, h);
    EXPECT_FALSE(s.draw);
    EXPECT_EQ(s.x, 2);
    s = t.tick(0, w, h);
    EXPECT_TRUE(s.draw);
    EXPECT_EQ(s.x, 4);
    EXPECT_EQ(s.mid, 43);         // (93 - 8) / 2 = 42.5, rounded away from zero
    EXPECT_EQ(s.top, 42);         // (93 - 10) / 2 = 41.5 at level 0
    EXPECT_EQ(s.below, s.mid - s.top);
    int x = s.x;
    while (w - 6 > x + 4) x = t.tick(0, w, h).x;
    s = t.tick(0, w, h);  // wraps
    EXPECT_TRUE(s.clear);
    EXPECT_FALSE(s.draw);
    EXPECT_EQ(s.x, 4);
    EXPECT_TRUE(t.tick(0, w, h).draw);
}
