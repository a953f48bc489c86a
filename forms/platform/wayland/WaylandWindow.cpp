#include "WaylandWindow.h"

#include <DirtyRects.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <limits>
#include <optional>
#include <utility>

#include "TileCanvas.h"
#include "viewporter-client.h"

namespace forms {

namespace {

// A sub-surface of the window's surface that takes no input: the pointer's events all come
// to the window's own surface, in client coordinates.
std::pair<wl_surface*, wl_subsurface*> MakeSubsurface(const SurfaceMakers& makers, wl_surface* parent,
                                                      const TRect& at) {
  wl_surface* surface = wl_compositor_create_surface(makers.Shell.Compositor);
  wl_region* none = wl_compositor_create_region(makers.Shell.Compositor);
  wl_surface_set_input_region(surface, none);
  wl_region_destroy(none);
  wl_subsurface* sub = wl_subcompositor_get_subsurface(makers.Subcompositor, surface, parent);
  wl_subsurface_set_position(sub, at.Left, at.Top);
  // Below the window's transparent surface, which leaves them to be seen: whatever is put above
  // it later (a message box) stays above them all.
  wl_subsurface_place_below(sub, parent);
  return {surface, sub};
}

// The window's colour is a pixel stretched, from the centre of a buffer of three by three of
// it: a compositor that filters while it stretches then blends it only with itself, where a
// lone pixel would fade out towards its edges.
constexpr int kPixel = 64;

// A tile drawn again within this long keeps its second buffer: the seconds of a clock are
// drawn without making and filling a new buffer each time.
constexpr std::int64_t kSpareKept = 2'000'000;

// How long a full-screen toplevel may take to come to its place after it maps: mutter's map
// animation takes a quarter of a second.
constexpr std::int64_t kPlacing = 500'000;

std::int64_t MonotonicMicros() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return std::int64_t{t.tv_sec} * 1'000'000 + t.tv_nsec / 1000;
}

// Sizes given to the compositor are at least a pixel: a zero or negative one is a protocol error.
int32_t AtLeastOne(int size) { return std::max(size, 1); }

}  // namespace

struct WaylandWindow::Piece {
  wl_surface* Surface = nullptr;
  wl_subsurface* Sub = nullptr;
  wp_viewport* Viewport = nullptr;
  TRect Rect;
  ~Piece() {
    wp_viewport_destroy(Viewport);
    wl_subsurface_destroy(Sub);
    wl_surface_destroy(Surface);
  }
};

struct WaylandWindow::TileSurface {
  Tile Geometry;
  std::int64_t DrawnAt = 0;  // monotonic microseconds
  wl_surface* Surface = nullptr;
  wl_subsurface* Sub = nullptr;
  wp_viewport* Viewport = nullptr;  // on a scaled output: the device-sized buffer shown at logical size
  std::unique_ptr<ShmBuffer> Buffers[2];
  int Front = -1;  // the buffer last committed; -1 before the first
  // Until the window's commit that shows it, or shows a change of it whole.
  bool Synced = true;
  // The bounds of the ink of the buffer shown, the rest of it in the window's colour as it is
  // now; none before the first commit, or once the colour or opacity changed.
  std::optional<TRect> ShownInk;
  // The parts the buffer shown was last painted in, each with the bounds of the ink it holds
  // there; none while there is no ShownInk.
  std::vector<Painted> LastPaints;
  std::vector<TRect> LastChange;  // where, in the tile, the buffer shown differs from the other
  std::vector<Painted> Due;       // the parts this update's paints ask of it, with their ink after
                                  // them, drawn together at its end
  ~TileSurface() {
    if (Viewport) wp_viewport_destroy(Viewport);
    wl_subsurface_destroy(Sub);
    wl_surface_destroy(Surface);
  }
};

WaylandWindow::WaylandWindow(const SurfaceMakers& makers, WaylandFonts& fonts, Stamps& stamps,
                             const WindowParams& params)
    : makers_(makers),
      fonts_(fonts),
      stamps_(stamps),
      caption_(params.Caption),
      bounds_(params.Bounds),
      color_(params.Color),
      layered_(params.Layered),
      alpha_(params.Alpha),
      cursor_(params.Cursor) {}

WaylandWindow::~WaylandWindow() { FreeSurfaces(); }

