#include "platform/tween/TweenEngine.h"

#include <algorithm>
#include <utility>

namespace vornik::tween {
namespace {
// A tween counts as ended within this tolerance, so that frame times that add up to the
// duration end it in that frame and not one later because of rounding.
constexpr double EndTolerance = 1e-6;
}  // namespace

TweenEngine::Handle& TweenEngine::Handle::SetEase(Ease ease) {
  if (Tween* t = engine_ ? engine_->Find(id_) : nullptr) {
    t->ease = ease;
  }
  return *this;
}

TweenEngine::Handle& TweenEngine::Handle::OnComplete(std::function<void()> callback) {
  if (Tween* t = engine_ ? engine_->Find(id_) : nullptr) {
    t->onComplete = std::move(callback);
  }
  return *this;
}

bool TweenEngine::Handle::IsActive() const { return engine_ != nullptr && engine_->Find(id_) != nullptr; }

void TweenEngine::Handle::Kill() {
  if (Tween* t = engine_ ? engine_->Find(id_) : nullptr) {
    t->dead = true;
  }
}

TweenEngine::Tween* TweenEngine::Find(Id id) { return const_cast<Tween*>(std::as_const(*this).Find(id)); }

const TweenEngine::Tween* TweenEngine::Find(Id id) const {
  auto it =
      std::lower_bound(tweens_.begin(), tweens_.end(), id, [](const Tween& t, Id wanted) { return t.id < wanted; });
  return it != tweens_.end() && it->id == id && !it->dead ? &*it : nullptr;
}

TweenEngine::Handle TweenEngine::Add(Target target, std::unique_ptr<Writer> writer, float duration) {
  Id id = nextId_++;
  tweens_.push_back(Tween{id, target, std::move(writer), std::max(duration, 0.0f), 0, DefaultEase, {}, frame_, false});
  byKey_[target.key].push_back(id);
  byOwner_[target.owner].push_back(id);
  return Handle(this, id);
}

void TweenEngine::KillIndexed(Index& index, const void* key) {
  auto it = index.find(key);
  if (it == index.end()) return;
  for (Id id : it->second) {
    if (Tween* t = Find(id)) t->dead = true;
  }
  index.erase(it);  // the other index forgets them as they are removed
}

void TweenEngine::Unindex(Index& index, const void* key, Id id) {
  auto it = index.find(key);
  if (it == index.end()) return;
  std::erase(it->second, id);
  if (it->second.empty()) index.erase(it);
}

void TweenEngine::Kill(const void* key) { KillIndexed(byKey_, key); }

void TweenEngine::KillOwned(const void* owner) { KillIndexed(byOwner_, owner); }

void TweenEngine::KillAll() {
  for (auto& t : tweens_) t.dead = true;
}

void TweenEngine::Step(float deltaTime) {
  ++stepDepth_;
  // Index loop: completion callbacks may append tweens, which moves the storage.
  std::size_t count = tweens_.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (tweens_[i].dead || tweens_[i].bornFrame >= frame_) {
      continue;
    }
    Tween& t = tweens_[i];
    t.elapsed += deltaTime;
    bool finished = t.elapsed >= t.duration - EndTolerance;
    float eased = finished ? 1.0f : Evaluate(t.ease, static_cast<float>(t.elapsed / t.duration));
    // Through a pointer of its own: the setter may make tweens, which moves the storage.
    Writer* writer = t.writer.get();
    writer->Write(eased);
    if (finished && !tweens_[i].dead) {  // a setter that killed its own tween cancels the completion
      tweens_[i].dead = true;
      auto onComplete = std::move(tweens_[i].onComplete);
      if (onComplete) onComplete();
    }
  }
  if (--stepDepth_ == 0) {
    std::erase_if(tweens_, [this](const Tween& t) {
      if (!t.dead) return false;
      Unindex(byKey_, t.target.key, t.id);
      Unindex(byOwner_, t.target.owner, t.id);
      return true;
    });
  }
}

std::size_t TweenEngine::ActiveCount() const {
  return static_cast<std::size_t>(
      std::count_if(tweens_.begin(), tweens_.end(), [](const Tween& t) { return !t.dead; }));
}

std::size_t TweenEngine::ActiveCount(const void* key) const {
  auto it = byKey_.find(key);
  if (it == byKey_.end()) return 0;
  return static_cast<std::size_t>(
      std::count_if(it->second.begin(), it->second.end(), [this](Id id) { return Find(id) != nullptr; }));
}

}  // namespace vornik::tween
