/*
 * Keeps a label's text, font and box in step with what its form has on screen. Setters drop equal
 * values, except SetFont, and while loading they store without measuring or repainting. After
 * that, changes end in Repaint, which marks an area of the form as stale; the form later calls
 * Paint with the area to draw. Text, font and box changes also reach the observer through Changed.
 */
#include <forms/Forms.h>
#include <forms/StdCtrls.h>

#include <utility>

namespace forms {

TLabel::TLabel(TForm* owner) : TControl(owner), form_(owner) { owner->RegisterLabel(this); }

void TLabel::SetCaption(std::string caption) {
  if (caption == caption_) return;
  const std::string old = std::exchange(caption_, std::move(caption));
  if (Loading()) return;
  // A fixed-size label takes the full repaint too; the shortcut below is for an auto-sized one
  // whose measured box is unchanged.
  if (!autoSize_ || MeasuredBounds() != BoundsRect()) {
    Redraw();
    return;
  }
  // Same box, so the same place for the text: its unchanged beginning is drawn where it was.
  // The repaint starts one character early, for glyphs that reach into their neighbour.
  std::size_t same = 0;
  while (same < old.size() && same < caption_.size() && old[same] == caption_[same]) ++same;
  // From 12:34 to 12:35 four characters match, three are kept, and the repaint starts at the width
  // of "12:".
  const std::string kept = caption_.substr(0, same > 0 ? same - 1 : 0);
  const int start = kept.empty() ? 0 : Application->Native().MeasureText(Application->Font(font_), kept).Width;
  const TRect& box = BoundsRect();
  Repaint({box.Left + start, box.Top, box.Width - start, box.Height});
  Changed();
}

void TLabel::SetAutoSize(bool autoSize) {
  if (autoSize == autoSize_) return;
  autoSize_ = autoSize;
  if (!Loading()) AdjustBounds();
}

void TLabel::SetAlignment(TAlignment alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  if (!Loading()) Repaint(BoundsRect());
}

void TLabel::SetFont(const TFont& font) {
  font_ = font;
  if (!Loading()) Redraw();
}

// The text or its look changed: resize an auto-sized label and repaint its old and new boxes.
void TLabel::Redraw() {
  // Held by value, since the old box must still be known after StoreBounds replaces it.
  const TRect old = BoundsRect();
  if (autoSize_) StoreBounds(MeasuredBounds());
  Repaint(old);
  if (BoundsRect() != old) Repaint(BoundsRect());
  Changed();
}

TRect TLabel::MeasuredBounds() const {
  const TextExtent extent = Application->Native().MeasureText(Application->Font(font_), caption_);
  return {Left(), Top(), extent.Width, extent.Height};
}

void TLabel::AdjustBounds() {
  if (autoSize_) SetBounds(MeasuredBounds());
}

void TLabel::Paint(Canvas& canvas, const TRect& area) {
  if (!Visible() || !BoundsRect().Intersects(area)) return;
  const TRect& box = BoundsRect();
  const TRect clip = Intersection(box, area);
  if (!transparent_) canvas.FillRect(clip, color_);
  const FontId font = Application->Font(font_);
  int x = box.Left;
  if (alignment_ != taLeftJustify) {
    const int textWidth = Application->Native().MeasureText(font, caption_).Width;
    // In a box 100 wide, text 60 wide starts 20 from the left when centred and 40 when
    // right-justified.
    x = alignment_ == taCenter ? box.Left + (box.Width - textWidth) / 2 : box.Right() - textWidth;
  }
  canvas.DrawString(font, x, box.Top, caption_, font_.Color, clip);
}

void TLabel::BoundsChanged(const TRect& old) {
  Repaint(old);
  Repaint(BoundsRect());
  Changed();
}

void TLabel::VisibleChanged() {
  // Goes round Repaint, which ignores a hidden label: one just hidden must still have its area
  // redrawn.
  if (form_->Showing()) form_->InvalidateRect(BoundsRect());
  Changed();
}

void TLabel::CursorChanged() {
  if (auto* observer = Application->Observer()) observer->CursorChanged(*form_, *this);
}

void TLabel::Changed() {
  if (auto* observer = Application->Observer()) observer->LabelChanged(*this);
}

void TLabel::Repaint(const TRect& box) {
  if (Visible()) form_->InvalidateRect(box);
}

}  // namespace forms
