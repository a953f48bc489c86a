// One window of the Wayland backend. Where it shows, and what each kind of compositor does and
// does not promise there (layer-shell overlay or full-screen xdg_toplevel), is ShellSurface.h's.
//
// The window is laid out to keep memory small (SurfaceTiles.h): its own
// surface holds a transparent one-pixel buffer stretched to the window's size, and takes the
// pointer; above it, sub-surfaces without input show the background (the window's colour,
// one pixel stretched with wp_viewporter) and the tiles (buffers the size of the ink, drawn
// by Pixels.h). Each tile has two buffers at most: a change is drawn into the one not shown;
// the second is freed once the compositor has given it back and the tile has not changed for a
// while, so a tile that does not change holds one.
//
// Only what changed is posted: a paint that leaves the layout alone commits the tiles it
// changed, each damaged where the ink before or after the paint meets it, and not the window's
// own surface. That commit would make a compositor such as sway take every surface of the
// window as changed and draw it all again, so it is made only when the layout, the colour or
// the opacity changes, the tiles drawn for it synchronised so that all shows at once with it.
// Otherwise the tiles are desynchronised: those one paint changes are committed in one batch
// of requests, which the compositor handles whole before it draws again.
//
// The window's opacity is in its buffers' alpha, premultiplied, so the fade shows on every
// compositor: a change of alpha draws every tile again.
#pragma once

#include <forms/Platform.h>

#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Outbox.h"
#include "OutputScale.h"
#include "ShellSurface.h"
#include "ShmBuffer.h"
#include "SurfaceTiles.h"
#include "WaylandFonts.h"

struct wl_subcompositor;
struct wl_subsurface;
struct wp_viewport;
struct wp_viewporter;

namespace forms {

struct SurfaceMakers {
  Shells Shell;
  wl_subcompositor* Subcompositor = nullptr;
  wl_shm* Shm = nullptr;
  wp_viewporter* Viewporter = nullptr;
  Outbox* Out = nullptr;
};

class WaylandWindow {
 public:
  using PaintFn = std::function<void(Canvas& canvas, const TRect& area)>;

  // The stamps are those of the update of every window under way (Stamps).
  WaylandWindow(const SurfaceMakers& makers, WaylandFonts& fonts, Stamps& stamps, const WindowParams& params);
  ~WaylandWindow();
  WaylandWindow(const WaylandWindow&) = delete;
  WaylandWindow& operator=(const WaylandWindow&) = delete;

  // Shown on the output given, at its scale (device pixels a logical one, in 120ths), or taken
  // off the screen (every surface and buffer freed).
  void Show(wl_output* output, int scale);
  void Hide();
  bool Shown() const { return shell_ != nullptr; }
  wl_output* Output() const { return output_; }
  wl_surface* Surface() const { return shell_ ? shell_->Surface() : nullptr; }
  ShellSurface* Shell() const { return shell_.get(); }

  const TRect& Bounds() const { return bounds_; }
  TCursor Cursor() const { return cursor_; }
  void SetBounds(const TRect& bounds);
  void SetCaption(std::string_view caption);
  void SetColor(TColor color);
  void SetAlpha(bool layered, BYTE alpha);
  void SetCursor(TCursor cursor) { cursor_ = cursor; }
  void Invalidate(const TRect& rect);
  // When the window is in its place, in monotonic microseconds; nullopt until it has mapped.
  // A full-screen toplevel comes there a while after it maps, mutter's map animation moving
  // and scaling it meanwhile: the pointer's places on it until then are not to be trusted.
  std::optional<std::int64_t> PlacedAt() const { return placedAt_; }
  // The window's surface is committed at the next update, to show what a sub-surface of
  // someone else's (a message box) asked of it.
  void CommitSoon() { commitSoon_ = true; }
  // Weston places a full-screen toplevel anew at its first commit after the one that maps it:
  // for a moment on the output under the pointer, where it lowers the full-screen windows, and
  // with them another of the clock's, under the panel. So a toplevel commits nothing after its
  // map until it is let go, once every window has been shown, and the window under the pointer
  // commits last (WaylandBackend).
  bool Held() const { return held_; }
  // Whether the compositor has drawn the window since it mapped, or has had long enough to.
  bool MayGo(std::int64_t now) const { return shownOnce_ || now >= holdEnds_; }
  std::int64_t HeldUntil() const { return holdEnds_; }
  void LetGo();

  // Paints what is due and commits it; true when it sent anything.
  bool Update(const PaintFn& paint);
  // Frees the buffers the compositor gave back that are not on the screen, of the tiles not
  // drawn lately: a tile that does not change keeps one buffer. Until one may go, it looks at
  // none of them.
  void DropSpares();

 private:
  struct Piece;
  struct TileSurface;

  BYTE Alpha() const { return layered_ ? alpha_ : 255; }
  TRect Client() const { return {0, 0, bounds_.Width, bounds_.Height}; }
  // The window's device pixels, on the grid of its scale, in the output's logical ones.
  TRect Logical(const TRect& device) const;
  void SizeSurface();
  void Map();
  // Finds the ink of each area's paint and makes, drops and marks for drawing the tiles it needs.
  void PlanAreas(const PaintFn& paint, const std::vector<TRect>& areas);
  // Draws what is due of the tile and commits it, damaged where its pixels changed; true when
  // it sent anything. When its other buffer is still the compositor's, it is due again at the
  // next update.
  bool DrawTile(TileSurface& tile, const PaintFn& paint);
  void Retire(std::unique_ptr<TileSurface> tile);
  void LayOutBackground(std::vector<std::unique_ptr<Piece>>& old, bool newBackground);
  void FreeSurfaces();

  SurfaceMakers makers_;
  WaylandFonts& fonts_;
  Stamps& stamps_;
  std::string caption_;
  TRect bounds_;
  TColor color_;
  bool layered_;
  BYTE alpha_;
  TCursor cursor_;

  wl_output* output_ = nullptr;
  int scale_ = kScaleUnit;
  std::unique_ptr<ShellSurface> shell_;
  wp_viewport* viewport_ = nullptr;
  std::unique_ptr<ShmBuffer> clear_;  // the window surface's transparent pixel
  std::unique_ptr<ShmBuffer> background_;
  std::vector<std::unique_ptr<Piece>> pieces_;
  std::vector<std::unique_ptr<TileSurface>> tiles_;
  std::vector<std::unique_ptr<TileSurface>> retired_;  // dropped, destroyed after the next commit
  bool tilesAdded_ = false;
  std::vector<TRect> dirty_;
  bool mapped_ = false;
  std::optional<std::int64_t> placedAt_;
  bool held_ = false;
  bool mapCommitted_ = false;
  bool shownOnce_ = false;
  std::int64_t holdEnds_ = 0;
  wl_callback* mapFrame_ = nullptr;  // done once the compositor drew the map
  bool newBackground_ = false;       // the colour or alpha changed: new pixel, every tile drawn again
  bool resized_ = false;
  bool commitSoon_ = false;
  std::int64_t sparesDue_ = 0;  // when a tile's second buffer may go next, at the earliest
};

}  // namespace forms
