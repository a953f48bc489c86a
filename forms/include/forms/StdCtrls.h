// Labels and their fonts.
#pragma once

#include <forms/Controls.h>
#include <forms/Platform.h>

#include <string>

namespace forms {

class TForm;

constexpr int DEFAULT_CHARSET = 1;
constexpr int ANSI_CHARSET = 0;

struct TFont {
  std::string Name = "MS Sans Serif";
  int Height = -11;
  bool Bold = false;
  TColor Color = clBlack;
  int Charset = DEFAULT_CHARSET;
};

// Text on a form. A transparent label paints only its letters, centred across its box and
// drawn from the top; an auto-sized one takes its text's width and its font's line height,
// keeping its left edge. A new caption repaints the label's old and new boxes, or, when an
// auto-sized label keeps its box, only the part from the first character that changed.
// The caption is measured once, when it is set; painting only draws.
class TLabel : public TControl {
 public:
  explicit TLabel(TForm& form) : form_(form) {}

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);

  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool autoSize);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool transparent);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& font);

  TForm* Form() const { return &form_; }

 protected:
  void BoundsChanged(const TRect& old) override;
  void VisibleChanged() override;
  void CursorChanged() override;

 private:
  friend class TForm;
  friend class DesignReader;

  // Once the design is read: the font is opened and an auto-sized label takes its size.
  void Loaded();
  // Font height, place and size times m / d, rounded.
  void ChangeScale(int m, int d);
  void Paint(Canvas& canvas, const TRect& area) const;

  void Measure();
  TRect MeasuredBounds() const { return {Left(), Top(), text_.Width, text_.Height}; }
  void Redraw();
  void Changed();
  void Repaint(const TRect& box);

  TForm& form_;
  std::string caption_;
  bool autoSize_ = true;
  TAlignment alignment_ = taLeftJustify;
  bool transparent_ = false;
  TColor color_ = clBlack;
  TFont font_;
  FontId fontId_ = 0;
  TextExtent text_;  // the caption in the label's font
};

}  // namespace forms
