#pragma once

#include <array>

#include "account/LoginManager.h"
#include "dashboard/Box.h"
#include "score/Test.h"

namespace vornik::pages::testing {

// What a walk through the real screens can change for the whole process: edit mode, the
// sign-in's start flag and the score driver's published values. Taken when the fixture
// starts and put back by Restore, so that one test cannot change what a later one reads.
class ProcessWideState {
 public:
  ProcessWideState()
      : published_{score::Test::totalScore, score::Test::score0, score::Test::score1,
                   score::Test::score2,     score::Test::score3, score::Test::score4} {}

  void Restore() const {
    dashboard::Box::edit = false;
    account::LoginManager::StartUp = false;
    score::Test::totalScore = published_[0];
    score::Test::score0 = published_[1];
    score::Test::score1 = published_[2];
    score::Test::score2 = published_[3];
    score::Test::score3 = published_[4];
    score::Test::score4 = published_[5];
  }

 private:
  std::array<int, 6> published_;
};

}  // namespace vornik::pages::testing
