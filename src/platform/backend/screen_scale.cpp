/*
 * Turns the resource text into a whole factor in two separate steps: one reads the dpi line and
 * rounds it within 1 to kMaxScreenScale, the other lowers a factor until a given window fits.
 */
#include "platform/backend/screen_scale.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace platform {
namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

int scaleForDpi(std::string_view value) {
  char buffer[32];
  // Leaves room for the terminating zero, which strtod needs and a string_view does not promise.
  if (value.empty() || value.size() >= sizeof buffer) return 1;
  std::memcpy(buffer, value.data(), value.size());
  buffer[value.size()] = '\0';
  char* end = nullptr;
  double dpi = std::strtod(buffer, &end);
  // The whole value must be a number, so "96x" gives 1; strtod also accepts "inf" and "nan", which
  // are turned away here.
  if (end == buffer || *end != '\0' || !std::isfinite(dpi) || dpi <= 0) return 1;
  // Round half down: ceil(dpi / 96 - 0.5).
  double factor = std::ceil(dpi / 96.0 - 0.5);
  if (factor < 1) return 1;
  // Compared before the cast, because a huge double does not fit an int. For 144 the factor is 1,
  // for 145 it is 2.
  return factor > kMaxScreenScale ? kMaxScreenScale : static_cast<int>(factor);
}

}  // namespace

int screenScaleFromResources(const char* resources) {
  if (resources == nullptr) return 1;
  std::string_view rest(resources);
  int scale = 1;
  while (!rest.empty()) {
    std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    // The last setting of the name wins, as in the resource database.
    if (trimmed(line.substr(0, colon)) == "Xft.dpi") scale = scaleForDpi(trimmed(line.substr(colon + 1)));
  }
  return scale;
}

int scaleThatFits(int scale, int width, int height, int areaWidth, int areaHeight, int frameWidth,
                  int frameHeight) {
  auto fits = [&](long s) {
    // The frame is not multiplied: a height of 500 with a frame of 30 needs 1030 at factor 2 and
    // 530 at factor 1.
    return width * s + frameWidth <= areaWidth && height * s + frameHeight <= areaHeight;
  };
  while (scale > 1 && !fits(scale)) --scale;
  return scale < 1 ? 1 : scale;
}

}  // namespace platform
