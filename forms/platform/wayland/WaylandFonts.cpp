/*
 * Turns a requested font into a FreeType face and serves text widths, ink boxes and coverage from
 * it. Open asks fontconfig for the nearest face, falls back to scanning the font folders, and
 * stores the sized face under its id; the other calls find it by that id. Measuring fills a
 * per-character cache without rendering, and the mask call builds on that same cache entry, adding
 * pixels when first needed. Each face has one FreeType glyph slot, overwritten by every load, so
 * whatever must last is copied out of it.
 */
#include "WaylandFonts.h"

#include <fontconfig/fontconfig.h>

#include FT_OUTLINE_H
#include FT_SYNTHESIS_H

#include <dirent.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace forms {

namespace {

// What fontconfig makes of the family, weight and pixel size: the face it has nearest to it.
FcPattern* Match(const FontSpec& face) {
  // Both substitutions must run before the match: the first applies the user's configuration
  // rules, the second fills in whatever is still unset. The caller owns the pattern returned.
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.Name.c_str()));
  FcPatternAddDouble(pattern, FC_PIXEL_SIZE, std::abs(face.Height));
  FcPatternAddInteger(pattern, FC_WEIGHT, face.Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_MEDIUM);
  FcPatternAddBool(pattern, FC_ANTIALIAS, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  return match;
}

bool BoolOf(FcPattern* match, const char* name, bool otherwise) {
  // fontconfig leaves the value untouched when the pattern lacks the property, so the default set
  // here is what comes back.
  FcBool value = otherwise ? FcTrue : FcFalse;
  FcPatternGetBool(match, name, 0, &value);
  return value != FcFalse;
}

// The hinting fontconfig's configuration asks for, as FreeType's load flags for grey
// antialiasing.
FT_Int32 LoadFlagsOf(FcPattern* match) {
  if (!BoolOf(match, FC_HINTING, true)) return FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;
  int style = FC_HINT_FULL;
  FcPatternGetInteger(match, FC_HINT_STYLE, 0, &style);
  FT_Int32 flags = FT_LOAD_NO_BITMAP;
  if (style == FC_HINT_NONE) {
    flags |= FT_LOAD_NO_HINTING;
  } else {
    // Medium and full hinting both end up as the normal target; only slight gets the light one.
    flags |= style == FC_HINT_SLIGHT ? FT_LOAD_TARGET_LIGHT : FT_LOAD_TARGET_NORMAL;
  }
  if (BoolOf(match, FC_AUTOHINT, false)) flags |= FT_LOAD_FORCE_AUTOHINT;
  return flags;
}

// Where fontconfig has no face at all (a minimal container, a broken font setup), the first
// font file under the system's font folders that FreeType reads, a bold one first where bold
// is asked for; empty for none.
std::string LoadableFontFile(FT_Library library, const std::string& folder, bool bold, int depth = 0) {
  // The depth limit bounds the recursion: the starting folder is depth 0, and folders at depth 6
  // are no longer opened.
  DIR* dir = depth < 6 ? opendir(folder.c_str()) : nullptr;
  if (!dir) return {};
  std::string found, plain;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "/" + name;
    std::string file;
    if (entry->d_type == DT_DIR) {
      file = LoadableFontFile(library, path, bold, depth + 1);
    } else if (FT_Face face = nullptr; FT_New_Face(library, path.c_str(), 0, &face) == 0) {
      // Bitmap-only fonts are passed over, since the ink boxes are taken from outlines.
      if (FT_IS_SCALABLE(face)) file = path;
      FT_Done_Face(face);
    }
    if (file.empty()) continue;
    // A subfolder's search may hand back a plain font for want of a bold one, so its path is
    // tested again here. The first plain file is kept while the search for a bold one goes on.
    if (!bold || file.find("Bold") != std::string::npos) {
      found = file;
      break;
    }
    if (plain.empty()) plain = file;
  }
  closedir(dir);
  return found.empty() ? plain : found;
}

// FreeType's 26.6 positions count 64 to the pixel. Rounding is by floor and ceil because integer
// division would pull negatives towards zero: -65 gives -2 here, not -1.
int Floor26(FT_Pos v) { return static_cast<int>(std::floor(v / 64.0)); }
int Ceil26(FT_Pos v) { return static_cast<int>(std::ceil(v / 64.0)); }

}  // namespace

