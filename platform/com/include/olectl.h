// OLE control types: colours, the standard dispatch identifiers of control properties, and the
// font object a control hands out for its Font property.
#pragma once

#include "ocidl.h"

typedef DWORD OLE_COLOR;
typedef LONG OLE_XPOS_PIXELS;
typedef LONG OLE_YPOS_PIXELS;

DEFINE_GUID(IID_IFontDisp, 0xBEF6E003, 0xA874, 0x101A, 0x8B, 0xBA, 0x00, 0xAA, 0x00, 0x30, 0x0C, 0xAB);

// Stock property dispatch identifiers.
#define DISPID_AUTOSIZE (-500)
#define DISPID_BACKCOLOR (-501)
#define DISPID_BORDERSTYLE (-504)
#define DISPID_ENABLED (-514)
#define DISPID_FONT (-512)
#define DISPID_CAPTION (-518)
#define DISPID_TEXT (-517)

// Font object properties.
#define DISPID_FONT_NAME 0
#define DISPID_FONT_SIZE 2
#define DISPID_FONT_BOLD 3
#define DISPID_FONT_ITALIC 4
#define DISPID_FONT_UNDER 5
#define DISPID_FONT_STRIKE 6
#define DISPID_FONT_WEIGHT 7
#define DISPID_FONT_CHARSET 8

// The font's dispatch interface: its properties are reached through IDispatch only.
struct IFontDisp : public IDispatch {};

struct FONTDESC {
  UINT cbSizeofstruct;
  LPOLESTR lpstrName;
  CY cySize;
  SHORT sWeight;
  SHORT sCharset;
  BOOL fItalic;
  BOOL fUnderline;
  BOOL fStrikethrough;
};

// A stand-alone font object answering IFontDisp (and IDispatch).
HRESULT OleCreateFontIndirect(FONTDESC* desc, REFIID riid, LPVOID* object);
