/*
 * Turns one X key event into the key code, shift state and character that Windows would give. The
 * keysym alone picks the virtual key; that key and the X modifier mask together make the shift
 * state, which then decides whether the looked-up text counts as typed. Nothing is kept between
 * calls, so each event stands alone.
 */
#include "X11Keys.h"

#include <X11/X.h>
#include <X11/keysym.h>

namespace forms {

namespace {

constexpr WORD VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_INSERT = 0x2D, VK_DELETE = 0x2E;
constexpr WORD VK_NUMPAD0 = 0x60, VK_OEM_1 = 0xBA, VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD,
               VK_OEM_PERIOD = 0xBE, VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB, VK_OEM_5 = 0xDC,
               VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE, VK_CAPITAL = 0x14, VK_PAUSE = 0x13, VK_LWIN = 0x5B;
constexpr WORD kUnmapped = 0xFF;  // Windows' code for a key with no virtual key of its own

// Ranges come first, by offset from their first key: XK_c and XK_C both give 'A' + 2 = 0x43, since
// a virtual key names the key and not the case typed. The switch takes the rest, and a keysym
// found nowhere gives kUnmapped, never zero.
WORD VirtualKeyOf(unsigned long sym) {
  if (sym >= XK_a && sym <= XK_z) return static_cast<WORD>('A' + (sym - XK_a));
  if (sym >= XK_A && sym <= XK_Z) return static_cast<WORD>('A' + (sym - XK_A));
  if (sym >= XK_0 && sym <= XK_9) return static_cast<WORD>('0' + (sym - XK_0));
  if (sym >= XK_F1 && sym <= XK_F24) return static_cast<WORD>(VK_F1 + (sym - XK_F1));
  if (sym >= XK_KP_0 && sym <= XK_KP_9) return static_cast<WORD>(VK_NUMPAD0 + (sym - XK_KP_0));
  switch (sym) {
    case XK_Shift_L: case XK_Shift_R: return VK_SHIFT;
    case XK_Control_L: case XK_Control_R: return VK_CONTROL;
    case XK_Alt_L: case XK_Alt_R: case XK_Meta_L: case XK_Meta_R: case XK_ISO_Level3_Shift: return VK_MENU;
    case XK_Super_L: case XK_Super_R: return VK_LWIN;
    // X reports Shift+Tab as XK_ISO_Left_Tab; without it here, tabbing backwards would come out as
    // an unmapped key.
    case XK_Tab: case XK_ISO_Left_Tab: return VK_TAB;
    case XK_Return: case XK_KP_Enter: return VK_RETURN;
    case XK_Escape: return VK_ESCAPE;
    case XK_BackSpace: return VK_BACK;
    case XK_space: return VK_SPACE;
    case XK_Left: return VK_LEFT;
    case XK_Right: return VK_RIGHT;
    case XK_Up: return VK_UP;
    case XK_Down: return VK_DOWN;
    case XK_Prior: return VK_PRIOR;
    case XK_Next: return VK_NEXT;
    case XK_Home: return VK_HOME;
    case XK_End: return VK_END;
    case XK_Insert: return VK_INSERT;
    case XK_Delete: return VK_DELETE;
    case XK_Caps_Lock: return VK_CAPITAL;
    case XK_Pause: return VK_PAUSE;
    // Both characters of a US key lead to one code, as Shift changes the keysym but must not
    // change the virtual key.
    case XK_semicolon: case XK_colon: return VK_OEM_1;
    case XK_equal: case XK_plus: return VK_OEM_PLUS;
    case XK_comma: case XK_less: return VK_OEM_COMMA;
    case XK_minus: case XK_underscore: return VK_OEM_MINUS;
    case XK_period: case XK_greater: return VK_OEM_PERIOD;
    case XK_slash: case XK_question: return VK_OEM_2;
    case XK_grave: case XK_asciitilde: return VK_OEM_3;
    case XK_bracketleft: case XK_braceleft: return VK_OEM_4;
    case XK_backslash: case XK_bar: return VK_OEM_5;
    case XK_bracketright: case XK_braceright: return VK_OEM_6;
    case XK_apostrophe: case XK_quotedbl: return VK_OEM_7;
    default: return kUnmapped;
  }
}

}  // namespace

X11Key TranslateKey(unsigned long keysym, unsigned int state, const char* text, int textLength) {
  X11Key key{VirtualKeyOf(keysym), {}, std::nullopt};
  TShiftState shift;
  // X gives the modifiers as they were just before the event, so pressing Shift itself arrives
  // without ShiftMask; testing the key too adds it. Ctrl and Alt work the same way.
  if ((state & ShiftMask) || key.VirtualKey == VK_SHIFT) shift = shift | ssShift;
  if ((state & ControlMask) || key.VirtualKey == VK_CONTROL) shift = shift | ssCtrl;
  if ((state & Mod1Mask) || key.VirtualKey == VK_MENU) shift = shift | ssAlt;
  key.Shift = shift;
  // As on Windows: with Alt held a key types nothing (it is a system key), and Ctrl+Tab
  // types no tab.
  const bool typesNothing = shift.Contains(ssAlt) || (key.VirtualKey == VK_TAB && shift.Contains(ssCtrl));
  // Exactly one byte counts as a character: a key with no text, such as an arrow, leaves Char
  // empty, while Ctrl+C still passes on the control character 3.
  if (textLength == 1 && !typesNothing) key.Char = text[0];
  return key;
}

}  // namespace forms
