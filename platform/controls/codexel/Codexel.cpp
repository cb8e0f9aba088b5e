// Stand-in of the ticket code control Codexel: it keeps a code text (DISPID_TEXT) and a code
// kind (property 5), renders the code for a grid to draw as bars (method 7) and derives the
// keyed tail of a ticket code (method 8).
//   kind 1: digits only; kind 2: printable ASCII (the default). A text the kind cannot carry,
//   an empty text, or a form other than "bars" renders as the empty text.
//   The tail of base under key: the first four bytes of HMAC-SHA256(key, base) in upper-case
//   hexadecimal, eight characters.
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdio>
#include <new>

#include "DispatchControl.h"
#include "olectl.h"

namespace {

constexpr DISPID kKindProperty = 5;
constexpr DISPID kRenderMethod = 7;
constexpr DISPID kDeriveMethod = 8;
constexpr long kDigitsOnly = 1;
constexpr long kPrintableText = 2;
constexpr char kBarsForm[] = "bars";

std::string Tail(const std::string& base, const std::string& key) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(base.data()),
            base.size(), digest, &length) ||
      length < 4)
    return {};
  char text[9];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X", digest[0], digest[1], digest[2], digest[3]);
  return text;
}

bool Carries(long kind, const std::string& text) {
  if (text.empty()) return false;
  for (unsigned char c : text) {
    if (kind == kDigitsOnly && (c < '0' || c > '9')) return false;
    if (kind == kPrintableText && (c < 0x20 || c > 0x7E)) return false;
  }
  return kind == kDigitsOnly || kind == kPrintableText;
}

class CodeControl final : public winlayer::DispatchControl {
 protected:
  HRESULT Call(DISPID id, winlayer::ControlCall& call) override {
    switch (id) {
      case DISPID_TEXT:
        if (call.IsPut()) return call.PutText(&text_) ? S_OK : DISP_E_TYPEMISMATCH;
        call.ReturnText(text_);
        return S_OK;
      case kKindProperty:
        if (call.IsPut()) return call.PutLong(&kind_) ? S_OK : DISP_E_TYPEMISMATCH;
        call.ReturnLong(kind_);
        return S_OK;
      case kRenderMethod: {
        std::string form;
        if (!call.Text(0, &form)) return DISP_E_BADPARAMCOUNT;
        call.ReturnText(form == kBarsForm && Carries(kind_, text_) ? text_ : std::string());
        return S_OK;
      }
      case kDeriveMethod: {
        std::string base, key;
        if (!call.Text(0, &base) || !call.Text(1, &key)) return DISP_E_BADPARAMCOUNT;
        call.ReturnText(Tail(base, key));
        return S_OK;
      }
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
  }

 private:
  std::string text_;
  long kind_ = kPrintableText;
};

winlayer::DispatchControl* MakeCodeControl() { return new (std::nothrow) CodeControl; }

}  // namespace

// {4B1E7C2A-9D35-4F08-A6E1-3C7D2B90F514}
WINLAYER_DISPATCH_CONTROL("Codexel.CodeCtrl.1", "Codexel Ticket Code Control", MakeCodeControl, 0x4B1E7C2A, 0x9D35,
                          0x4F08, 0xA6, 0xE1, 0x3C, 0x7D, 0x2B, 0x90, 0xF5, 0x14)
