// The layer's resources: dialog templates and the string table are data that the programs
// register from code (there are no compiled resource scripts), found by their numeric ids.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "../WinTypes.h"

namespace winlayer {

// One control of a dialog template. Positions and sizes are in dialog units; the style is used
// as given, with WS_CHILD added (give WS_VISIBLE for a control that starts shown).
struct DialogItem {
  std::string className;  // "Button", "Edit", "Static", "ListBox", "ComboBox", "msctls_progress32", ...
  int id = 0;
  std::string text;
  int x = 0, y = 0, cx = 0, cy = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
};

// A dialog template: size in dialog units, font (empty name: the default dialog font), controls
// in tab order.
struct DialogTemplate {
  int id = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  std::string caption;
  std::string fontName;
  int fontSize = 0;  // points; 0 means the default size
  std::vector<DialogItem> items;
};

// The default dialog font and the one metric the dialog manager needs from a font: its average
// character width and height in pixels (the dialog base units). Fixed metrics keep layouts the
// same on every machine.
extern const char* const kDefaultDialogFont;
constexpr int kDefaultDialogFontSize = 9;
SIZE DialogBaseUnits(const std::string& fontName, int pointSize);
// Pixels of a rectangle given in dialog units.
RECT DialogUnitsToPixels(const RECT& units, SIZE baseUnits);

// Templates are copied; a later registration with the same id replaces the earlier one.
void RegisterDialogTemplate(const DialogTemplate& dialogTemplate);
const DialogTemplate* FindDialogTemplate(int id);

struct StringResource {
  UINT id;
  const char* text;
};
void RegisterString(UINT id, const std::string& text);
void RegisterStrings(std::initializer_list<StringResource> strings);
// Null when the id is not in the table.
const std::string* FindString(UINT id);

// Registers resources while the program's static objects are built:
//   static winlayer::ResourceRegistration reg(kLoginTemplate);
struct ResourceRegistration {
  explicit ResourceRegistration(const DialogTemplate& dialogTemplate) { RegisterDialogTemplate(dialogTemplate); }
  ResourceRegistration(std::initializer_list<StringResource> strings) { RegisterStrings(strings); }
};

}  // namespace winlayer