void WaylandWindow::Show(wl_output* output, int scale) {
  FreeSurfaces();
  output_ = output;
  scale_ = scale;
  shell_ = std::make_unique<ShellSurface>(makers_.Shell, ShellSurface::Kind::Cover, output, bounds_.Width,
                                          bounds_.Height, caption_);
  held_ = shell_->HasTitle();
  holdEnds_ = MonotonicMicros() + kPlacing;
}

void WaylandWindow::LetGo() {
  if (!std::exchange(held_, false)) return;
  commitSoon_ = true;
}

void WaylandWindow::Hide() {
  FreeSurfaces();
  output_ = nullptr;
}

// Children before their parent: a sub-surface outliving its parent's surface is an error.
void WaylandWindow::FreeSurfaces() {
  retired_.clear();
  tiles_.clear();
  pieces_.clear();
  if (viewport_) wp_viewport_destroy(viewport_);
  viewport_ = nullptr;
  shell_.reset();
  clear_.reset();
  background_.reset();
  dirty_.clear();
  mapped_ = false;
  placedAt_.reset();
  if (mapFrame_) wl_callback_destroy(mapFrame_);
  mapFrame_ = nullptr;
  held_ = mapCommitted_ = shownOnce_ = false;
}

void WaylandWindow::SetBounds(const TRect& bounds) {
  resized_ = resized_ || bounds.Width != bounds_.Width || bounds.Height != bounds_.Height;
  bounds_ = bounds;
}

void WaylandWindow::SetCaption(std::string_view caption) {
  caption_ = caption;
  if (shell_) shell_->SetTitle(caption);
}

void WaylandWindow::SetColor(TColor color) {
  color_ = color;
  newBackground_ = true;
}

void WaylandWindow::SetAlpha(bool layered, BYTE alpha) {
  const BYTE was = Alpha();
  layered_ = layered;
  alpha_ = alpha;
  newBackground_ = newBackground_ || Alpha() != was;
}

TRect WaylandWindow::Logical(const TRect& device) const {
  return {ToLogical(device.Left, scale_), ToLogical(device.Top, scale_), ToLogical(device.Width, scale_),
          ToLogical(device.Height, scale_)};
}

// Areas are painted on the grid of the scale, so that the tiles made of them lie on it.
void WaylandWindow::Invalidate(const TRect& rect) {
  if (shell_) AddDirty(dirty_, AlignOut(rect, DeviceStep(scale_)), Client());
}

// The window's own surface takes the size the compositor asked for, where it asked for one (a
// full-screen toplevel must not exceed it): the output's, as the window's bounds are.
void WaylandWindow::SizeSurface() {
  const TRect logical = Logical(Client());
  const int width = shell_->ConfiguredWidth() > 0 ? shell_->ConfiguredWidth() : logical.Width;
  const int height = shell_->ConfiguredHeight() > 0 ? shell_->ConfiguredHeight() : logical.Height;
  wp_viewport_set_destination(viewport_, AtLeastOne(width), AtLeastOne(height));
  shell_->SetGeometry(width, height);
}

// After the first configure: the window's surface gets its transparent pixel, stretched to the
// window's size, and everything is painted.
void WaylandWindow::Map() {
  wl_surface* surface = shell_->Surface();
  clear_ = ShmBuffer::Create(makers_.Shm, 1, 1);
  if (!clear_) return;
  viewport_ = wp_viewporter_get_viewport(makers_.Viewporter, surface);
  SizeSurface();
  wl_surface_attach(surface, clear_->Buffer(), 0, 0);
  wl_surface_damage_buffer(surface, 0, 0, 1, 1);
  if (held_) {
    static const wl_callback_listener shown{[](void* data, wl_callback*, uint32_t) {
      auto* self = static_cast<WaylandWindow*>(data);
      wl_callback_destroy(std::exchange(self->mapFrame_, nullptr));
      self->shownOnce_ = true;
    }};
    mapFrame_ = wl_surface_frame(surface);
    wl_callback_add_listener(mapFrame_, &shown, this);
  }
  mapped_ = true;
  placedAt_ = MonotonicMicros() + (shell_->HasTitle() ? kPlacing : 0);
  newBackground_ = true;
  resized_ = false;
  dirty_.assign(1, Client());
}