WaylandFonts::WaylandFonts() { FT_Init_FreeType(&library_); }

WaylandFonts::~WaylandFonts() {
  // Faces go before the library, which would otherwise free them itself and leave these handles
  // dangling.
  for (auto& [id, face] : faces_) FT_Done_Face(face.Font);
  if (library_) FT_Done_FreeType(library_);
}

FontId WaylandFonts::Open(const FontSpec& wanted) {
  // The id is used up even if no face can be loaded; it then has no entry, so Find returns null
  // and Measure an empty extent.
  const FontId id = next_++;
  if (!library_) return id;
  lookedUp_ = true;
  FcPattern* match = Match(wanted);
  FcChar8* file = nullptr;
  int index = 0;
  double pixels = std::abs(wanted.Height);
  if (match) {
    // The file name points into the match's own memory, so the match must outlive the FT_New_Face
    // call below.
    FcPatternGetString(match, FC_FILE, 0, &file);
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternGetDouble(match, FC_PIXEL_SIZE, 0, &pixels);
  }
  FT_Face font = nullptr;
  if (!file || FT_New_Face(library_, reinterpret_cast<const char*>(file), index, &font) != 0) {
    if (match) FcPatternDestroy(match);
    // Null from here on also tells the code below that the fallback is in use, with fixed load
    // flags.
    match = nullptr;
    std::string fallback;
    for (const char* folder : {"/usr/share/fonts", "/usr/local/share/fonts"}) {
      if (fallback.empty()) fallback = LoadableFontFile(library_, folder, wanted.Bold);
    }
    std::fprintf(stderr, "velumo: fontconfig has no font for \"%s\" at %d pixels; %s%s\n", wanted.Name.c_str(),
                 static_cast<int>(pixels),
                 fallback.empty() ? "no font file to draw in either: no letters" : "drawing in ", fallback.c_str());
    if (fallback.empty() || FT_New_Face(library_, fallback.c_str(), 0, &font) != 0) return id;
  }
  Face& face = faces_[id];
  face.Font = font;
  if (match) {
    face.LoadFlags = LoadFlagsOf(match);
    face.Embolden = BoolOf(match, FC_EMBOLDEN, false);
    FcPatternDestroy(match);
  } else {
    face.LoadFlags = FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT;
  }
  // At 72 dpi a point is a pixel, so the size is passed as pixels times 64: 13.5 becomes 864.
  FT_Set_Char_Size(font, 0, static_cast<FT_F26Dot6>(std::lround(pixels * 64)), 72, 72);
  // The line's metrics as the size has them, whole pixels: the same for every glyph.
  face.Ascent = Ceil26(font->size->metrics.ascender);
  // The descender is negative below the baseline, hence the sign: -230 gives 4 pixels.
  face.Descent = Ceil26(-font->size->metrics.descender);
  return id;
}

void WaylandFonts::Close(FontId font) {
  if (auto it = faces_.find(font); it != faces_.end()) {
    // This also drops the face's cached glyphs, so pointers got from Find, GlyphOf or MaskOf for
    // this font end here.
    FT_Done_Face(it->second.Font);
    faces_.erase(it);
  }
}

WaylandFonts::Face* WaylandFonts::Find(FontId font) {
  auto it = faces_.find(font);
  return it == faces_.end() ? nullptr : &it->second;
}

bool WaylandFonts::Load(Face& face, FT_UInt index) const {
  if (FT_Load_Glyph(face.Font, index, face.LoadFlags) != 0) return false;
  // Emboldening alters the outline and the advance in the slot, so doing it at each load keeps
  // measuring and rendering in agreement.
  if (face.Embolden) FT_GlyphSlot_Embolden(face.Font->glyph);
  return true;
}

