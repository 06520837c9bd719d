// The data files: the shared line format, the track loader's checks and messages, the route
// checks of the geometry, and the AI data of the cars.
#include "content/data/track_data.hpp"

#include <gtest/gtest.h>

#include <string>

#include "content/data/car_data.hpp"
#include "content/data/data_file.hpp"
#include "content/geometry/track_geometry.hpp"

namespace gr {
namespace {

// A small valid track: a 600 x 400 rounded rectangle, anticlockwise round the origin.
const std::string kValid = R"(# a test track
scene SceneTest
track Desert
title Wild desert
point 0 -200
point 250 -200
point 300 0
point 250 200
point 0 200
point -250 200
point -300 0
point -250 -200
lap_center 0 0
road_width 12
terrain_size 1200
hill 5 300 300
prop cactus 10 2 50
)";

// Changes only the first occurrence of from. The text is taken by value, so kValid itself stays as
// it is. If from is missing, the expectation fails with the wanted text, and text.replace then
// throws std::out_of_range because at is npos, so a mistyped case cannot pass unnoticed.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

// Turns the outcome of a parse into text: the DataError's message, or an empty string when the
// text is accepted. Exceptions of another type pass through and fail the test that called it.
std::string ErrorOf(const std::string& text) {
  try {
    ParseTrackData(text, "Test.track");
  } catch (const DataError& e) {
    return e.what();
  }
  return "";
}

TEST(DataFile, EntriesSectionsAndEquals) {
  DataFile f = DataFile::Parse("# comment\nalpha 1 2  # trailing\n\n[Car]\nbeta = 3\r\n", "x.txt");
  ASSERT_EQ(f.Entries().size(), 2u);
  EXPECT_EQ(f.Entries()[0].key, "alpha");
  EXPECT_EQ(f.Entries()[0].values, (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(f.Entries()[0].line, 2);
  EXPECT_EQ(f.Entries()[1].section, "Car");
  EXPECT_EQ(f.Entries()[1].values, (std::vector<std::string>{"3"}));
  EXPECT_THROW(DataFile::Parse("[Car\n", "x.txt"), DataError);
  EXPECT_THROW(DataFile::Load("/nonexistent/file.track"), DataError);
}

TEST(TrackData, ValidFileReadsBack) {
  TrackData d = ParseTrackData(kValid, "Test.track");
  EXPECT_EQ(d.scene, "SceneTest");
  EXPECT_EQ(d.track, Track::Desert);
  EXPECT_EQ(d.title, "Wild desert");
  EXPECT_EQ(d.points.size(), 8u);
  EXPECT_FLOAT_EQ(d.roadWidth, 12.0f);
  ASSERT_EQ(d.hills.size(), 1u);
  ASSERT_EQ(d.props.size(), 1u);
  EXPECT_EQ(d.props[0].kind, "cactus");
}

TEST(TrackData, BadFilesSayWhereAndWhat) {
  // One broken copy of kValid and a part of the error it must give. As the message is searched
  // for, a case may leave out the file and line.
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {Replace(kValid, "road_width 12", "road_width wide"),
       "Test.track:14: \"road_width\": \"wide\" is not a number"},
      {Replace(kValid, "road_width 12", "road_width 3"),
       "Test.track:14: \"road_width\" must lie between 8 and 30"},
      {Replace(kValid, "road_width 12", "road_width 12 14"), "\"road_width\" takes 1 value, found 2"},
      {Replace(kValid, "road_width 12", "road_wdth 12"), "Test.track:14: unknown key \"road_wdth\""},
      {Replace(kValid, "road_width 12", "road_width 12\nroad_width 13"), "\"road_width\" is given twice"},
      {Replace(kValid, "track Desert", "track Sahara"), "\"Sahara\" is not a track"},
      {Replace(kValid, "scene SceneTest\n", ""), "Test.track: has no \"scene\" line"},
      {Replace(kValid, "lap_center 0 0\n", ""), "has no \"lap_center\" line"},
      {Replace(kValid, "lap_center 0 0", "lap_center 900 0"),
       "must run once round lap_center, but winds 0 times"},
      // On a control point the winding is half a turn, which once rounded up to one.
      {Replace(kValid, "lap_center 0 0", "lap_center 300 0"),
       "Test.track:13: lap_center must lie inside the route, at least road_width (12 m) from it; it is 0.0 "
       "m"},
      {Replace(kValid, "lap_center 0 0", "lap_center 125 -200"), "Test.track:13: lap_center must lie inside"},
      {Replace(kValid, "lap_center 0 0", "lap_center 0 -190"),
       "it is 10.0 m from the line from point 0 to point 1"},
      {Replace(kValid, "lap_center 0 0", "lap_center 0 -205"), "Test.track:13: lap_center must lie inside"},
      {Replace(kValid, "prop cactus", "prop palm"), "\"prop\": \"palm\" is not one of tree, birch"},
      {Replace(kValid, "prop cactus 10 2 50", "prop cactus 10 50 2"), "MAX must be greater than MIN"},
      {Replace(kValid, "hill 5 300 300", "hill 5 300"), "\"hill\" takes AMP WX WZ"},
      {Replace(kValid, "title Wild desert", "sky_top 0.5 1.5 0.5"), "colour channels run from 0 to 1"},
      {Replace(kValid, "title Wild desert", "start 8"), "\"start\" must name a point from 0 to 7"},
      {Replace(kValid, "title Wild desert", "sun_direction 0 1 0"), "must point downwards"},
      {Replace(kValid, "point 250 -200\n", "point 250 -200\npoint 251 -199\n"),
       "at least 5 m from the one before"},
  };
  for (const Case& c : cases) {
    std::string error = ErrorOf(c.text);
    // A text that parses gives an empty error, in which no message is found, so wrongly accepted
    // data fails here too.
    EXPECT_NE(error.find(c.message), std::string::npos) << "wanted: " << c.message << "\ngot: " << error;
  }
}

TEST(TrackData, ClockwiseRouteIsRefusedWithTheFix) {
  // The same points the other way round: laps would count backwards.
  std::string reversed = kValid;
  const char* pts[] = {"point 0 -200\n", "point 250 -200\n", "point 300 0\n",  "point 250 200\n",
                       "point 0 200\n",  "point -250 200\n", "point -300 0\n", "point -250 -200\n"};
  std::string forward, backward;
  for (auto* p : pts) forward += p;
  // The index is signed so that it can drop to -1 and end the loop after element 0.
  for (int i = 7; i >= 0; --i) backward += pts[i];
  // The eight lines are swapped as one block, so forward must match kValid character for
  // character. Swapping them one at a time would find lines already moved.
  reversed = Replace(reversed, forward, backward);
  std::string error = ErrorOf(reversed);
  EXPECT_NE(error.find("runs clockwise round lap_center"), std::string::npos) << error;
  EXPECT_NE(error.find("List the points the other way round"), std::string::npos) << error;
}

TEST(TrackGeometry, UnraceableShapesAreRefused) {
  // A bend of a few metres' radius cannot hold barriers 9 m off the centre line.
  std::string tight = Replace(kValid, "point 300 0\n", "point 300 0\npoint 262 12\npoint 300 24\n");
  // A DataError from the parser would land in the same catch, so the message is checked to show
  // that the bend was the reason. The added points are about 40 m from their neighbours, which
  // keeps them clear of the parser's 5 m rule.
  try {
    TrackGeometry g(ParseTrackData(tight, "Tight.track"));
    ADD_FAILURE() << "a hairpin tighter than the barriers was accepted";
  } catch (const DataError& e) {
    EXPECT_NE(std::string(e.what()).find("Tight.track: the bend near"), std::string::npos) << e.what();
  }
  // A finger of the loop that reaches down to the straight below it: the barriers would meet.
  std::string pinched = Replace(
      Replace(kValid, "point 0 200\n", "point 40 200\npoint 22 -182\npoint -22 -182\npoint -40 200\n"),
      "lap_center 0 0", "lap_center 150 0");
  // The finger's tip at z -182 is 18 m from the straight at z -200. lap_center moves to 150 0
  // because 0 0 now falls in the gap between the finger's two sides, outside the loop.
  try {
    TrackGeometry g(ParseTrackData(pinched, "Pinched.track"));
    ADD_FAILURE() << "a road running into itself was accepted";
  } catch (const DataError& e) {
    EXPECT_NE(std::string(e.what()).find("passes within"), std::string::npos) << e.what();
  }
  // The route spans 600 m, from x -300 to x 300, and cannot fit on a terrain of 500.
  std::string small = Replace(kValid, "terrain_size 1200", "terrain_size 500");
  EXPECT_THROW(TrackGeometry(ParseTrackData(small, "Small.track")), DataError);
}

TEST(TrackGeometry, RoadFollowsTheGroundSmoothlyAndTheBedLiesBelowIt) {
  TrackGeometry g(ParseTrackData(kValid, "Test.track"));
  // Straight lines between the eight points add up to about 1825 m. The margin leaves room for the
  // curve drawn through them.
  EXPECT_NEAR(g.Length(), 1900.0f, 250.0f);
  const auto& s = g.Samples();
  for (size_t i = 0; i < s.size(); ++i) {
    const RouteSample& a = s[i];
    // The index wraps, so the joint between the last sample and the first is checked like the
    // others.
    const RouteSample& b = s[(i + 1) % s.size()];
    EXPECT_LT(std::fabs(b.position.y - a.position.y), 0.2f) << "a step in the road at " << i;
    // Across the road, the ground stays under the surface.
    for (float lateral : {-8.0f, 0.0f, 8.0f}) {
      // The road's edge is 6 m from the centre line, so 8 m to either side also tests the ground
      // just beyond it. Each height is compared with that of the centre line.
      Vec3 p = a.position + a.right * lateral;
      EXPECT_LT(g.GroundHeight(p.x, p.z), a.position.y) << i;
    }
  }
}

TEST(CarAiData, ReadsEveryModelAndRefusesBadLines) {
  std::string text;
  for (const char* m : {"Vaz2107", "Vaz21099", "VazNiva", "Vaz2108", "Uaz469"})
    text += std::string("[") + m + "]\nspeedFactor = 0.9\ncornerCaution = 0.4\n";
  // All five models have to be present for a parse to succeed, so this text is the base to which
  // the later cases add their lines.
  AiDriverData ai = ParseAiDriverData(text, "ai.txt");
  EXPECT_FLOAT_EQ(ai.models.at(CarModel::Uaz469).speedFactor, 0.9f);
  EXPECT_TRUE(ai.catchUp.enabled);  // the kit's defaults when the sections are left out
  // The two ends of a range may be equal, as in reaction, but may not fall, as pace = 1.0 0.9 does
  // in the refused lines below.
  ai = ParseAiDriverData(
      text + "[Character]\npace = 0.9 0.95\nreaction = 0.2 0.2\n[CatchUp]\nenabled = no\nfull = 500\n",
      "ai.txt");
  EXPECT_FLOAT_EQ(ai.character.pace.low, 0.9f);
  EXPECT_FLOAT_EQ(ai.character.pace.high, 0.95f);
  EXPECT_FLOAT_EQ(ai.character.reaction.high, 0.2f);
  EXPECT_FALSE(ai.catchUp.enabled);
  EXPECT_FLOAT_EQ(ai.catchUp.full, 500.0f);
  for (const char* bad :
       {"[Moskvich]\n", "[Uaz469]\nspeedFactor = 9\n", "[Uaz469]\nturbo = 1\n",
        "[Character]\npace = 1.0 0.9\n", "[Character]\npace = 0.9\n", "[Character]\naggression = 0 2\n",
        "[Character]\nluck = 0 1\n", "[CatchUp]\nenabled = maybe\n", "[CatchUp]\nease = 0.5\n",
        "[CatchUp]\nfrom = 400\n"})
    EXPECT_THROW(ParseAiDriverData(text + bad, "ai.txt"), DataError) << bad;
  EXPECT_THROW(ParseAiDriverData("[Vaz2107]\n", "ai.txt"), DataError);  // the other four are missing
  // The game's own files read.
  EXPECT_GT(GameCarAi(CarModel::Vaz2108).speedFactor, 0.0f);
  EXPECT_GT(GameVehicleTuning(CarModel::Vaz2108).mass, 0.0f);
}

}  // namespace
}  // namespace gr
