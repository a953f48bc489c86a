#include "Pixels.h"

#include <algorithm>
#include <cstring>

namespace forms {

namespace {

std::uint32_t* Row(const Pixels& p, int y) { return p.Data + static_cast<std::ptrdiff_t>(y) * p.Stride; }

// The four channels of a pixel spread over the four sixteen-bit quarters of a word, so that one
// multiplication weighs them all: a channel times a weight up to 255 fits its quarter.
std::uint64_t Spread(std::uint32_t pixel) {
  return (pixel & 0x00FF00FFu) | (std::uint64_t{(pixel >> 8) & 0x00FF00FFu} << 32);
}

std::uint32_t Gather(std::uint64_t quarters) {
  return static_cast<std::uint32_t>(quarters & 0x00FF00FFu) |
         static_cast<std::uint32_t>((quarters >> 24) & 0xFF00FF00u);
}

// under * (255 - coverage) + colour * coverage, over 255, rounded, each channel.
std::uint32_t MixPixel(std::uint32_t under, std::uint32_t colour, std::uint32_t coverage) {
  constexpr std::uint64_t kLow = 0x00FF00FF00FF00FFull;
  std::uint64_t t = Spread(colour) * coverage + Spread(under) * (255 - coverage) + 0x0080008000800080ull;
  t += (t >> 8) & kLow;
  return Gather((t >> 8) & kLow);
}

// The mix of one colour into pixels that mostly hold one other (a text's ink into its
// background): the 256 mixes of that pair are worked out once and looked up; a pixel holding
// anything else is worked out by itself.
class Mixer {
 public:
  Mixer(std::uint32_t under, std::uint32_t colour) : under_(under), colour_(colour) {
    for (std::uint32_t m = 0; m < 256; ++m) mixes_[m] = MixPixel(under, colour, m);
  }
  std::uint32_t operator()(std::uint32_t under, std::uint32_t coverage) const {
    return under == under_ ? mixes_[coverage] : MixPixel(under, colour_, coverage);
  }
  // Over the pixel it was made for.
  std::uint32_t Over(std::uint32_t coverage) const { return mixes_[coverage]; }

