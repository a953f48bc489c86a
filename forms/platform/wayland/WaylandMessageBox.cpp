#include "WaylandMessageBox.h"

#include <X11/keysym.h>
#include <wayland-client.h>

#include <algorithm>

#include "TileCanvas.h"

namespace forms {

namespace {
// Its measures at 100 %; each is times the scale.
constexpr int kMargin = 24;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 28;
constexpr int kMinWidth = 240;
constexpr int kFontHeight = -15;
constexpr TColor kPaper = 0xF0F0F0, kEdge = 0x7A7A7A;

struct Size {
  int Width, Height;
};

// Whole logical pixels, so that it lies on the grid of the scale.
Size BoxSize(WaylandFonts& fonts, FontId font, const std::string& text, int scale) {
  const TextExtent extent = fonts.Measure(font, text);
  const auto whole = [scale](int device) { return (device + scale - 1) / scale * scale; };
  return {whole(std::max(extent.Width + 2 * kMargin * scale, kMinWidth * scale)),
          whole((kMargin + kMargin + kButtonHeight + kMargin / 2) * scale + extent.Height)};
}

// A line `width` pixels wide just inside the rectangle.
void Frame(Canvas& canvas, const TRect& r, TColor color, int width) {
  canvas.FillRect({r.Left, r.Top, r.Width, width}, color);
  canvas.FillRect({r.Left, r.Bottom() - width, r.Width, width}, color);
  canvas.FillRect({r.Left, r.Top, width, r.Height}, color);
  canvas.FillRect({r.Right() - width, r.Top, width, r.Height}, color);
}
}  // namespace

WaylandMessageBox::WaylandMessageBox(const SurfaceMakers& makers, WaylandFonts& fonts, wl_surface* over,
                                     const TRect& overSize, wl_output* output, int scale, const std::string& text,
                                     const std::string& caption)
    : makers_(makers),
      fonts_(fonts),
      scale_(std::max(scale, 1)),
      font_(fonts.Open({"sans-serif", kFontHeight * scale_, false})),
      width_(BoxSize(fonts, font_, text, scale_).Width),
      height_(BoxSize(fonts, font_, text, scale_).Height) {
  if (over) {
    ownSurface_ = wl_compositor_create_surface(makers.Shell.Compositor);
    sub_ = wl_subcompositor_get_subsurface(makers.Subcompositor, ownSurface_, over);
    // Shown as soon as it is committed; its place comes with the window's next commit.
    wl_subsurface_set_desync(sub_);
    wl_subsurface_set_position(sub_, (overSize.Width - width_) / 2 / scale_, (overSize.Height - height_) / 2 / scale_);
    surface_ = ownSurface_;
  } else {
    shell_ = std::make_unique<ShellSurface>(makers.Shell, ShellSurface::Kind::Box, output, width_ / scale_,
                                            height_ / scale_, caption);
    surface_ = shell_->Surface();
  }
  // Drawn in device pixels, shown in logical ones: sharp at the output's own resolution.
  wl_surface_set_buffer_scale(surface_, scale_);
  Draw(text);
}

WaylandMessageBox::~WaylandMessageBox() {
  if (sub_) wl_subsurface_destroy(sub_);
  if (ownSurface_) wl_surface_destroy(ownSurface_);
  shell_.reset();
  picture_.reset();
  fonts_.Close(font_);
}

void WaylandMessageBox::Draw(const std::string& text) {
  const int s = scale_;
  button_ = {(width_ - kButtonWidth * s) / 2, height_ - (kMargin / 2 + kButtonHeight) * s, kButtonWidth * s,
             kButtonHeight * s};
  picture_ = ShmBuffer::Create(makers_.Shm, width_, height_);
  if (!picture_) return;
  PixmanCanvas canvas(fonts_, picture_->Image(), 0, 0, {0, 0, width_, height_});
  canvas.FillRect({0, 0, width_, height_}, kPaper);
  Frame(canvas, {0, 0, width_, height_}, kEdge, s);
  canvas.DrawString(font_, kMargin * s, kMargin * s, text, clBlack, {0, 0, width_, height_});
  Frame(canvas, button_, kEdge, s);
  const TextExtent ok = fonts_.Measure(font_, "OK");
  canvas.DrawString(font_, button_.Left + (button_.Width - ok.Width) / 2, button_.Top + (button_.Height - ok.Height) / 2,
                    "OK", clBlack, button_);
}

bool WaylandMessageBox::Update() {
  if (shown_ || !picture_ || (shell_ && !shell_->TakeConfigure())) return false;
  wl_surface* surface = surface_;
  wl_surface_attach(surface, picture_->Buffer(), 0, 0);
  wl_surface_damage_buffer(surface, 0, 0, width_, height_);
  wl_surface_commit(surface);
  picture_->Attached();
  shown_ = true;
  return true;
}

bool WaylandMessageBox::Key(unsigned long keysym) const {
  return keysym == XK_Return || keysym == XK_KP_Enter || keysym == XK_space || keysym == XK_Escape;
}

}  // namespace forms
