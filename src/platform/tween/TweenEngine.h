#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/tween/Easing.h"

namespace vornik::tween {

// The value between two floats at the eased fraction t.
inline float Interpolate(float from, float to, float t) { return from + (to - from) * t; }

// A value the engine can animate: copyable, with an Interpolate(from, to, t) beside its
// type (found by argument-dependent lookup), as the UI's vectors and colours have.
template <class T>
concept Interpolatable = std::copy_constructible<T> && requires(const T& from, const T& to, float t) {
  { Interpolate(from, to, t) } -> std::convertible_to<T>;
};

// What a tween animates, as the engine sees it: two keys it compares and never follows.
struct Target {
  const void* key;    // Kill(key) and ActiveCount(key) find the tween by it
  const void* owner;  // KillOwned(owner) ends it too: whatever bounds the tween's life
};

// Frame-driven tweens: each animates one value, reached through a getter and a setter,
// from its value at creation to an end value over a duration. The engine never reads a
// clock and never knows what it animates.
//
//   rule                                   | behaviour
//   ---------------------------------------|--------------------------------------------
//   creation                               | the getter is read once, for the start value
//   first advance                          | the first frame step after the one in which
//                                          | the tween was made (made between frames: the next)
//   each step                              | elapsed += frame time; the setter gets start +
//                                          | (end − start) × ease(elapsed / duration)
//   end                                    | elapsed ≥ duration: the setter gets the end value
//                                          | itself, then the completion callback runs once
//   zero duration                          | completes at its first step
//   Kill(key), KillOwned(owner)            | stops the matching tweens where they are; no
//                                          | end value, no completion callback
//   two tweens on one key and value        | both run; each writes every step, so the one
//                                          | that ends last decides the final value
//   order within a step                    | creation order; setters and callbacks may make
//                                          | or kill tweens
class TweenEngine {
 public:
  using Id = std::uint64_t;

  class Handle {
   public:
    Handle() = default;
    Handle(TweenEngine* engine, Id id) : engine_(engine), id_(id) {}
    Handle& SetEase(Ease ease);
    Handle& OnComplete(std::function<void()> callback);
    bool IsActive() const;
    void Kill();
    Id GetId() const { return id_; }

   private:
    TweenEngine* engine_ = nullptr;
    Id id_ = 0;
  };

  template <class Get>
  using ValueOf = std::remove_cvref_t<std::invoke_result_t<Get&>>;

  // The one entry point: animates the value that `get` reads and `set` writes to `end`.
  // clang-format 14 breaks a requires clause apart:
  // clang-format off
  template <class Get, class Set>
    requires Interpolatable<ValueOf<Get>> && std::invocable<Set&, const ValueOf<Get>&>
  Handle To(Target target, Get&& get, Set&& set, ValueOf<Get> end, float duration) {
    // clang-format on
    using T = ValueOf<Get>;
    T start = std::invoke(get);
    return Add(
        target,
        std::make_unique<Channel<T, std::decay_t<Set>>>(std::move(start), std::move(end), std::forward<Set>(set)),
        duration);
  }

  // Stops every tween of the key without completing it.
  void Kill(const void* key);
  // Stops every tween whose owner it is, without completing them.
  void KillOwned(const void* owner);
  void KillAll();

  // Called by the runtime: a frame begins, then the tweens advance by its frame time.
  void BeginFrame() { ++frame_; }
  void Step(float deltaTime);

  std::size_t ActiveCount() const;
  std::size_t ActiveCount(const void* key) const;

 private:
  // Writes the value at an eased fraction; exactly 1 at the end gives the end value itself.
  struct Writer {
    virtual ~Writer() = default;
    virtual void Write(float eased) = 0;
  };
  template <class T, class Set>
  struct Channel final : Writer {
    Channel(T from, T to, Set setter) : start(std::move(from)), end(std::move(to)), set(std::move(setter)) {}
    void Write(float eased) override {
      if (eased >= 1) {
        std::invoke(set, end);
      } else {
        std::invoke(set, static_cast<T>(Interpolate(start, end, eased)));
      }
    }
    T start;
    T end;
    Set set;
  };

  struct Tween {
    Id id;
    Target target;
    // On the heap, so that it stays put while it runs even when the setter makes tweens.
    std::unique_ptr<Writer> writer;
    float duration;
    double elapsed = 0;  // summed in double: many float frame times must reach the duration exactly
    Ease ease = DefaultEase;
    std::function<void()> onComplete;
    long long bornFrame;
    bool dead = false;
  };

  // The tweens of one key or owner, by id, so that a kill does not look at every tween
  // (a page of tiles kills and makes one per fuel gauge each time it lays itself out).
  using Index = std::unordered_map<const void*, std::vector<Id>>;

  Handle Add(Target target, std::unique_ptr<Writer> writer, float duration);
  // A live tween by id: tweens_ is in id order (made in that order, removed in place).
  Tween* Find(Id id);
  const Tween* Find(Id id) const;
  void KillIndexed(Index& index, const void* key);
  static void Unindex(Index& index, const void* key, Id id);

  std::vector<Tween> tweens_;
  Index byKey_;
  Index byOwner_;
  Id nextId_ = 1;
  long long frame_ = 0;
  int stepDepth_ = 0;
};

}  // namespace vornik::tween
