#pragma once

namespace vornik::ui {

class Element;

// Base of the facets an element can carry (image, text, button, ...). A facet belongs to
// exactly one element and lives as long as it.
class Facet {
 public:
  explicit Facet(Element& owner) : owner_(owner) {}
  virtual ~Facet() = default;
  Facet(const Facet&) = delete;
  Facet& operator=(const Facet&) = delete;
  Element& GetElement() const { return owner_; }

 protected:
  void Touch() const;
  // Assigns a value; tells the renderer and returns true only when it really changes.
  template <class T>
  bool Change(T& field, const T& value) {
    if (field == value) return false;
    field = value;
    Touch();
    return true;
  }

 private:
  Element& owner_;
};

}  // namespace vornik::ui
