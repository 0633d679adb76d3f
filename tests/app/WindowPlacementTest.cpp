// The window's kept size and position: what reads back, what is refused, and the file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "app/WindowPlacement.h"
#include "support/CaseName.h"
#include "support/ScratchFolder.h"

namespace vornik::app {
namespace {

struct PlacementCase {
  const char* name;
  const char* text;
  std::optional<WindowPlacement> expected;
};

class Placement : public ::testing::TestWithParam<PlacementCase> {};

// Both sides are optionals, so std::nullopt stands for a refused text and a placement must match
// in all its members.
TEST_P(Placement, ReadsOnlyAPlausiblePlacement) {
  EXPECT_EQ(ParseWindowPlacement(GetParam().text), GetParam().expected);
}

// The refused JSON texts each break one rule: height left out, width 20, height 99999, x 900000, x
// 1.5. A negative position is no reason to refuse, as y = -20 in the first case shows.
INSTANTIATE_TEST_SUITE_P(
    Texts, Placement,
    ::testing::Values(PlacementCase{"kept", R"({"x":40,"y":-20,"width":432,"height":960})",
                                    WindowPlacement{40, -20, 432, 960}},
                      PlacementCase{"members_in_any_order", R"({"height":960,"width":500,"y":0,"x":7})",
                                    WindowPlacement{7, 0, 500, 960}},
                      PlacementCase{"missing_member", R"({"x":40,"y":20,"width":432})", std::nullopt},
                      PlacementCase{"too_small", R"({"x":0,"y":0,"width":20,"height":960})", std::nullopt},
                      PlacementCase{"too_large", R"({"x":0,"y":0,"width":432,"height":99999})", std::nullopt},
                      PlacementCase{"far_off", R"({"x":900000,"y":0,"width":432,"height":960})", std::nullopt},
                      PlacementCase{"fractions", R"({"x":1.5,"y":0,"width":432,"height":960})", std::nullopt},
                      PlacementCase{"not_json", "x=1 y=2", std::nullopt}, PlacementCase{"empty", "", std::nullopt}),
    vornik::testing::ByName{});

TEST(WindowPlacementFile, SavedOwnerOnlyAndReadBack) {
  vornik::testing::ScratchFolder scratch;
  const auto dir = scratch / "vornik";
  const auto file = dir / "window.json";
  // Nothing has been saved yet, so a first start without the file must read as no placement, not
  // as a failure.
  EXPECT_EQ(LoadWindowPlacement(file), std::nullopt);
  const auto saved = SaveWindowPlacement(file, {10, 20, 432, 960});
  ASSERT_TRUE(saved.Ok()) << saved.Error().message;
  EXPECT_EQ(LoadWindowPlacement(file), (WindowPlacement{10, 20, 432, 960}));
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  // st_mode also holds the file type, so the mask keeps just the permission bits: 0600 here, 0700
  // for the folder below.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(dir.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the next line loads it. Opening it also cuts off the placement saved above.
  std::ofstream(file) << "{damaged";
  EXPECT_EQ(LoadWindowPlacement(file), std::nullopt);
}

}  // namespace
}  // namespace vornik::app
