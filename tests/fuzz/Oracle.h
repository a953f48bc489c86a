// What the desk and the program should make of the user's input, worked out from the rules a
// user sees: the pointer goes to the window under it (Form1 above Form2 where they overlap)
// or to the one holding the mouse while a button is down, and within a window to the control
// holding it, else the one under it (none off the window); each window takes the first point
// it sees, unless that is (0, 0), as its reference and wakes on a point more than 20 pixels
// from it on either axis; a left press and release on the same control is a click (not the
// second press of a double click); every key wakes but Tab and Shift+Tab, and a key that
// types a character opens the box, under which the windows take no input. The controls and
// where they are now are read from the program, at the instant of each step.
#pragma once

#include <forms/Forms.h>

#include <optional>
#include <string>
#include <vector>

#include "Input.h"
#include "ProgramForms.h"
#include "Sequence.h"

namespace velumo_fuzz {

class Oracle {
 public:
  explicit Oracle(const Sequence& s);

  std::optional<Micros> WakeAt;  // the first wake input
  std::string WakeBy;
  std::optional<Micros> EndAt;  // when the program must end, once known
  bool EndsAtClick = false;
  bool Modal = false;  // the box is up

  // Takes one step and returns the input events the desk should hand over for it.
  std::vector<Input> Apply(const Step& step, Micros now);

 private:
  struct FormState {
    int StartX = 0, StartY = 0;
    const forms::TControl* Captured = nullptr;
    const forms::TControl* Pressed = nullptr;
  };

  bool HasForm(int form) const { return form == 1 || twoForms_; }
  forms::WindowId Handle(int form) const { return velumo_sim::FormOf(form)->Handle(); }
  // The window under a desktop point, 0 for none.
  int WindowAt(int x, int y) const;
  static const forms::TControl* ControlAt(int form, int x, int y);
  unsigned Buttons() const { return buttons_; }

  void Wake(const std::string& by);
  void Click();
  void MovePointer(int form, int x, int y);
  bool DoublePress(int target, bool right);
  void Press(int form, int x, int y, bool right);
  void Release(int form, int x, int y, bool right);
  void MouseStep(const Mouse& m);
  void KeyStep(const Key& k);

  bool twoForms_;
  forms::TRect window_[2];
  FormState forms_[2];
  Micros now_ = 0;
  const Step* step_ = nullptr;
  std::vector<Input> out_;

  int px_ = -1'000'000, py_ = -1'000'000;
  unsigned buttons_ = 0;
  int capture_ = 0;

  bool armed_ = false;
  int lastTarget_ = 0;
  bool lastRight_ = false;
  int lastX_ = 0, lastY_ = 0;
  Micros lastAt_ = 0;
};

}  // namespace velumo_fuzz
