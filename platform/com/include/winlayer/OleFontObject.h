// The font object behind IFontDisp. Its properties are read and written through callbacks, so
// that a control's own font stays the one truth while a host holds the object.
#pragma once

#include <functional>
#include <string>

#include "../olectl.h"

namespace winlayer {

struct OleFontState {
  std::u16string name = u"MS Sans Serif";
  LONGLONG size = 80000;  // points, as currency (8 pt)
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikethrough = false;
  SHORT weight = 400;
  SHORT charset = 1;
};

using OleFontGetter = std::function<OleFontState()>;
using OleFontSetter = std::function<void(const OleFontState&)>;

// A new font object (one reference) over the getter and setter.
IFontDisp* CreateOleFontObject(OleFontGetter get, OleFontSetter set);
// Reads any font object's properties through its dispatch interface; false when one is missing.
bool ReadOleFont(IDispatch* font, OleFontState* state);

}  // namespace winlayer