 private:
  std::uint32_t under_;
  std::uint32_t colour_;
  std::uint32_t mixes_[256];
};

const std::uint8_t* CoverageRow(const Coverage& coverage, int x, int y, int row) {
  return coverage.Data.get() + static_cast<std::ptrdiff_t>(row - y) * coverage.Width - x;
}

// Eight pixels of one value, in as few stores as the machine has.
void FillEight(std::uint32_t* to, std::uint64_t pair) {
  for (int i = 0; i < 8; i += 2) std::memcpy(to + i, &pair, sizeof pair);
}

// The coverage at (x, y) over pixels that all hold the mixer's own: every pixel of box (inside
// the coverage) written, none read. Eight pixels wholly outside or inside the glyph are filled
// at once; only its edges are looked up one by one.
void Stamp(const Pixels& to, int x, int y, const Coverage& coverage, const Mixer& mix, const TRect& box) {
  const auto pair = [](std::uint32_t pixel) { return pixel * std::uint64_t{0x100000001}; };
  const std::uint64_t outside = pair(mix.Over(0)), inside = pair(mix.Over(255));
  // In locals: the compiler cannot know that the pixels written are not these.
  const int left = box.Left, right = box.Right(), bottom = box.Bottom();
  for (int row = box.Top; row < bottom; ++row) {
    const std::uint8_t* const cover = CoverageRow(coverage, x, y, row);
    std::uint32_t* const line = Row(to, row);
    int col = left;
    for (; col + 8 <= right; col += 8) {
      std::uint64_t eight = 0;
      std::memcpy(&eight, cover + col, sizeof eight);
      if (eight == 0) {
        FillEight(line + col, outside);
      } else if (eight == ~std::uint64_t{0}) {
        FillEight(line + col, inside);
      } else {
        for (int i = col; i < col + 8; ++i) line[i] = mix.Over(cover[i]);
      }
    }
    for (; col < right; ++col) line[col] = mix.Over(cover[col]);
  }
}

// A box of one picture into one of the same size in another.
void CopyBox(const Pixels& from, const TRect& box, const Pixels& to, const TRect& into) {
  const auto bytes = static_cast<std::size_t>(box.Width) * 4;
  for (int y = 0; y < box.Height; ++y) {
    std::memcpy(Row(to, into.Top + y) + into.Left, Row(from, box.Top + y) + box.Left, bytes);
  }
}

TRect InPicture(const Pixels& p, const TRect& rect) { return Intersection(rect, {0, 0, p.Width, p.Height}); }

bool Inside(const TRect& inner, const TRect& outer) { return Intersection(inner, outer) == inner; }

}  // namespace

std::uint32_t Premultiplied(TColor color, BYTE alpha) {
  const auto channel = [alpha](unsigned value) {
    const unsigned t = value * alpha + 0x80;
    return (t + (t >> 8)) >> 8;
  };
  return (std::uint32_t{alpha} << 24) | (channel(color & 0xFF) << 16) | (channel((color >> 8) & 0xFF) << 8) |
         channel((color >> 16) & 0xFF);
}

void Fill(const Pixels& to, const TRect& rect, std::uint32_t pixel) {
  for (int y = rect.Top; y < rect.Bottom(); ++y) std::fill_n(Row(to, y) + rect.Left, rect.Width, pixel);
}

void Copy(const Pixels& from, const Pixels& to, const TRect& rect) { CopyBox(from, rect, to, rect); }

void Mix(const Pixels& to, int x, int y, const Coverage& coverage, std::uint32_t colour, const TRect& clip) {
  const TRect r = InPicture(to, Intersection({x, y, coverage.Width, coverage.Height}, clip));
  if (r.IsEmpty()) return;
  const Mixer mix(Row(to, r.Top)[r.Left], colour);
  for (int row = r.Top; row < r.Bottom(); ++row) {
    const std::uint8_t* const cover = CoverageRow(coverage, x, y, row);
    std::uint32_t* const line = Row(to, row);
    // Most of a large glyph's box is wholly inside or outside it, eight pixels at a time; only
    // its edges are mixed.
    int col = r.Left;
    for (; col + 8 <= r.Right(); col += 8) {
      std::uint64_t eight = 0;
      std::memcpy(&eight, cover + col, sizeof eight);
      if (eight == 0) continue;
      if (eight == ~std::uint64_t{0}) {
        std::fill_n(line + col, 8, colour);
        continue;
      }
      for (int i = col; i < col + 8; ++i) line[i] = mix(line[i], cover[i]);
    }
    for (; col < r.Right(); ++col) line[col] = mix(line[col], cover[col]);
  }
}

void Stamps::Forget(const Pixels& picture) {
  std::erase_if(stamps_, [&](const Stamp& s) { return s.In.Data == picture.Data; });
}

const Stamps::Stamp* Stamps::Find(const Key& key) const {
  const auto it = std::find_if(stamps_.begin(), stamps_.end(), [&](const Stamp& s) { return s.Of == key; });
  return it == stamps_.end() ? nullptr : &*it;
}

Painter::Painter(const Pixels& to, Stamps* stamps) : to_(to), stamps_(stamps) {
  if (stamps_) stamps_->Forget(to_);
}

Painter::~Painter() {
  Settle();
  for (const Stamps::Stamp& kept : kept_) stamps_->Add(kept);
}

void Painter::Fill(const TRect& rect, std::uint32_t pixel) {
  const TRect r = InPicture(to_, rect);
  if (r.IsEmpty()) return;
  if (pixel == owedPixel_ && Inside(r, owed_) && !MeetsGlyph(r)) return;
  Settle();
  owed_ = r;
  owedPixel_ = pixel;
}

void Painter::Mix(int x, int y, const Coverage& coverage, std::uint32_t colour, const TRect& clip) {
  const TRect box = InPicture(to_, Intersection({x, y, coverage.Width, coverage.Height}, clip));
  if (box.IsEmpty()) return;
  if (!owed_.IsEmpty() && Inside(box, owed_) && !MeetsGlyph(box)) {
    const Stamps::Key key{&coverage, colour, owedPixel_, {box.Left - x, box.Top - y, box.Width, box.Height}};
    if (const Stamps::Stamp* seen = stamps_ ? stamps_->Find(key) : nullptr) {
      CopyBox(seen->In, seen->Box, to_, box);
    } else {
      Stamp(to_, x, y, coverage, Mixer(owedPixel_, colour), box);
    }
    stamped_.push_back(box);
    if (stamps_) kept_.push_back({key, to_, box});
    return;
  }
  Settle();
  Overwrite(box, kept_.size());
  forms::Mix(to_, x, y, coverage, colour, clip);
}

void Painter::Overwrite(const TRect& rect, std::size_t before) {
  const auto end = kept_.begin() + static_cast<std::ptrdiff_t>(before);
  kept_.erase(std::remove_if(kept_.begin(), end, [&](const Stamps::Stamp& s) { return s.Box.Intersects(rect); }), end);
}

bool Painter::MeetsGlyph(const TRect& rect) const {
  return std::any_of(stamped_.begin(), stamped_.end(), [&](const TRect& s) { return s.Intersects(rect); });
}

// Row by row, around the boxes, which are apart and inside the fill.
void Painter::Settle() {
  Overwrite(owed_, batch_);
  std::sort(stamped_.begin(), stamped_.end(), [](const TRect& a, const TRect& b) { return a.Left < b.Left; });
  for (int row = owed_.Top; row < owed_.Bottom(); ++row) {
    std::uint32_t* const line = Row(to_, row);
    int x = owed_.Left;
    for (const TRect& box : stamped_) {
      if (row < box.Top || row >= box.Bottom()) continue;
      std::fill(line + x, line + box.Left, owedPixel_);
      x = box.Right();
    }
    std::fill(line + x, line + owed_.Right(), owedPixel_);
  }
  owed_ = {};
  stamped_.clear();
  batch_ = kept_.size();
}

}  // namespace forms
