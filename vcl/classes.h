// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#pragma once
// Objects, ownership, events and property members.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

// A component owns the components created with it as their Owner and destroys them with itself,
// last created first.
class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* Owner);
  ~TComponent() override;

  TComponent* Owner() const { return owner_; }

 protected:
  // Destroys the owned components now; a derived class calls it before tearing down what they
  // depend on.
  void DestroyComponents();
  const std::vector<TComponent*>& Components() const { return components_; }

 private:
  void Remove(TComponent* child);

  TComponent* owner_;
  std::vector<TComponent*> components_;
};

// An event such as OnClick: a member handler bound to its object, or any callable taking the
// sender. An empty event does nothing.
class TNotifyEvent {
 public:
  TNotifyEvent() = default;
  template <class C>
  TNotifyEvent(C* object, void (C::*handler)(TObject*))
      : call_([object, handler](TObject* sender) { (object->*handler)(sender); }) {}
  template <class F>
  requires std::is_invocable_v<F&, TObject*>
  explicit TNotifyEvent(F f) : call_(std::move(f)) {}

  explicit operator bool() const { return static_cast<bool>(call_); }
  void operator()(TObject* sender) const {
    if (call_) call_(sender);
  }

 private:
  std::function<void(TObject*)> call_;
};

// A member that reads and assigns like a field but goes through its owner's getter and setter,
// so that `Edit->Text = "x"` updates the widget at once. It lives inside its owner and is never
// copied: assigning one property to another copies the value.
template <class C, class T, T (C::*Get)() const, void (C::*Set)(T)>
class Property {
 public:
  explicit Property(C* owner) : owner_(owner) {}
  Property(const Property&) = delete;

  operator T() const { return (owner_->*Get)(); }  // NOLINT: reads like the field
  T operator()() const { return (owner_->*Get)(); }
  Property& operator=(T value) {
    (owner_->*Set)(std::move(value));
    return *this;
  }
  Property& operator=(const Property& other) { return *this = other(); }

 private:
  C* owner_;
};