bool WaylandWindow::Update(const PaintFn& paint) {
  if (!shell_) return false;
  bool layout = std::exchange(commitSoon_, false);
  if (shell_->TakeConfigure()) {
    if (mapped_) {
      SizeSurface();
    } else {
      Map();
    }
    layout = true;
  }
  if (!mapped_) return layout;
  if (held_ && mapCommitted_) return false;
  if (!layout && !newBackground_ && !resized_ && dirty_.empty()) return false;

  std::vector<std::unique_ptr<Piece>> oldPieces;
  std::unique_ptr<ShmBuffer> oldBackground;
  if (resized_) {
    SizeSurface();
    for (auto& tile : tiles_) Retire(std::move(tile));
    tiles_.clear();
    dirty_.assign(1, Client());
    layout = true;
  }
  const bool newBackground = newBackground_;
  if (newBackground) {
    oldBackground = std::move(background_);
    background_ = ShmBuffer::Create(makers_.Shm, kPixel, kPixel);
    if (background_) Fill(background_->Picture(), {0, 0, kPixel, kPixel}, Premultiplied(color_, Alpha()));
    // Every tile whole at the new alpha, so that a paint of part of one leaves it all alike.
    for (auto& tile : tiles_) {
      tile->Due.assign(1, {tile->Geometry.Rect, tile->Geometry.Ink});
      tile->ShownInk.reset();
      tile->LastPaints.clear();
    }
  }
  PlanAreas(paint, std::exchange(dirty_, {}));
  // The window's own surface, and with it the background, is committed only when the layout
  // or the background changes (its commit makes the compositor draw the whole window again),
  // and then the tiles drawn meanwhile wait for it, so that the change shows whole. Otherwise
  // the tiles, desynchronised, show their changes by themselves.
  const bool relaid = layout || !retired_.empty() || tilesAdded_;
  const bool whole = relaid || (newBackground && background_);
  // Each tile once, however many areas met it: drawn twice in one update, it would need its
  // second buffer for the second time, the first being attached already.
  bool sent = layout;
  for (auto& tile : tiles_) {
    if (tile->Due.empty()) continue;
    if (whole && !std::exchange(tile->Synced, true)) wl_subsurface_set_sync(tile->Sub);
    sent = DrawTile(*tile, paint) || sent;
  }
  newBackground_ = false;
  resized_ = false;
  if (!whole) return sent;
  if (relaid) {
    LayOutBackground(oldPieces, newBackground);
  } else {
    for (auto& piece : pieces_) {
      makers_.Out->Next();
      wl_surface_attach(piece->Surface, background_->Buffer(), 0, 0);
      wl_surface_damage_buffer(piece->Surface, 0, 0, kPixel, kPixel);
      wl_surface_commit(piece->Surface);
    }
  }
  wl_surface_commit(shell_->Surface());
  mapCommitted_ = true;
  // What the commit replaced goes only now: a sub-surface is taken off the screen at once.
  retired_.clear();
  tilesAdded_ = false;
  for (auto& tile : tiles_) {
    if (std::exchange(tile->Synced, false)) wl_subsurface_set_desync(tile->Sub);
  }
  return true;
}

void WaylandWindow::DropSpares() {
  const std::int64_t now = MonotonicMicros();
  if (now < sparesDue_) return;
  sparesDue_ = std::numeric_limits<std::int64_t>::max();
  for (auto& tile : tiles_) {
    if (now - tile->DrawnAt < kSpareKept) {
      sparesDue_ = std::min(sparesDue_, tile->DrawnAt + kSpareKept);
      continue;
    }
    for (int i = 0; i < 2; ++i) {
      if (i == tile->Front || !tile->Buffers[i]) continue;
      if (tile->Buffers[i]->Busy()) {
        sparesDue_ = now;  // the compositor still holds it: again after the next events
      } else {
        tile->Buffers[i].reset();
      }
    }
  }
}

