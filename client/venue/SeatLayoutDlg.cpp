#include "SeatLayoutDlg.h"

#include "VenueTexts.h"

namespace {

// The title as element text: markup characters escaped, and the control characters XML cannot
// carry left out, so no title can break the banner document or add to it.
std::string BannerText(const std::string& title) {
  std::string text;
  text.reserve(title.size() + 16);
  for (char c : title) {
    switch (c) {
      case '&': text += "&amp;"; break;
      case '<': text += "&lt;"; break;
      case '>': text += "&gt;"; break;
      case '"': text += "&quot;"; break;
      case '\'': text += "&apos;"; break;
      default:
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r') text += c;
    }
  }
  return text;
}

}  // namespace

void CSeatLayoutDlg::LoadGridBanner(CGridControl& grid, int columns, std::string title) {
  long long centre = static_cast<long long>(columns) * 10 / 2;
  std::string document = kBannerHead + std::to_string(centre) + kBannerTitleOpen + BannerText(title) + kBannerTitleClose;
  grid.LoadDocument(document.c_str());
}
