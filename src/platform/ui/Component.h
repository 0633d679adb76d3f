#pragma once

#include "platform/ui/Routine.h"

namespace vornik::ui {

class Element;
class Runtime;

// A behaviour object attached to an element. Life cycle:
//
//   event        | when
//   -------------|--------------------------------------------------------------
//   constructed  | by Element::AddComponent
//   Awake        | right after creation; for a template copy, once the whole copy is built
//   Start        | in the start phase of the next frame, once its element is active
//   Update(dt)   | every frame after Start while its element is active in the tree
//   OnDestroy    | at the end of the frame in which its element was destroyed
//
// Routines started through StartRoutine belong to the component and stop with it.
class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  virtual void Awake() {}
  virtual void Start() {}
  virtual void Update(float /*deltaTime*/) {}
  virtual void OnDestroy() {}

  Element& GetElement() const { return *element_; }
  Runtime& GetRuntime() const;

  void StartRoutine(Routine routine);
  void StopAllRoutines();

 private:
  friend class Element;
  friend class Runtime;
  Element* element_ = nullptr;
  bool started_ = false;
};

}  // namespace vornik::ui
