/*
 * Feeds hand-made clock readings and lap counts to LapTimes, then race times to BestTimes over a
 * local SettingsStore. A lap's length is the gap between the readings at which the completed count
 * first rose, so each test states only moments and counts. Records are kept as text under a key
 * made of track and lap count, which lets the last test plant bad text under that same key.
 */
#include "race/lap_times.hpp"

#include <gtest/gtest.h>

#include "platform/settings_store.hpp"
#include "race/best_times.hpp"

namespace gr {
namespace {
using std::chrono::milliseconds;
using std::chrono::seconds;

// Turns seconds into ticks of a millionth, so At(5) is 5,000,000 ticks; the cast drops any finer
// fraction.
WallTime At(double s) { return WallTime(Duration(static_cast<int64_t>(s * 1e6))); }

TEST(LapTimes, FasterLapReplacesBestSlowerDoesNot) {
  LapTimes t;
  EXPECT_EQ(t.Current(At(5)), Duration::zero());
  t.Begin(At(10));
  t.Update(At(40), 0);
  EXPECT_EQ(t.Current(At(40)), seconds(30));
  EXPECT_FALSE(t.Best());
  t.Update(At(70), 1);  // lap 1: 60 s
  EXPECT_EQ(*t.Best(), seconds(60));
  t.Update(At(125), 2);  // lap 2: 55 s
  EXPECT_EQ(*t.Best(), seconds(55));
  t.Update(At(190), 3);  // lap 3: 65 s
  EXPECT_EQ(*t.Best(), seconds(55));
  EXPECT_EQ(*t.Last(), seconds(65));
  EXPECT_EQ(t.Current(At(200)), seconds(10));
}

TEST(LapTimes, BackAndForthOverTheLineIsNoLap) {
  LapTimes t;
  t.Begin(At(0));
  t.Update(At(50), 1);
  t.Update(At(52), 0);  // reversed back over the line
  t.Update(At(54), 1);  // and forwards again
  EXPECT_EQ(t.Completed(), 1);
  EXPECT_EQ(*t.Best(), seconds(50));
  t.Update(At(100), 2);
  // Lap 2 runs from 50 to 100. Had the second crossing at 54 restarted it, this would be 46 s.
  EXPECT_EQ(*t.Last(), seconds(50));
}

TEST(BestTimes, PerTrackAndLapCountAndOnlyWhenBeaten) {
  SettingsStore store;
  EXPECT_TRUE(BestTimes::Record(store, "SceneDesert", 3, milliseconds(120500)));
  EXPECT_FALSE(BestTimes::Record(store, "SceneDesert", 3, milliseconds(121000)));
  // An equal time does not beat the record.
  EXPECT_FALSE(BestTimes::Record(store, "SceneDesert", 3, milliseconds(120500)));
  EXPECT_TRUE(BestTimes::Record(store, "SceneDesert", 3, milliseconds(119999)));
  EXPECT_TRUE(BestTimes::Record(store, "SceneDesert", 2, milliseconds(130000)));
  EXPECT_TRUE(BestTimes::Record(store, "SceneKraya", 3, milliseconds(150000)));
  EXPECT_EQ(*BestTimes::Get(store, "SceneDesert", 3), milliseconds(119999));
  EXPECT_EQ(*BestTimes::Get(store, "SceneDesert", 2), milliseconds(130000));
  EXPECT_EQ(store.Get("BestTime.SceneDesert.3"), "119999");
}

TEST(BestTimes, GarbageInTheStoreIsNoRecord) {
  // The run of nines is too large for 64 bits, and "12x" starts with a valid number but has a
  // tail.
  for (const char* bad : {"", "abc", "-5", "0", "12x", "99999999999999999999", "\xff\xfe"}) {
    SettingsStore store;
    store.Set(BestTimes::Key("ScenePlato", 1), bad);
    EXPECT_FALSE(BestTimes::Get(store, "ScenePlato", 1)) << bad;
    EXPECT_TRUE(BestTimes::Record(store, "ScenePlato", 1, milliseconds(90000))) << bad;
  }
}

}  // namespace
}  // namespace gr
