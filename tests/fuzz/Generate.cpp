#include "Generate.h"

#include <algorithm>
#include <array>

namespace velumo_fuzz {

namespace {

constexpr Micros kSecond = 1'000'000;

forms::TRect Size(Random& r) {
  static constexpr std::array<std::array<int, 2>, 10> kCommon{{{640, 480},
                                                               {800, 600},
                                                               {1024, 768},
                                                               {1280, 1024},
                                                               {1366, 768},
                                                               {1920, 1080},
                                                               {2560, 1440},
                                                               {3840, 2160},
                                                               {1080, 1920},
                                                               {7680, 4320}}};
  const auto roll = r.Between(1, 100);
  int w, h;
  if (roll <= 12) {  // tiny: smaller than one letter of the clock
    w = static_cast<int>(r.Between(1, 60));
    h = static_cast<int>(r.Between(1, 60));
  } else if (roll <= 30) {  // small: the labels fit one way or not at all
    w = static_cast<int>(r.Between(20, 700));
    h = static_cast<int>(r.Between(20, 500));
  } else if (roll <= 85) {
    const auto& c = kCommon[static_cast<std::size_t>(r.Between(0, kCommon.size() - 1))];
    w = c[0];
    h = c[1];
  } else {
    w = static_cast<int>(r.Between(1, 20000));
    h = static_cast<int>(r.Between(1, 20000));
  }
  return {0, 0, w, h};
}

int Offset(Random& r) {
  switch (r.Between(0, 3)) {
    case 0:
      return 0;
    case 1:
      return static_cast<int>(r.Between(-4000, 4000));
    case 2:
      return static_cast<int>(r.Between(-999'999, 999'999));
    default:
      return static_cast<int>(-r.Between(1, 3840));
  }
}

// A monitor next to, over or far from the one before.
forms::TRect Beside(Random& r, const forms::TRect& before) {
  forms::TRect m = Size(r);
  switch (r.Between(0, 5)) {
    case 0:  // to the right
      m.Left = before.Right();
      m.Top = before.Top;
      break;
    case 1:  // to the left, often negative
      m.Left = before.Left - m.Width;
      m.Top = before.Top;
      break;
    case 2:  // above
      m.Left = before.Left;
      m.Top = before.Top - m.Height;
      break;
    case 3:  // below
      m.Left = before.Left;
      m.Top = before.Bottom();
      break;
    case 4:  // overlapping
      m.Left = before.Left + static_cast<int>(r.Between(-m.Width + 1, before.Width - 1));
      m.Top = before.Top + static_cast<int>(r.Between(-m.Height + 1, before.Height - 1));
      break;
    default:
      m.Left = Offset(r);
      m.Top = Offset(r);
      break;
  }
  m.Left = std::clamp(m.Left, -999'999, 999'999);
  m.Top = std::clamp(m.Top, -999'999, 999'999);
  return m;
}

forms::TDateTime StartTime(Random& r) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int year = static_cast<int>(r.Between(1990, 2150));
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int month = static_cast<int>(r.Between(1, 12));
  const int days = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  if (r.Chance(15)) {
    // The last seconds of a day, a month or a year, so the first clock texts roll over.
    const int m = r.Chance(50) ? 12 : month;
    const int d = r.Chance(70) ? (m == 12 ? 31 : days) : static_cast<int>(r.Between(1, days));
    return forms::EncodeDateTime(year, m, d, 23, 59, static_cast<int>(r.Between(55, 59)),
                                 static_cast<int>(r.Between(0, 999)));
  }
  return forms::EncodeDateTime(year, month, static_cast<int>(r.Between(1, days)), static_cast<int>(r.Between(0, 23)),
                               static_cast<int>(r.Between(0, 59)), static_cast<int>(r.Between(0, 59)),
                               static_cast<int>(r.Between(0, 999)));
}

Micros ClockJump(Random& r) {
  static constexpr Micros kScales[] = {
      kMs, kSecond, 60 * kSecond, 3600 * kSecond, 86400 * kSecond, 30 * 86400 * kSecond, 365 * 86400 * kSecond};
  const std::size_t scale = static_cast<std::size_t>(r.Between(0, std::size(kScales) - 1));
  Micros by;
  if (scale == std::size(kScales) - 1) {
    by = r.Between(1, 150) * kScales[scale] + r.Between(0, 86399) * kSecond;  // years, in whole seconds
  } else {
    by = r.Between(1, 999) * kScales[scale] / (scale == 0 ? 1 : r.Between(1, 7)) + r.Between(0, 999'999);
  }
  return r.Chance(50) ? by : -by;
}

const char* const kQuietKeys[] = {"Tab", "Shift+Tab", "Tab", "Shift+Tab"};
// clang-format off
const char* const kKeys[] = {
    "a", "q", "z", "Shift+a", "Ctrl+a", "Alt+a", "Ctrl+Alt+x", "5", "Ctrl+5",
    "Shift", "Ctrl", "Alt",
    "Tab", "Shift+Tab", "Ctrl+Tab", "Alt+Tab", "Ctrl+Shift+Tab", "Shift+Alt+Tab",
    "Return", "Enter", "Shift+Return", "Ctrl+Return", "Space", "Ctrl+Space", "Alt+Space",
    "Escape", "Shift+Escape", "Backspace", "Left", "Right", "Up", "Down",
    "F1", "F10", "Shift+F10", "F12", "Alt+F4"};
// clang-format on
// The keys that close the box, given often after the keys that open it.
const char* const kBoxKeys[] = {"Return", "Space", "Escape", "Enter"};

class Builder {
 public:
  explicit Builder(std::uint64_t seed) : r_(seed) {}

  Sequence Build() {
    Sequence s;
    const auto layout = r_.Between(1, 100);
    const std::size_t monitors = layout <= 35 ? 1 : layout <= 80 ? 2 : 3;
    forms::TRect first = Size(r_);
    if (r_.Chance(30)) {
      first.Left = Offset(r_);
      first.Top = Offset(r_);
    }
    s.Monitors.push_back(first);
    while (s.Monitors.size() < monitors) s.Monitors.push_back(Beside(r_, s.Monitors.back()));
    monitorCount_ = s.Monitors.size();
    calmX_ = static_cast<int>(r_.Between(21, std::max(s.Monitors[0].Width - 21, 21)));
    calmY_ = static_cast<int>(r_.Between(21, std::max(s.Monitors[0].Height - 21, 21)));
    for (std::size_t i = 0; i < 2; ++i) {
      client_[i] = i < s.Monitors.size() ? s.Monitors[i] : forms::TRect{0, 0, 1024, 768};
    }
    s.Start = r_.Chance(10) ? s.Start : StartTime(r_);

    const auto roll = r_.Between(1, 100);
    const int steps = roll <= 5    ? 0
                      : roll <= 45 ? static_cast<int>(r_.Between(1, 8))
                      : roll <= 85 ? static_cast<int>(r_.Between(9, 25))
                                   : static_cast<int>(r_.Between(26, 60));
    // Often a calm stretch first: input that should not wake, to reach the states behind it.
    const int calm = r_.Chance(50) ? static_cast<int>(r_.Between(0, steps)) : 0;
    Micros t = r_.Chance(60) ? r_.Between(0, 900) * kMs + r_.Between(0, 999) : r_.Between(0, 80) * kTick;
    for (int i = 0; i < steps; ++i) {
      t += Gap();
      s.Steps.push_back({t, i < calm ? CalmAction() : NextAction()});
    }
    // Long enough for a fade-out that starts at the last step to end (88.125 ms), or not quite.
    s.Run = t + (r_.Chance(85) ? r_.Between(90, 1500) * kMs : r_.Between(0, 30'000) * kMs);
    if (r_.Chance(3)) s.Run += r_.Between(300, 320) * kSecond;  // through a relocation of the clock
    return s;
  }

 private:
  Micros Gap() {
    const auto roll = r_.Between(1, 100);
    if (roll <= 22) return 0;  // the same instant
    if (roll <= 55) return r_.Between(1, 50'000);
    if (roll <= 75) return r_.Between(50, 400) * kMs;
    if (roll <= 88) return r_.Between(1, 8) * kTick + r_.Between(-2, 2) * kMs;  // near the tick grid
    if (roll <= 98) return r_.Between(400, 5000) * kMs;
    if (r_.Chance(50)) return r_.Between(5, 60) * kSecond;
    return r_.Between(290, 310) * kSecond;  // to the relocation five minutes in, or past it
  }

  Action NextAction() {
    const auto roll = r_.Between(1, 100);
    if (roll <= 58) return MouseAction();
    if (roll <= 82) return KeyAction();
    if (roll <= 88) return JumpClock{ClockJump(r_)};
    if (roll <= 96) return MonitorAction();
    return SecondCopy{};
  }

  Action KeyAction() {
    if (afterBoxKey_ && r_.Chance(50)) {
      afterBoxKey_ = false;
      return Key{r_.Pick(kBoxKeys)};
    }
    const char* name = r_.Pick(kKeys);
    const std::string key = name;
    afterBoxKey_ = key.size() == 1 || key == "Shift+a" || key == "Ctrl+a" || key == "Return" || key == "Space";
    return Key{key};
  }

  Action MonitorAction() {
    MonitorChange c;
    c.Index = static_cast<std::size_t>(r_.Between(0, static_cast<std::int64_t>(monitorCount_)));
    if (c.Index < monitorCount_ && r_.Chance(35)) return c;  // gone
    if (c.Index == monitorCount_) ++monitorCount_;
    forms::TRect rect = Size(r_);
    rect.Left = Offset(r_);
    rect.Top = Offset(r_);
    c.Rect = rect;
    return c;
  }

  Action MouseAction() {
    Mouse m;
    if (r_.Chance(15)) form_ = 3 - form_;
    m.Form = form_;
    const auto roll = r_.Between(1, 100);
    if (roll <= 62) {
      m.What = Mouse::Kind::Move;
    } else if (roll <= 78) {
      m.What = Mouse::Kind::Press;
      m.Right = r_.Chance(35);
    } else if (roll <= 94) {
      m.What = Mouse::Kind::Release;
      m.Right = r_.Chance(35);
    } else {
      m.What = Mouse::Kind::Click;
    }
    Point(m);
    return m;
  }

  // Where on the form: a jitter around the last point, the origin, the edges, anywhere on it,
  // or far off it.
  void Point(Mouse& m) {
    const forms::TRect& client = client_[m.Form - 1];
    int& lastX = lastX_[m.Form - 1];
    int& lastY = lastY_[m.Form - 1];
    const auto roll = r_.Between(1, 100);
    if (roll <= 10) {  // the same point again, or a pixel or two off: no move, double clicks
      m.X = lastX + static_cast<int>(r_.Chance(60) ? 0 : r_.Between(-3, 3));
      m.Y = lastY + static_cast<int>(r_.Chance(60) ? 0 : r_.Between(-3, 3));
      return;
    }
    if (roll <= 45) {
      static constexpr int kNear[] = {-21, -20, -19, 19, 20, 21};
      m.X = lastX + (r_.Chance(20) ? r_.Pick(kNear) : static_cast<int>(r_.Between(-25, 25)));
      m.Y = lastY + (r_.Chance(20) ? r_.Pick(kNear) : static_cast<int>(r_.Between(-25, 25)));
      return;
    }
    if (roll <= 55) {
      m.X = 0;
      m.Y = 0;
    } else if (roll <= 68) {
      const int xs[] = {0, client.Width - 1, client.Width, -1};
      const int ys[] = {0, client.Height - 1, client.Height, -1};
      m.X = r_.Chance(50) ? r_.Pick(xs) : static_cast<int>(r_.Between(0, client.Width));
      m.Y = r_.Chance(50) ? r_.Pick(ys) : static_cast<int>(r_.Between(0, client.Height));
    } else if (roll <= 92) {
      m.X = static_cast<int>(r_.Between(0, client.Width - 1));
      m.Y = static_cast<int>(r_.Between(0, client.Height - 1));
    } else {
      m.X = static_cast<int>(r_.Between(-1'000'000, 1'000'000));
      m.Y = static_cast<int>(r_.Between(-1'000'000, 1'000'000));
    }
    lastX = m.X;
    lastY = m.Y;
  }

  // Input that should not wake: the pointer within 20 pixels of one point on Form1, the right
  // button, Tab and Shift+Tab; and anything that is not input.
  Action CalmAction() {
    const auto roll = r_.Between(1, 100);
    if (roll <= 55) {
      Mouse m;
      if (roll <= 8) {
        m.What = r_.Chance(50) ? Mouse::Kind::Press : Mouse::Kind::Release;
        m.Right = true;
      }
      // The first is the point itself: it becomes Form1's reference.
      const int reach = calmStarted_ ? 20 : 0;
      calmStarted_ = true;
      m.X = calmX_ + static_cast<int>(r_.Between(-reach, reach));
      m.Y = calmY_ + static_cast<int>(r_.Between(-reach, reach));
      return m;
    }
    if (roll <= 75) return Key{r_.Pick(kQuietKeys)};
    if (roll <= 85) return JumpClock{ClockJump(r_)};
    if (roll <= 96) return MonitorAction();
    return SecondCopy{};
  }

  Random r_;
  bool afterBoxKey_ = false;
  std::size_t monitorCount_ = 1;
  forms::TRect client_[2];
  int form_ = 1;
  int lastX_[2] = {100, 100};
  int lastY_[2] = {100, 100};
  int calmX_ = 0, calmY_ = 0;  // the first point of a calm stretch, never the origin
  bool calmStarted_ = false;
};

}  // namespace

Sequence Generate(std::uint64_t seed) { return Builder(seed * 0x2545F4914F6CDD1Dull + 1).Build(); }

}  // namespace velumo_fuzz
