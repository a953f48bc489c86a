// How a form class ties the names in its design to its fields and handlers.
#pragma once

#include <forms/Types.h>

#include <optional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace forms {

// Declarations suffice because only pointers and references to these are used here; Forms.h itself
// includes this header.
class TForm;
class TLabel;
class TTimer;

using TDesignEvent = std::variant<TNotifyEvent, TKeyEvent, TKeyPressEvent, TMouseMoveEvent>;

// Hides the form's class from its caller, so TApplication::Build can be an ordinary function
// taking any form's table.
class TDesignBinder {
 public:
  virtual ~TDesignBinder() = default;
  virtual std::string_view ClassName() const = 0;
  // The design text, embedded into the executable.
  virtual std::string_view Text() const = 0;
  // False when the form class has no field of that name and kind.
  virtual bool BindLabel(TForm& form, std::string_view name, TLabel* label) const = 0;
  virtual bool BindTimer(TForm& form, std::string_view name, TTimer* timer) const = 0;
  virtual std::optional<TDesignEvent> Handler(TForm& form, std::string_view name) const = 0;
};

// The binding table of form class F: its published fields and handlers, by name.
template <class F>
class TFormDesign final : public TDesignBinder {
 public:
  using Field = std::variant<TLabel* F::*, TTimer* F::*>;
  using Method = std::variant<void (F::*)(TObject*), void (F::*)(TObject*, WORD&, TShiftState),
                              void (F::*)(TObject*, char&), void (F::*)(TObject*, TShiftState, int, int)>;

  // The two tables are taken over, but className, text and the names in the tables remain views:
  // their characters must outlive this object, as string literals do.
  TFormDesign(std::string_view className, std::string_view text,
              std::vector<std::pair<std::string_view, Field>> fields,
              std::vector<std::pair<std::string_view, Method>> handlers)
      : className_(className), text_(text), fields_(std::move(fields)), handlers_(std::move(handlers)) {}

  std::string_view ClassName() const override { return className_; }
  std::string_view Text() const override { return text_; }
  bool BindLabel(TForm& form, std::string_view name, TLabel* label) const override { return Bind(form, name, label); }
  bool BindTimer(TForm& form, std::string_view name, TTimer* timer) const override { return Bind(form, name, timer); }

  // Looks a handler up by exact name; the first match wins, and an unknown name gives nullopt. The
  // event returned holds a bare pointer to the form, so it must not be called after the form is
  // gone.
  std::optional<TDesignEvent> Handler(TForm& form, std::string_view name) const override {
    for (const auto& [handlerName, method] : handlers_) {
      if (handlerName != name) continue;
      // Nothing checks this cast at run time: the form passed in must really be an F, as it is
      // when CreateForm pairs an F with F::Design().
      F* self = static_cast<F*>(&form);
      // The method's signature selects the Bound overload, and with it the kind of event the
      // caller finds in the variant.
      return std::visit([self](auto m) { return Bound(self, m); }, method);
    }
    return std::nullopt;
  }

 private:
  template <class C>
  bool Bind(TForm& form, std::string_view name, C* component) const {
    // Name and kind must both match: a label called "Clock" does not bind to a TTimer* field of
    // that name, and the result is false. On success the form's field merely points at the
    // component, whose ownership is unchanged.
    for (const auto& [fieldName, field] : fields_) {
      if (fieldName != name || !std::holds_alternative<C* F::*>(field)) continue;
      static_cast<F&>(form).*std::get<C* F::*>(field) = component;
      return true;
    }
    return false;
  }
  // Every overload returns TDesignEvent rather than its own event type, because std::visit
  // requires one common result type.
  static TDesignEvent Bound(F* self, void (F::*m)(TObject*)) {
    return TNotifyEvent([self, m](TObject* sender) { (self->*m)(sender); });
  }
  static TDesignEvent Bound(F* self, void (F::*m)(TObject*, WORD&, TShiftState)) {
    // The key travels by reference through the wrapper, so a change the handler makes to it
    // reaches whoever raised the event.
    return TKeyEvent([self, m](TObject* sender, WORD& key, TShiftState shift) { (self->*m)(sender, key, shift); });
  }
  static TDesignEvent Bound(F* self, void (F::*m)(TObject*, char&)) {
    return TKeyPressEvent([self, m](TObject* sender, char& key) { (self->*m)(sender, key); });
  }
  static TDesignEvent Bound(F* self, void (F::*m)(TObject*, TShiftState, int, int)) {
    return TMouseMoveEvent([self, m](TObject* sender, TShiftState shift, int x, int y) { (self->*m)(sender, shift, x, y); });
  }

  std::string_view className_;
  std::string_view text_;
  std::vector<std::pair<std::string_view, Field>> fields_;
  std::vector<std::pair<std::string_view, Method>> handlers_;
};

}  // namespace forms