void WaylandWindow::PlanAreas(const PaintFn& paint, const std::vector<TRect>& areas) {
  if (areas.empty()) return;
  std::vector<Painted> paints;
  for (const TRect& area : areas) {
    InkCanvas ink(fonts_, color_, area);
    paint(ink, area);
    if (ink.Inks().empty()) paints.push_back({area, {}});
    for (const TRect& place : ink.Inks()) {
      paints.push_back({area, Intersection(AlignOut(place, DeviceStep(scale_)), area)});
    }
  }
  std::vector<Tile> geometry;
  for (const auto& tile : tiles_) geometry.push_back(tile->Geometry);
  const TilePlan plan = PlanPaints(geometry, paints, DeviceStep(scale_));
  for (const TilePlan::Redraw& redraw : plan.Redrawn) {
    TileSurface& tile = *tiles_[redraw.Tile];
    tile.Geometry.Ink = redraw.Ink;
    for (const TRect& area : areas) {
      const TRect part = Intersection(area, tile.Geometry.Rect);
      if (part.IsEmpty()) continue;
      TRect ink;
      for (const Painted& p : paints) {
        if (p.Area == area) ink = Union(ink, Intersection(p.Ink, part));
      }
      tile.Due.push_back({part, ink});
    }
  }
  for (auto it = plan.Dropped.rbegin(); it != plan.Dropped.rend(); ++it) {
    Retire(std::move(tiles_[*it]));
    tiles_.erase(tiles_.begin() + static_cast<std::ptrdiff_t>(*it));
  }
  for (const Tile& added : plan.Added) {
    makers_.Out->Next();
    auto tile = std::make_unique<TileSurface>();
    const TRect at = Logical(added.Rect);
    std::tie(tile->Surface, tile->Sub) = MakeSubsurface(makers_, shell_->Surface(), at);
    // Drawn in device pixels, shown in logical ones: sharp at the output's own resolution.
    if (scale_ != kScaleUnit) {
      tile->Viewport = wp_viewporter_get_viewport(makers_.Viewporter, tile->Surface);
      wp_viewport_set_destination(tile->Viewport, AtLeastOne(at.Width), AtLeastOne(at.Height));
    }
    tile->Geometry = added;
    tile->Due.assign(1, {added.Rect, added.Ink});
    tiles_.push_back(std::move(tile));
    tilesAdded_ = true;
  }
}

// The tile's surface shows until the next commit of the window's surface, but its buffers go
// now, before the paint makes new ones: the compositor keeps what it shows of a buffer
// destroyed, which is never written again.
void WaylandWindow::Retire(std::unique_ptr<TileSurface> tile) {
  for (auto& buffer : tile->Buffers) buffer.reset();
  retired_.push_back(std::move(tile));
}

