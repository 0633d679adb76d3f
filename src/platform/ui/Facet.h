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

 private:
  Element& owner_;
};

}  // namespace vornik::ui
