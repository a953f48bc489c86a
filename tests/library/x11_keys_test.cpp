// X key events become the virtual keys, shift states and characters Windows would report.
#include <gtest/gtest.h>
// After GoogleTest: X's headers define None and friends as macros.
#include <X11/X.h>
#include <X11/keysym.h>
#include <X11Keys.h>

#include <optional>
#include <string>

using namespace forms;

TEST(X11Keys, TranslateAsWindowsWould) {
  struct Case {
    const char* Name;
    unsigned long Keysym;
    unsigned int State;
    std::string Text;  // what XLookupString typed
    // Letters expect the capital's code whatever the keysym's case, so XK_a and XK_A both give
    // 'A'; the key without a counterpart expects 0xFF.
    WORD VirtualKey;
    // X reports the modifiers held just before the event, so pressing Shift_L arrives with State 0
    // and must still yield ssShift.
    TShiftState Shift;
    // Empty when no character is typed, which Text alone does not tell: Alt+a brings "a" and
    // Ctrl+Tab brings a tab, yet both expect nullopt, while Ctrl+a keeps '\x01'.
    std::optional<char> Char;
  };
  const Case cases[] = {
      {"a", XK_a, 0, "a", 'A', {}, 'a'},
      {"Shift+a", XK_A, ShiftMask, "A", 'A', ssShift, 'A'},
      {"Ctrl+a", XK_a, ControlMask, "\x01", 'A', ssCtrl, '\x01'},
      {"Alt+a types nothing", XK_a, Mod1Mask, "a", 'A', ssAlt, std::nullopt},
      {"7", XK_7, 0, "7", '7', {}, '7'},
      {"Shift holds itself", XK_Shift_L, 0, "", VK_SHIFT, ssShift, std::nullopt},
      {"right Ctrl", XK_Control_R, 0, "", VK_CONTROL, ssCtrl, std::nullopt},
      {"Alt", XK_Alt_L, 0, "", VK_MENU, ssAlt, std::nullopt},
      {"F10", XK_F10, 0, "", VK_F10, {}, std::nullopt},
      {"Tab", XK_Tab, 0, "\t", VK_TAB, {}, '\t'},
      {"Shift+Tab is ISO_Left_Tab", XK_ISO_Left_Tab, ShiftMask, "\t", VK_TAB, ssShift, '\t'},
      {"Ctrl+Tab types nothing", XK_Tab, ControlMask, "\t", VK_TAB, ssCtrl, std::nullopt},
      {"Return", XK_Return, 0, "\r", VK_RETURN, {}, '\r'},
      {"keypad Enter", XK_KP_Enter, 0, "\r", VK_RETURN, {}, '\r'},
      {"Escape", XK_Escape, 0, "\x1b", VK_ESCAPE, {}, '\x1b'},
      {"Space", XK_space, 0, " ", VK_SPACE, {}, ' '},
      {"Left", XK_Left, 0, "", VK_LEFT, {}, std::nullopt},
      {"a key with no virtual key", XK_Multi_key, 0, "", 0xFF, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    // The checks below do not abort, so every row runs and a failure carries its row's name.
    SCOPED_TRACE(c.Name);
    // The length is passed separately, so rows with empty Text hand over 0 characters.
    const X11Key key = TranslateKey(c.Keysym, c.State, c.Text.data(), static_cast<int>(c.Text.size()));
    EXPECT_EQ(key.VirtualKey, c.VirtualKey);
    EXPECT_EQ(key.Shift, c.Shift);
    EXPECT_EQ(key.Char, c.Char);
  }
}