bool WaylandWindow::DrawTile(TileSurface& tile, const PaintFn& paint) {
  const TRect& rect = tile.Geometry.Rect;
  std::vector<Painted> parts = std::exchange(tile.Due, {});
  // A part that is the whole tile leaves the others nothing to do.
  if (std::any_of(parts.begin(), parts.end(), [&rect](const Painted& part) { return part.Area == rect; })) {
    parts.assign(1, {rect, tile.Geometry.Ink});
  }
  // Always into the other buffer: the compositor may still be reading the one shown.
  const int target = tile.Front == 0 ? 1 : 0;
  std::unique_ptr<ShmBuffer>& back = tile.Buffers[target];
  const bool made = !back;
  if (made) back = ShmBuffer::Create(makers_.Shm, rect.Width, rect.Height);
  if (!back || back->Busy()) {
    for (const Painted& part : parts) AddDirty(dirty_, part.Area, Client());
    return false;
  }
  const ShmBuffer* front = tile.Front >= 0 ? tile.Buffers[tile.Front].get() : nullptr;
  const auto inTile = [&rect](const TRect& r) {
    return TRect{r.Left - rect.Left, r.Top - rect.Top, r.Width, r.Height};
  };
  const auto inside = [](const TRect& inner, const TRect& outer) { return Intersection(inner, outer) == inner; };
  if (!front) parts.assign(1, {rect, tile.Geometry.Ink});
  // The rest of the tile is as the compositor has it: a buffer kept is so already but for the
  // last change, which went into the other one.
  const std::vector<TRect> stale = !front ? std::vector<TRect>{}
                                   : made ? std::vector<TRect>{{0, 0, rect.Width, rect.Height}}
                                          : tile.LastChange;
  // A part can differ from the buffer shown only where either holds ink, unless the shown one
  // is in another colour or there is none; what the part holds of the stale pixels is painted
  // with it rather than copied.
  std::vector<TRect> changed;
  std::vector<TRect> painted;
  const auto add = [](std::vector<TRect>& to, const TRect& r) {
    if (!r.IsEmpty() && std::find(to.begin(), to.end(), r) == to.end()) to.push_back(r);
  };
  for (const Painted& part : parts) {
    TRect change = part.Area;
    if (tile.ShownInk) {
      const auto last = std::find_if(tile.LastPaints.begin(), tile.LastPaints.end(),
                                     [&](const Painted& p) { return p.Area == part.Area; });
      const TRect& was = last != tile.LastPaints.end() ? last->Ink : *tile.ShownInk;
      change = Union(Intersection(part.Area, was), Intersection(part.Area, part.Ink));
    }
    TRect paintedHere = change;
    for (const TRect& r : stale) {
      const TRect at{r.Left + rect.Left, r.Top + rect.Top, r.Width, r.Height};
      if (inside(at, part.Area)) paintedHere = Union(paintedHere, at);
    }
    add(changed, inTile(change));
    add(painted, paintedHere);
  }
  for (const TRect& r : stale) {
    if (std::none_of(painted.begin(), painted.end(), [&](const TRect& p) { return inside(r, inTile(p)); })) {
      Copy(front->Picture(), back->Picture(), r);
    }
  }
  for (const TRect& area : painted) {
    PixelCanvas canvas(fonts_, back->Picture(), rect.Left, rect.Top, area, Alpha(), &stamps_);
    paint(canvas, area);
  }
  tile.LastChange = changed;
  // A paint of a tile's empty margin sends nothing.
  if (changed.empty()) return false;
  makers_.Out->Next();
  for (const TRect& r : changed) wl_surface_damage_buffer(tile.Surface, r.Left, r.Top, r.Width, r.Height);
  wl_surface_attach(tile.Surface, back->Buffer(), 0, 0);
  wl_surface_commit(tile.Surface);
  back->Attached();
  tile.Front = target;
  tile.ShownInk = tile.Geometry.Ink;
  tile.LastPaints = std::move(parts);
  tile.DrawnAt = MonotonicMicros();
  sparesDue_ = std::min(sparesDue_, tile.DrawnAt + kSpareKept);
  return true;
}

// The background: the window less its tiles, in rectangles, each a sub-surface showing the
// window's pixel stretched. Surfaces are kept and moved where they can be.
void WaylandWindow::LayOutBackground(std::vector<std::unique_ptr<Piece>>& old, bool newBackground) {
  std::vector<TRect> holes;
  for (const auto& tile : tiles_) holes.push_back(tile->Geometry.Rect);
  const std::vector<TRect> rects = Complement(Client(), holes);
  while (pieces_.size() > rects.size()) {
    old.push_back(std::move(pieces_.back()));
    pieces_.pop_back();
  }
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const TRect& r = rects[i];
    makers_.Out->Next();
    if (i == pieces_.size()) {
      auto piece = std::make_unique<Piece>();
      std::tie(piece->Surface, piece->Sub) = MakeSubsurface(makers_, shell_->Surface(), Logical(r));
      piece->Viewport = wp_viewporter_get_viewport(makers_.Viewporter, piece->Surface);
      const wl_fixed_t from = wl_fixed_from_int(kPixel / 4), size = wl_fixed_from_int(kPixel / 2);
      wp_viewport_set_source(piece->Viewport, from, from, size, size);
      pieces_.push_back(std::move(piece));
    } else if (pieces_[i]->Rect == r && !newBackground) {
      continue;
    }
    Piece& piece = *pieces_[i];
    const TRect at = Logical(r);
    wl_subsurface_set_position(piece.Sub, at.Left, at.Top);
    wp_viewport_set_destination(piece.Viewport, AtLeastOne(at.Width), AtLeastOne(at.Height));
    if (background_) {
      wl_surface_attach(piece.Surface, background_->Buffer(), 0, 0);
      wl_surface_damage_buffer(piece.Surface, 0, 0, kPixel, kPixel);
    }
    wl_surface_commit(piece.Surface);
    piece.Rect = r;
  }
}

}  // namespace forms
