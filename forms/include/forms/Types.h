// Basic value types shared by the window library and the programs built on it.
#pragma once

#include <cstdint>
#include <functional>

namespace forms {

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using BOOL = int;

// A kernel handle; 0 means "no handle".
using THandle = std::uint32_t;

// 0x00BBGGRR, as on Windows.
using TColor = std::uint32_t;
constexpr TColor clBlack = 0x000000;
// Blue is the high byte: 80 blue, 80 green and 00 red make teal, while pure red would be 0x0000FF.
constexpr TColor clTeal = 0x808000;
constexpr TColor clWhite = 0xFFFFFF;

using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;

enum TBorderStyle { bsNone, bsSingle, bsSizeable };
enum TFormStyle { fsNormal, fsStayOnTop };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// ssDouble marks the second press of a double click.
enum class TShiftFlag : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64 };
using enum TShiftFlag;

// The set of modifier keys and mouse buttons held during an input event.
class TShiftState {
 public:
  constexpr TShiftState() = default;
  // Implicit, so that a single flag can be passed where a set is expected.
  constexpr TShiftState(TShiftFlag flag) : bits_(static_cast<unsigned>(flag)) {}
  constexpr bool Contains(TShiftFlag flag) const { return (bits_ & static_cast<unsigned>(flag)) != 0; }
  constexpr TShiftState operator|(TShiftState other) const { return FromBits(bits_ | other.bits_); }
  constexpr bool operator==(const TShiftState&) const = default;
  constexpr unsigned Bits() const { return bits_; }
  // Takes the bits as they are, without checking them against the flags; the inverse of Bits().
  static constexpr TShiftState FromBits(unsigned bits) {
    TShiftState s;
    s.bits_ = bits;
    return s;
  }

 private:
  unsigned bits_ = 0;
};
// A scoped enum has no built-in |, so this lets two flags be joined directly: ssShift | ssLeft
// gives bits 1 + 8 = 9.
constexpr TShiftState operator|(TShiftFlag a, TShiftFlag b) { return TShiftState(a) | TShiftState(b); }

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// A rectangle in pixels: left, top, width and height.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;

  // Exclusive: with Left 10 and Width 5 this is 15, and the last column inside is 14.
  int Right() const { return Left + Width; }
  int Bottom() const { return Top + Height; }
  bool IsEmpty() const { return Width <= 0 || Height <= 0; }
  bool Contains(int x, int y) const { return x >= Left && x < Right() && y >= Top && y < Bottom(); }
  // Rectangles that merely share an edge do not intersect, since the far edges are exclusive; an
  // empty one intersects nothing, even when its corner lies inside the other.
  bool Intersects(const TRect& o) const {
    return !IsEmpty() && !o.IsEmpty() && Left < o.Right() && o.Left < Right() && Top < o.Bottom() && o.Top < Bottom();
  }
  // Compares all four fields, so two empty rectangles at different places are unequal.
  bool operator==(const TRect&) const = default;
};

inline TRect Intersection(const TRect& a, const TRect& b) {
  const int left = a.Left > b.Left ? a.Left : b.Left;
  const int top = a.Top > b.Top ? a.Top : b.Top;
  const int right = a.Right() < b.Right() ? a.Right() : b.Right();
  const int bottom = a.Bottom() < b.Bottom() ? a.Bottom() : b.Bottom();
  // Without overlap the result is the all-zero rectangle, not one of negative size. {0, 0, 10, 10}
  // with {5, 5, 10, 10} gives {5, 5, 5, 5}; with {10, 0, 5, 5} left and right are both 10, so it
  // is empty.
  if (right <= left || bottom <= top) return {};
  return {left, top, right - left, bottom - top};
}

class TObject {
 public:
  // Makes the type polymorphic, so a handler can get from its Sender to the real class with
  // dynamic_cast.
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;

// Virtual key codes, as Windows numbers them.
constexpr WORD VK_BACK = 0x08;
constexpr WORD VK_TAB = 0x09;
constexpr WORD VK_RETURN = 0x0D;
constexpr WORD VK_SHIFT = 0x10;
constexpr WORD VK_CONTROL = 0x11;
constexpr WORD VK_MENU = 0x12;
constexpr WORD VK_ESCAPE = 0x1B;
constexpr WORD VK_SPACE = 0x20;
constexpr WORD VK_LEFT = 0x25;
constexpr WORD VK_UP = 0x26;
constexpr WORD VK_RIGHT = 0x27;
constexpr WORD VK_DOWN = 0x28;
constexpr WORD VK_F1 = 0x70;
constexpr WORD VK_F10 = 0x79;

}  // namespace forms