const Glyph& WaylandFonts::GlyphOf(Face& face, unsigned char c) const {
  std::optional<Glyph>& known = face.Glyphs[c];
  if (known) return *known;
  // The entry is made before loading, so a glyph that fails to load stays cached as empty, with no
  // advance, and isn't tried again.
  known.emplace();
  Glyph& glyph = *known;
  glyph.Index = FT_Get_Char_Index(face.Font, c);
  if (!Load(face, glyph.Index)) return glyph;
  FT_GlyphSlot slot = face.Font->glyph;
  // Whole-pixel advances, as Xft and GDI give: MeasureText's widths are where DrawString puts
  // each glyph.
  glyph.Advance = static_cast<int>(std::lround(slot->metrics.horiAdvance / 64.0));
  // The outline's box in whole pixels is the box of the coverage rendered from it.
  FT_BBox box{};
  FT_Outline_Get_CBox(&slot->outline, &box);
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE && box.xMax > box.xMin && box.yMax > box.yMin) {
    // FreeType's y runs upwards and the box's downwards, so top and bottom swap and change sign.
    // With x from 70 to 500 and y from -20 to 610, left is 0, top -11, right 9 and bottom 2: a box
    // 9 wide and 13 high.
    const int left = Floor26(box.xMin) - 1;
    const int top = -Ceil26(box.yMax) - 1;
    const int right = Ceil26(box.xMax) + 1;
    const int bottom = -Floor26(box.yMin) + 1;
    glyph.Ink = {left, top, right - left, bottom - top};
  }
  return glyph;
}

const Coverage* WaylandFonts::MaskOf(Face& face, unsigned char c) const {
  const Glyph& measured = GlyphOf(face, c);
  // GlyphOf has just filled this entry, so it can be dereferenced; it is the same object as the
  // measured one, but writable.
  Glyph& glyph = *face.Glyphs[c];
  if (glyph.Mask.Data) return &glyph.Mask;
  // The slot may hold another character by now, so the glyph is loaded again before rendering.
  if (measured.Ink.IsEmpty() || !Load(face, glyph.Index)) return nullptr;
  FT_GlyphSlot slot = face.Font->glyph;
  const bool light = (face.LoadFlags & FT_LOAD_TARGET_LIGHT) == FT_LOAD_TARGET_LIGHT;
  if (FT_Render_Glyph(slot, light ? FT_RENDER_MODE_LIGHT : FT_RENDER_MODE_NORMAL) != 0) return nullptr;
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0) return nullptr;
  const int width = static_cast<int>(bitmap.width), rows = static_cast<int>(bitmap.rows);
  glyph.Mask.Data = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(width) * rows);
  glyph.Mask.Width = width;
  glyph.Mask.Height = rows;
  for (int row = 0; row < rows; ++row) {
    // Rows are copied one at a time because the bitmap's pitch can be larger than its width; the
    // stored mask has no padding.
    std::memcpy(glyph.Mask.Data.get() + static_cast<std::ptrdiff_t>(row) * width, bitmap.buffer + row * bitmap.pitch,
                static_cast<std::size_t>(width));
  }
  glyph.MaskLeft = slot->bitmap_left;
  glyph.MaskTop = -slot->bitmap_top;
  return &glyph.Mask;
}

bool WaylandFonts::ForgetLookups() {
  if (!lookedUp_) return false;
  // Open keeps no fontconfig pattern once it returns, so nothing held here refers to what this
  // frees.
  FcFini();
  lookedUp_ = false;
  return true;
}

TextExtent WaylandFonts::Measure(FontId font, std::string_view text) {
  Face* face = Find(font);
  if (!face) return {};
  // The glyphs' advances give every prefix's width too.
  TextExtent extent{0, face->Ascent + face->Descent, {}, {}};
  extent.Ends.reserve(text.size());
  extent.InkStarts.reserve(text.size());
  for (const char c : text) {
    // Without the cast, a byte above 127 could be negative where char is signed and index outside
    // the glyph table.
    const Glyph& glyph = GlyphOf(*face, static_cast<unsigned char>(c));
    // Ink is placed from the pen before this glyph's advance is added. With advances 7 and 8 and a
    // second glyph whose ink starts at -1, the second ink start is 6 and the ends are 7 and 15.
    extent.InkStarts.push_back(extent.Width + (glyph.Ink.IsEmpty() ? 0 : glyph.Ink.Left));
    extent.Width += glyph.Advance;
    extent.Ends.push_back(extent.Width);
  }
  return extent;
}

}  // namespace forms
