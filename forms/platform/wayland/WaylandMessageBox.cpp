/*
 * Measures, places and paints a message box once, then waits for the moment its picture may be
 * shown. The constructor does nearly all the work: it opens the font, sizes the box from the text,
 * makes a sub-surface or a shell surface, and calls Draw to fill the buffer. Update has to be
 * called afterwards until it returns true, as nothing is attached before that. Key, Release and
 * Closing only answer whether the box should go; taking it down is up to the caller.
 */
#include "WaylandMessageBox.h"

#include <X11/keysym.h>
#include <wayland-client.h>

#include <algorithm>

#include "OutputScale.h"
#include "TileCanvas.h"
#include "viewporter-client.h"

namespace forms {

namespace {
// Its measures at 100 %; each is times the scale.
constexpr int kMargin = 24;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 28;
constexpr int kMinWidth = 240;
// The constructor negates this around ToDevice, which is thus given 15 and not -15.
constexpr int kFontHeight = -15;
constexpr TColor kPaper = 0xF0F0F0, kEdge = 0x7A7A7A;

struct Size {
  int Width, Height;
};

// Whole logical pixels, so that it lies on the grid of the scale.
Size BoxSize(WaylandFonts& fonts, FontId font, const std::string& text, int scale) {
  const TextExtent extent = fonts.Measure(font, text);
  const int step = DeviceStep(scale);
  // Rounds up to a multiple of the step, so the text never loses room: with a step of 5, 241
  // becomes 245 and 245 stays.
  const auto whole = [step](int device) { return (device + step - 1) / step * step; };
  const auto px = [scale](int logical) { return ToDevice(logical, scale); };
  // A short text still gets kMinWidth. The height is 24 + 24 + 28 + 12 = 88 logical pixels and the
  // text: a margin above it, one between it and the button, the button, and half a margin below.
  return {whole(std::max(extent.Width + 2 * px(kMargin), px(kMinWidth))),
          whole(px(kMargin + kMargin + kButtonHeight + kMargin / 2) + extent.Height)};
}

// A line `width` pixels wide just inside the rectangle.
void Frame(Canvas& canvas, const TRect& r, TColor color, int width) {
  // The strips overlap at the corners, which get the same colour twice.
  canvas.FillRect({r.Left, r.Top, r.Width, width}, color);
  canvas.FillRect({r.Left, r.Bottom() - width, r.Width, width}, color);
  canvas.FillRect({r.Left, r.Top, width, r.Height}, color);
  canvas.FillRect({r.Right() - width, r.Top, width, r.Height}, color);
}
}  // namespace

// The initialisers build on each other in the order the header declares the members: the font
// needs fonts_ and scale_, and the sizes need the opened font.
WaylandMessageBox::WaylandMessageBox(const SurfaceMakers& makers, WaylandFonts& fonts, wl_surface* over,
                                     const TRect& overSize, wl_output* output, int scale, const std::string& text,
                                     const std::string& caption)
    : makers_(makers),
      fonts_(fonts),
      scale_(scale),
      font_(fonts.Open({"sans-serif", -ToDevice(-kFontHeight, scale), false})),
      width_(BoxSize(fonts, font_, text, scale_).Width),
      height_(BoxSize(fonts, font_, text, scale_).Height) {
  if (over) {
    ownSurface_ = wl_compositor_create_surface(makers.Shell.Compositor);
    sub_ = wl_subcompositor_get_subsurface(makers.Subcompositor, ownSurface_, over);
    // Shown as soon as it is committed; its place comes with the window's next commit.
    wl_subsurface_set_desync(sub_);
    // The offset is cut to a multiple of the step, so that it converts to whole logical pixels.
    // With a step of 5, a window 800 wide and a box 245 wide give 277, then 275.
    const int step = DeviceStep(scale_);
    wl_subsurface_set_position(sub_, ToLogical((overSize.Width - width_) / 2 / step * step, scale_),
                               ToLogical((overSize.Height - height_) / 2 / step * step, scale_));
    surface_ = ownSurface_;
  } else {
    shell_ = std::make_unique<ShellSurface>(makers.Shell, ShellSurface::Kind::Box, output,
                                            ToLogical(width_, scale_), ToLogical(height_, scale_), caption);
    surface_ = shell_->Surface();
  }
  // Drawn in device pixels, shown in logical ones: sharp at the output's own resolution.
  if (scale_ != kScaleUnit) {
    viewport_ = wp_viewporter_get_viewport(makers.Viewporter, surface_);
    wp_viewport_set_destination(viewport_, ToLogical(width_, scale_), ToLogical(height_, scale_));
  }
  Draw(text);
}

// The viewport and the sub-surface role go while their surface still exists, and the buffer after
// the surfaces that showed it. The font was opened by this box, so it is closed here too.
WaylandMessageBox::~WaylandMessageBox() {
  if (viewport_) wp_viewport_destroy(viewport_);
  if (sub_) wl_subsurface_destroy(sub_);
  if (ownSurface_) wl_surface_destroy(ownSurface_);
  shell_.reset();
  picture_.reset();
  fonts_.Close(font_);
}

void WaylandMessageBox::Draw(const std::string& text) {
  const auto px = [this](int logical) { return ToDevice(logical, scale_); };
  // The button's top lies 12 + 28 = 40 logical pixels above the lower edge. It is set before the
  // buffer is made, so Release has its rectangle even if that fails.
  button_ = {(width_ - px(kButtonWidth)) / 2, height_ - px(kMargin / 2 + kButtonHeight), px(kButtonWidth),
             px(kButtonHeight)};
  picture_ = ShmBuffer::Create(makers_.Shm, width_, height_);
  // Without a buffer the box is never shown: Update keeps returning false.
  if (!picture_) return;
  PixelCanvas canvas(fonts_, picture_->Picture(), 0, 0, {0, 0, width_, height_}, 255);
  canvas.FillRect({0, 0, width_, height_}, kPaper);
  Frame(canvas, {0, 0, width_, height_}, kEdge, px(1));
  canvas.DrawString(font_, px(kMargin), px(kMargin), text, clBlack, {0, 0, width_, height_});
  Frame(canvas, button_, kEdge, px(1));
  const TextExtent ok = fonts_.Measure(font_, "OK");
  // Centres the label in the button: 20 wide in 88 starts 34 in.
  canvas.DrawString(font_, button_.Left + (button_.Width - ok.Width) / 2, button_.Top + (button_.Height - ok.Height) / 2,
                    "OK", clBlack, button_);
}

bool WaylandMessageBox::Update() {
  // A sub-surface has no configure to wait for and shows on the first call. A shell surface must
  // not get a buffer before its first configure, so it is held back until TakeConfigure agrees.
  if (shown_ || !picture_ || (shell_ && !shell_->TakeConfigure())) return false;
  wl_surface* surface = surface_;
  wl_surface_attach(surface, picture_->Buffer(), 0, 0);
  wl_surface_damage_buffer(surface, 0, 0, width_, height_);
  wl_surface_commit(surface);
  picture_->Attached();
  shown_ = true;
  return true;
}

// The keypad's Enter counts as Return.
bool WaylandMessageBox::Key(unsigned long keysym) const {
  return keysym == XK_Return || keysym == XK_KP_Enter || keysym == XK_space || keysym == XK_Escape;
}

}  // namespace forms
