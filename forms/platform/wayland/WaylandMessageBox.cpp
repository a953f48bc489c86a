#include "WaylandMessageBox.h"

#include <X11/keysym.h>
#include <wayland-client.h>

#include <algorithm>

#include "TileCanvas.h"

namespace forms {

namespace {
constexpr int kMargin = 24;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 28;
constexpr TColor kPaper = 0xF0F0F0, kEdge = 0x7A7A7A;
const FontSpec kFont{"sans-serif", -15, false};

struct Size {
  int Width, Height;
};

Size BoxSize(WaylandFonts& fonts, FontId font, const std::string& text) {
  const TextExtent extent = fonts.Measure(font, text);
  return {std::max(extent.Width + 2 * kMargin, 240), kMargin + extent.Height + kMargin + kButtonHeight + kMargin / 2};
}

// A line a pixel wide just inside the rectangle.
void Frame(Canvas& canvas, const TRect& r, TColor color) {
  canvas.FillRect({r.Left, r.Top, r.Width, 1}, color);
  canvas.FillRect({r.Left, r.Bottom() - 1, r.Width, 1}, color);
  canvas.FillRect({r.Left, r.Top, 1, r.Height}, color);
  canvas.FillRect({r.Right() - 1, r.Top, 1, r.Height}, color);
}
}  // namespace

WaylandMessageBox::WaylandMessageBox(const SurfaceMakers& makers, WaylandFonts& fonts, wl_surface* over,
                                     const TRect& overSize, wl_output* output, const std::string& text,
                                     const std::string& caption)
    : makers_(makers),
      fonts_(fonts),
      font_(fonts.Open(kFont)),
      width_(BoxSize(fonts, font_, text).Width),
      height_(BoxSize(fonts, font_, text).Height) {
  if (over) {
    ownSurface_ = wl_compositor_create_surface(makers.Shell.Compositor);
    sub_ = wl_subcompositor_get_subsurface(makers.Subcompositor, ownSurface_, over);
    // Shown as soon as it is committed; its place comes with the window's next commit.
    wl_subsurface_set_desync(sub_);
    wl_subsurface_set_position(sub_, (overSize.Width - width_) / 2, (overSize.Height - height_) / 2);
    surface_ = ownSurface_;
  } else {
    shell_ = std::make_unique<ShellSurface>(makers.Shell, ShellSurface::Kind::Box, output, width_, height_, caption);
    surface_ = shell_->Surface();
  }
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
  button_ = {(width_ - kButtonWidth) / 2, height_ - kMargin / 2 - kButtonHeight, kButtonWidth, kButtonHeight};
  picture_ = ShmBuffer::Create(makers_.Shm, width_, height_);
  if (!picture_) return;
  PixmanCanvas canvas(fonts_, picture_->Image(), 0, 0, {0, 0, width_, height_});
  canvas.FillRect({0, 0, width_, height_}, kPaper);
  Frame(canvas, {0, 0, width_, height_}, kEdge);
  canvas.DrawString(font_, kMargin, kMargin, text, clBlack, {0, 0, width_, height_});
  Frame(canvas, button_, kEdge);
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
