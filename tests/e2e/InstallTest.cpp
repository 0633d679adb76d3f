// `cmake --install` into a prefix of the test's own, then the installed app: it draws the
// pictures installed beside it (share/vornik/assets from its bin/ folder), never the
// source tree's that is still on this machine, and without them it does not start.
#include <gtest/gtest.h>
#include <SDL_image.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

struct Finished {
  int exitCode = -1;
  std::string output;  // standard output and standard error
};

Finished RunCommand(const std::string& command, const fs::path& outputFile) {
  const int status = std::system((command + " >" + outputFile.string() + " 2>&1").c_str());
  std::ifstream file(outputFile, std::ios::binary);
  Finished finished;
  finished.output.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  if (status != -1 && WIFEXITED(status)) finished.exitCode = WEXITSTATUS(status);
  return finished;
}

std::size_t PixelsOfColour(SDL_Surface* surface, Uint8 r, Uint8 g, Uint8 b) {
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0);
  std::size_t count = 0;
  for (int y = 0; y < rgb->h; ++y) {
    const auto* row = static_cast<const Uint8*>(rgb->pixels) + y * rgb->pitch;
    for (int x = 0; x < rgb->w; ++x) {
      if (row[3 * x] == r && row[3 * x + 1] == g && row[3 * x + 2] == b) ++count;
    }
  }
  SDL_FreeSurface(rgb);
  return count;
}

class Installed : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("VORNIK_ASSETS");
    const Finished install = RunCommand(std::string("\"") + VORNIK_CMAKE + "\" --install \"" + VORNIK_BUILD_TREE +
                                            "\" --prefix \"" + prefix.string() + "\"",
                                        scratch / "install.out");
    ASSERT_EQ(install.exitCode, 0) << install.output;
    ASSERT_TRUE(fs::is_regular_file(prefix / "bin/vornik")) << install.output;
    ASSERT_TRUE(fs::is_directory(pictures / "Sprites")) << install.output;
  }
  vornik::testing::ScratchFolder scratch{"vornik-install"};
  fs::path prefix = scratch / "prefix";
  fs::path pictures = prefix / "share/vornik/assets";
};

// The tile icons of the installed copy are made plain magenta squares, a colour no picture
// of the source tree has: a dashboard drawn by the installed app shows them.
TEST_F(Installed, TheAppDrawsThePicturesInstalledBesideIt) {
  int replaced = 0;
  for (const auto& entry : fs::directory_iterator(pictures / "Sprites")) {
    if (entry.path().filename().string().rfind("icon_", 0) != 0) continue;
    std::ofstream(entry.path(), std::ios::trunc)
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"96\" height=\"96\" viewBox=\"0 0 96 96\">"
           "<rect width=\"96\" height=\"96\" fill=\"#FF00FF\"/></svg>\n";
    ++replaced;
  }
  ASSERT_GT(replaced, 0);
  const fs::path shot = scratch / "dashboard.png";
  const Finished run = RunCommand(std::string("bash ") + VORNIK_E2E_RUNNER + " \"" + (prefix / "bin/vornik").string() +
                                      "\" \"" + (prefix / "bin/vornik-sim").string() + "\" " + VORNIK_E2E_DIR +
                                      "/fixtures/dashboard.vs --screenshot " + shot.string(),
                                  scratch / "run.out");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  SDL_Surface* surface = IMG_Load(shot.c_str());
  ASSERT_NE(surface, nullptr) << IMG_GetError();
  // Four tiles of the standard dashboard show their icon at 88 by 88 pixels or more.
  EXPECT_GT(PixelsOfColour(surface, 255, 0, 255), 4u * 80 * 80) << "the installed icons were not drawn";
  SDL_FreeSurface(surface);
}

TEST_F(Installed, WithoutItsPicturesTheAppStopsWithOneLine) {
  fs::remove_all(pictures);
  const Finished run =
      RunCommand("XDG_DATA_HOME=" + (scratch / "data").string() + " XDG_STATE_HOME=" + (scratch / "state").string() +
                     " XDG_CONFIG_HOME=" + (scratch / "config").string() + " \"" + (prefix / "bin/vornik").string() +
                     "\" --headless --location off --backend embedded:" + (scratch / "backend.sqlite").string(),
                 scratch / "run.out");
  EXPECT_EQ(run.exitCode, 2) << run.output;
  EXPECT_EQ(run.output, "vornik: the app's pictures are missing: there is no folder " + pictures.string() +
                            " (install them with cmake --install, or point VORNIK_ASSETS at them)\n");
  EXPECT_FALSE(fs::exists(scratch / "backend.sqlite")) << "the start went on past the missing pictures";
}

}  // namespace
