// The words of the job commands' progress bar.
#include <gtest/gtest.h>

#include "JobReport.h"

using namespace sonivex;

TEST(BarLine, SaysTheFileTheSpeedAndTheTimeLeft) {
    // Speed is sound seconds over elapsed seconds, so 25/10 gives 2.5x. Time left is elapsed
    // scaled by the percent still to go over the percent done, so 10% after 10 s leaves 90 s,
    // shown as 1:30. At 100% the time left is dropped.
    const struct {
        int file, files, filePercent, totalPercent;
        double sound, elapsed;
        const char* expected;
    } cases[] = {
        {3, 20, 42, 10, 25.0, 10.0, "file 3 of 20   42%  2.5x real time  1:30 left"},
        {1, 2, 0, 0, 0.0, 0.0, "file 1 of 2    0%"},                          // nothing known yet
        {1, 1, 50, 50, 600.0, 20.0, "file 1 of 1   50%  30x real time  0:20 left"},
        {2, 2, 99, 100, 10.0, 5.0, "file 2 of 2   99%  2.0x real time"},           // done: no time left
        {1, 4, 10, 1, 1.0, 4000.0, "file 1 of 4   10%  0.0x real time  110:00:00 left"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BarLine(c.file, c.files, c.filePercent, c.totalPercent, c.sound, c.elapsed), QLatin1String(c.expected));
}
