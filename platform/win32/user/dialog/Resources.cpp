// The string table and the dialog templates registered by the programs.
#include "winlayer/Resources.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "WinControls.h"

namespace winlayer {
namespace {

// Keeps strings and dialog templates by id in one process-wide table, and converts dialog units to
// pixels. Registering copies the value in and replaces an earlier entry of the same id. Lookups
// take the same mutex but return a plain pointer to an object the table owns, so that pointer is
// good only until its id is registered again.
struct ResourceTables {
  std::mutex mutex;
  std::map<int, std::shared_ptr<const DialogTemplate>> templates;
  std::map<UINT, std::shared_ptr<const std::string>> strings;
};

// Built on first use: programs register from their static constructors.
ResourceTables& Tables() {
  // Never deleted, so lookups made while static objects are being destroyed still find a live
  // table.
  static auto* tables = new ResourceTables;
  return *tables;
}

// 96 pixels and 72 points to the inch; adding 36 rounds to the nearest pixel, so 10 points give
// 996 / 72 = 13.
int PointsToPixels(int points) { return (points * 96 + 36) / 72; }

}  // namespace

const char* const kDefaultDialogFont = "SimSun";

SIZE DialogBaseUnits(const std::string& fontName, int pointSize) {
  (void)fontName;  // every face gets the same metrics, so layouts do not depend on installed fonts
  if (pointSize <= 0) pointSize = kDefaultDialogFontSize;
  LONG height = PointsToPixels(pointSize) + 3;  // 9 points: 15 pixels
  return SIZE{height / 2, height};
}

RECT DialogUnitsToPixels(const RECT& units, SIZE baseUnits) {
  auto scale = [](LONG value, LONG unit, LONG divisor) {
    // Rounded as the original platform's MulDiv does.
    long long product = static_cast<long long>(value) * unit;
    // Halves round away from zero: 50 units at a base width of 7 are 350 / 4 = 87.5, giving 88,
    // and -50 gives -88.
    return static_cast<LONG>(product >= 0 ? (product + divisor / 2) / divisor : -((-product + divisor / 2) / divisor));
  };
  return RECT{scale(units.left, baseUnits.cx, 4), scale(units.top, baseUnits.cy, 8),
              scale(units.right, baseUnits.cx, 4), scale(units.bottom, baseUnits.cy, 8)};
}

void RegisterDialogTemplate(const DialogTemplate& dialogTemplate) {
  auto& tables = Tables();
  std::lock_guard<std::mutex> lock(tables.mutex);
  tables.templates[dialogTemplate.id] = std::make_shared<const DialogTemplate>(dialogTemplate);
}

const DialogTemplate* FindDialogTemplate(int id) {
  auto& tables = Tables();
  std::lock_guard<std::mutex> lock(tables.mutex);
  auto it = tables.templates.find(id);
  return it == tables.templates.end() ? nullptr : it->second.get();
}

void RegisterString(UINT id, const std::string& text) {
  auto& tables = Tables();
  std::lock_guard<std::mutex> lock(tables.mutex);
  tables.strings[id] = std::make_shared<const std::string>(text);
}

void RegisterStrings(std::initializer_list<StringResource> strings) {
  for (const auto& s : strings) RegisterString(s.id, s.text ? s.text : "");
}

const std::string* FindString(UINT id) {
  auto& tables = Tables();
  std::lock_guard<std::mutex> lock(tables.mutex);
  auto it = tables.strings.find(id);
  return it == tables.strings.end() ? nullptr : it->second.get();
}

}  // namespace winlayer

int LoadStringA(HINSTANCE, UINT id, LPSTR buffer, int bufferMax) {
  const std::string* text = winlayer::FindString(id);
  if (!buffer || bufferMax <= 0) return 0;
  buffer[0] = '\0';
  if (!text) return 0;
  // One byte is kept for the terminator: a 5-byte string in a 4-byte buffer is cut to 3 bytes, and
  // 3 is returned.
  size_t n = std::min<size_t>(text->size(), static_cast<size_t>(bufferMax - 1));
  std::memcpy(buffer, text->data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}
