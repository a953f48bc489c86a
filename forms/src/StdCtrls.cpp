#include <forms/Forms.h>
#include <forms/StdCtrls.h>

#include <algorithm>
#include <utility>

#include "Runtime.h"

namespace forms {

namespace {
// a * b / c, rounded half away from zero.
int MulDiv(int a, int b, int c) {
  const long long product = static_cast<long long>(a) * b;
  const long long half = c / 2;
  return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}
}  // namespace

void TLabel::SetCaption(std::string caption) {
  if (caption == caption_) return;
  const std::string old = std::exchange(caption_, std::move(caption));
  if (Loading()) return;
  const TextExtent was = std::move(text_);
  Measure();
  if (!autoSize_ || MeasuredBounds() != BoundsRect()) {
    Redraw();
    return;
  }
  // Same box, so the same place for the text: its unchanged beginning is drawn where it was.
  // The repaint starts where the first changed character ends the one before it, or where its
  // old or new glyph's ink begins if that is sooner; glyphs before it that reach into the
  // area are drawn again there.
  std::size_t same = 0;
  while (same < old.size() && same < caption_.size() && old[same] == caption_[same]) ++same;
  int start = same > 0 ? text_.Ends[same - 1] : 0;
  if (same < was.InkStarts.size()) start = std::min(start, was.InkStarts[same]);
  if (same < text_.InkStarts.size()) start = std::min(start, text_.InkStarts[same]);
  start = std::max(start, 0);
  const TRect& box = BoundsRect();
  Repaint({box.Left + start, box.Top, box.Width - start, box.Height});
  Changed();
}

void TLabel::SetAutoSize(bool autoSize) {
  if (autoSize == autoSize_) return;
  autoSize_ = autoSize;
  if (!Loading() && autoSize_) SetBounds(MeasuredBounds());
}

void TLabel::SetAlignment(TAlignment alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  if (!Loading()) Repaint(BoundsRect());
}

void TLabel::SetTransparent(bool transparent) {
  if (transparent == transparent_) return;
  transparent_ = transparent;
  if (!Loading()) Repaint(BoundsRect());
}

void TLabel::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  if (!Loading() && !transparent_) Repaint(BoundsRect());
}

void TLabel::SetFont(const TFont& font) {
  font_ = font;
  if (Loading()) return;
  fontId_ = Application->Font(font_);
  Measure();
  Redraw();
}

void TLabel::Loaded() {
  fontId_ = Application->Font(font_);
  Measure();
  if (autoSize_) SetBounds(MeasuredBounds());
}

// The box first: an auto-sized label then takes its size from the new font, at its new place.
void TLabel::ChangeScale(int m, int d) {
  const TRect& b = BoundsRect();
  SetBounds({MulDiv(b.Left, m, d), MulDiv(b.Top, m, d), MulDiv(b.Width, m, d), MulDiv(b.Height, m, d)});
  TFont font = font_;
  font.Height = MulDiv(font.Height, m, d);
  SetFont(font);
}

void TLabel::Measure() {
  text_ = Native().MeasureText(fontId_, caption_);
  // A backend with no face to measure by leaves out the characters' ends: take the text as
  // one piece, repainted whole, so that a label without letters still works.
  const std::size_t n = caption_.size();
  if (text_.Ends.size() != n || text_.InkStarts.size() != n) {
    text_.Ends.assign(n, text_.Width);
    text_.InkStarts.assign(n, 0);
  }
}

// The text or its look changed: resize an auto-sized label and repaint its old and new boxes.
void TLabel::Redraw() {
  const TRect old = BoundsRect();
  if (autoSize_) StoreBounds(MeasuredBounds());
  Repaint(old);
  if (BoundsRect() != old) Repaint(BoundsRect());
  Changed();
}

void TLabel::Paint(Canvas& canvas, const TRect& area) const {
  if (!Visible() || !BoundsRect().Intersects(area)) return;
  const TRect& box = BoundsRect();
  const TRect clip = Intersection(box, area);
  if (!transparent_) canvas.FillRect(clip, color_);
  int x = box.Left;
  if (alignment_ == taCenter) x = box.Left + (box.Width - text_.Width) / 2;
  if (alignment_ == taRightJustify) x = box.Right() - text_.Width;
  canvas.DrawString(fontId_, x, box.Top, caption_, font_.Color, clip);
}

void TLabel::BoundsChanged(const TRect& old) {
  Repaint(old);
  Repaint(BoundsRect());
  Changed();
}

void TLabel::VisibleChanged() {
  if (form_.Showing()) form_.InvalidateRect(BoundsRect());
  Changed();
}

void TLabel::CursorChanged() {
  if (auto* observer = Application->Observer()) observer->CursorChanged(form_, *this);
}

void TLabel::Changed() {
  if (auto* observer = Application->Observer()) observer->LabelChanged(*this);
}

void TLabel::Repaint(const TRect& box) {
  if (Visible()) form_.InvalidateRect(box);
}

}  // namespace forms
