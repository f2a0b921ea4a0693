// Test helper: reads an 8-bit RGB or RGBA PNG file (as the outside renderers write them)
// into pixels, so that a test can look at the colours of a rendered page. Needs zlib.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct PngImage {
  int width = 0, height = 0, channels = 0;
  std::vector<uint8_t> pixels;  // rows top to bottom, channels per pixel

  struct Rgb {
    int r, g, b;
  };
  // The colour at (x, y), y downwards; a transparent pixel reads as white.
  Rgb at(int x, int y) const {
    const uint8_t* p = &pixels[(size_t(y) * width + x) * channels];
    if (channels == 4 && p[3] == 0) return {255, 255, 255};
    return {p[0], p[1], p[2]};
  }

  // The pixels of the rectangle [x0, x1) x [y0, y1), clipped to the image, whose colour
  // passes test (a predicate on Rgb).
  template <class Test>
  int count(int x0, int y0, int x1, int y1, Test test) const {
    int n = 0;
    for (int y = std::max(y0, 0); y < y1 && y < height; ++y)
      for (int x = std::max(x0, 0); x < x1 && x < width; ++x) n += test(at(x, y)) ? 1 : 0;
    return n;
  }
  // The pixels of the whole image whose colour passes test.
  template <class Test>
  int count(Test test) const {
    return count(0, 0, width, height, test);
  }

  // False when the file is not an 8-bit RGB or RGBA PNG.
  bool load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static const uint8_t signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    if (f.size() < 8 || !std::equal(signature, signature + 8, f.begin())) return false;
    auto be32 = [&](size_t p) { return uint32_t(f[p]) << 24 | uint32_t(f[p + 1]) << 16 | uint32_t(f[p + 2]) << 8 | f[p + 3]; };
    std::vector<uint8_t> packed;
    for (size_t p = 8; p + 8 <= f.size();) {
      const uint32_t n = be32(p);
      const std::string type(f.begin() + p + 4, f.begin() + p + 8);
      if (p + 12 + n > f.size()) return false;
      if (type == "IHDR") {
        width = int(be32(p + 8));
        height = int(be32(p + 12));
        if (f[p + 16] != 8 || f[p + 18] != 0 || f[p + 19] != 0 || f[p + 20] != 0) return false;
        channels = f[p + 17] == 2 ? 3 : f[p + 17] == 6 ? 4 : 0;
        if (!channels) return false;
      } else if (type == "IDAT") {
        packed.insert(packed.end(), f.begin() + p + 8, f.begin() + p + 8 + n);
      }
      p += 12 + n;
    }
    const size_t stride = size_t(width) * channels;
    std::vector<uint8_t> raw(size_t(height) * (stride + 1));
    uLongf length = raw.size();
    if (uncompress(raw.data(), &length, packed.data(), packed.size()) != Z_OK || length != raw.size()) return false;
    pixels.assign(size_t(height) * stride, 0);
    for (int y = 0; y < height; ++y) {
      const uint8_t filter = raw[y * (stride + 1)];
      const uint8_t* src = &raw[y * (stride + 1) + 1];
      uint8_t* row = &pixels[y * stride];
      const uint8_t* up = y > 0 ? &pixels[(y - 1) * stride] : nullptr;
      for (size_t i = 0; i < stride; ++i) {
        const int a = i >= size_t(channels) ? row[i - channels] : 0;
        const int b = up ? up[i] : 0;
        const int c = up && i >= size_t(channels) ? up[i - channels] : 0;
        int v = src[i];
        switch (filter) {
          case 1: v += a; break;
          case 2: v += b; break;
          case 3: v += (a + b) / 2; break;
          case 4: {
            const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            break;
          }
          default: break;
        }
        row[i] = uint8_t(v);
      }
    }
    return true;
  }
};
