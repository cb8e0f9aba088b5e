// Graphics subset: colours and the font object of controls.
#pragma once

#include <memory>
#include <string>

#include "Classes.hpp"

namespace vcl {

// A colour: an RGB value, or a system colour with the high bit set.
typedef int TColor;
const TColor clBtnFace = static_cast<TColor>(0x8000000F);
const TColor clWindowText = static_cast<TColor>(0x80000008);
const TColor clBlack = 0x000000;
const TColor clWhite = 0xFFFFFF;

enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
typedef int TFontStyles;  // a set of TFontStyle bits

class TFont : public TObject {
 public:
  struct Data {
    std::string Name = "MS Sans Serif";
    int Size = 8;  // points
    TFontStyles Style = 0;
    int Charset = 1;  // DEFAULT_CHARSET
    TColor Color = clWindowText;
  };
  TFont() : data_(std::make_shared<Data>()) {}
  // Shared with the OLE font objects handed out for it, which may outlive the control.
  std::shared_ptr<Data> Shared() const { return data_; }
  Data& Value() { return *data_; }
  const Data& Value() const { return *data_; }
  void Assign(const TFont& other) { *data_ = *other.data_; }

 private:
  std::shared_ptr<Data> data_;
};

}  // namespace vcl
