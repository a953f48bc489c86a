// The pictures of the Wayland backend, and the few ways it draws into them. Everything it shows
// is opaque paint seen at its window's opacity: every pixel of a picture holds that alpha, its
// colour premultiplied by it. So a fill writes one pixel value, and a glyph's coverage mixes
// the pixel under it with the text's colour, both at that alpha, rather than laying one over
// the other: the mix keeps the alpha, and is the opaque mix seen at that opacity.
#pragma once

#include <forms/Types.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace forms {

// ARGB8888, premultiplied, rows `Stride` pixels apart.
struct Pixels {
  std::uint32_t* Data = nullptr;
  int Width = 0;
  int Height = 0;
  int Stride = 0;
};

// A glyph's coverage: one byte a pixel, 0 for none, 255 for all, rows `Width` bytes long.
struct Coverage {
  std::unique_ptr<std::uint8_t[]> Data;
  int Width = 0;
  int Height = 0;
};

// A TColor (0x00BBGGRR) at an opacity, each channel times alpha / 255, rounded.
std::uint32_t Premultiplied(TColor color, BYTE alpha);

void Fill(const Pixels& to, const TRect& rect, std::uint32_t pixel);

// The same rectangle of two pictures of one size.
void Copy(const Pixels& from, const Pixels& to, const TRect& rect);

// The coverage with its top left corner at (x, y), inside clip: each pixel it covers moved from
// what it holds towards `colour` by its coverage, each channel rounded.
void Mix(const Pixels& to, int x, int y, const Coverage& coverage, std::uint32_t colour, const TRect& clip);

// The glyph boxes the paints of one update stamped whole over a fill, and where: a text shown
// on every output is drawn the same in each, and a copy of a box just written costs a fraction
// of stamping it again from coverage the caches lost since the last paint. Pictures are only
// read while the update lasts; Clear it after.
class Stamps {
 public:
  // A glyph in a colour over one pixel value, the box in the glyph's own pixels.
  struct Key {
    const Coverage* Glyph;
    std::uint32_t Colour;
    std::uint32_t Under;
    TRect InGlyph;
    bool operator==(const Key&) const = default;
  };
  struct Stamp {
    Key Of;
    Pixels In;
    TRect Box;
  };

  // The picture is about to be written: what it holds may go.
  void Forget(const Pixels& picture);
  void Add(const Stamp& stamp) { stamps_.push_back(stamp); }
  const Stamp* Find(const Key& key) const;
  void Clear() { stamps_.clear(); }

 private:
  std::vector<Stamp> stamps_;
};

// One paint into a picture, its fills and glyphs in order, written so that a pixel is written
// once where it can be: a fill waits, and a glyph over it writes its box whole, each pixel mixed
// from the fill's. The fill goes down around those boxes when anything else comes, or at the end.
class Painter {
 public:
  // With stamps, a glyph box stamped before in another picture is copied from there, and the
  // boxes this paint leaves whole are added to them.
  explicit Painter(const Pixels& to, Stamps* stamps = nullptr);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  void Fill(const TRect& rect, std::uint32_t pixel);
  void Mix(int x, int y, const Coverage& coverage, std::uint32_t colour, const TRect& clip);

 private:
  bool MeetsGlyph(const TRect& rect) const;
  void Settle();
  // The rectangle is about to be written: of the first `before` stamps kept, those it meets
  // are no longer whole.
  void Overwrite(const TRect& rect, std::size_t before);

  Pixels to_;
  Stamps* stamps_;
  std::vector<Stamps::Stamp> kept_;  // this paint's stamps still whole; from `batch_` on, those of `stamped_`
  std::size_t batch_ = 0;
  TRect owed_;  // the fill still to go down; empty for none
  std::uint32_t owedPixel_ = 0;
  std::vector<TRect> stamped_;  // glyph boxes written over it already
};

}  // namespace forms
