/*
 * Keeps a copy in memory of each window's client area and saves it as a bitmap file. CapturePaint
 * takes the piece just painted, merges it into the window's stored picture and has Write save the
 * whole picture again. The pictures outlive the calls because one paint may cover only part of a
 * window.
 */
#include "Win32PaintCapture.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace forms {

namespace {

struct Picture {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Pixels;  // top-down, 0x00RRGGBB
};

std::map<HWND, Picture>& Pictures() {
  static std::map<HWND, Picture> pictures;
  return pictures;
}

void Write(const std::string& path, const Picture& picture) {
  // BMP rows are padded to a multiple of four bytes: a width of 5 gives 15 bytes of colour and a
  // row of 16.
  const int rowBytes = (picture.Width * 3 + 3) / 4 * 4;
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = picture.Width;
  info.biHeight = picture.Height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biSizeImage = static_cast<DWORD>(rowBytes * picture.Height);
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + info.biSizeImage;
  // Written beside and moved over the last one, so a reader never sees half a picture.
  const std::string partial = path + ".part";
  FILE* out = std::fopen(partial.c_str(), "wb");
  if (!out) return;
  std::fwrite(&file, sizeof file, 1, out);
  std::fwrite(&info, sizeof info, 1, out);
  std::vector<unsigned char> row(static_cast<std::size_t>(rowBytes));
  // A positive biHeight means the bottom row comes first in the file, so the top-down pixels are
  // walked backwards.
  for (int y = picture.Height - 1; y >= 0; --y) {
    for (int x = 0; x < picture.Width; ++x) {
      const std::uint32_t p = picture.Pixels[static_cast<std::size_t>(y * picture.Width + x)];
      // The file wants blue, green, red: 0x00112233 is written as 33 22 11.
      row[static_cast<std::size_t>(x * 3)] = static_cast<unsigned char>(p);
      row[static_cast<std::size_t>(x * 3 + 1)] = static_cast<unsigned char>(p >> 8);
      row[static_cast<std::size_t>(x * 3 + 2)] = static_cast<unsigned char>(p >> 16);
    }
    std::fwrite(row.data(), row.size(), 1, out);
  }
  std::fclose(out);
  MoveFileExA(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

}  // namespace

void CapturePaint(HWND hwnd, HDC painted, const RECT& area) {
  char folder[MAX_PATH] = {};
  if (!GetEnvironmentVariableA("VELUMO_CAPTURE_DIR", folder, MAX_PATH)) return;
  RECT client;
  GetClientRect(hwnd, &client);
  Picture& picture = Pictures()[hwnd];
  // A new entry is 0 by 0, so a first paint normally lands here too. A resize drops the old
  // content, leaving black wherever nothing has been painted since.
  if (picture.Width != client.right || picture.Height != client.bottom) {
    picture = {client.right, client.bottom,
               std::vector<std::uint32_t>(static_cast<std::size_t>(client.right) * client.bottom)};
  }
  // The painted area copied into a top-down 32-bit DIB, whose bits can be read as they are.
  const int w = area.right - area.left, h = area.bottom - area.top;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  const HBITMAP copy = CreateDIBSection(painted, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!copy) return;
  const HDC dc = CreateCompatibleDC(painted);
  const HGDIOBJ old = SelectObject(dc, copy);
  BitBlt(dc, 0, 0, w, h, painted, 0, 0, SRCCOPY);
  // GDI may batch the BitBlt, so it has to be flushed before the bits are read directly.
  GdiFlush();
  const auto* pixels = static_cast<const std::uint32_t*>(bits);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int px = area.left + x, py = area.top + y;
      // Pixels outside the current client area are skipped, which keeps the index within Pixels.
      if (px < 0 || py < 0 || px >= picture.Width || py >= picture.Height) continue;
      picture.Pixels[static_cast<std::size_t>(py * picture.Width + px)] = pixels[y * w + x] & 0xFFFFFF;
    }
  }
  // A bitmap still selected into a DC can't be deleted, so the old one goes back first.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(copy);
  char name[64];
  GetClassNameA(hwnd, name, sizeof name);
  Write(std::string(folder) + "\\" + name + "-" + std::to_string(reinterpret_cast<std::uintptr_t>(hwnd)) + ".bmp",
        picture);
}

}  // namespace forms
