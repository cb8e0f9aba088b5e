// Stand-in of the ticket device control Devicor, a ticket printer driven by dispatch calls:
//   0x60030026 OpenDevice(setting)   the setting names a printer of the print service (CUPS), or
//                                    is empty for PDF files in the print folder; answers "000"
//                                    followed by the device data
//   0x60030027 QueryDevice()         "0" and the printer's state
//   0x60030028 SetupDevice(text, width, height, left, top, mode, device data)
//                                    page size and offsets in millimetres (20 to 300, 0 to 100),
//                                    mode N (as set) or R (turned), the device data OpenDevice
//                                    gave; text: lines of name=value (font=, title=)
//   0x60030029 PrintText(text)       one ticket: a page of the session's PDF file, or a job of
//                                    its own for the named printer
// Every answer is a status text: "1" followed by the reason is a failure, anything else success.
// A ticket text is a sequence of fields, each starting with a head: {T x y h} text at x, y
// (millimetres from the page's top left) h millimetres high, {C x y h} a code drawn as bars h
// millimetres high with its text under them; any other head (the trailer {E}) ends a field and
// prints nothing. Text before the first head prints at the top left.
// The session's PDF file (print folder, tickets-<time>-<process>-<n>.pdf) is complete when the
// device is opened again or the control is released; until then it is a .part file.
// Settings, read afresh on every call, from [Device] of $DEVICOR_SETTINGS (else devicor.ini in
// the layer's data folder): Fail=open|query|setup fails that call, FailTicket=n fails the n-th
// ticket since the open, Message= the reason given, Silent=1 answers every call with the empty
// text and prints nothing.
#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>
#include <vector>

#include "DispatchControl.h"
#include "winlayer/Printing.h"

namespace {

constexpr DISPID kOpenDevice = 0x60030026;
constexpr DISPID kQueryDevice = 0x60030027;
constexpr DISPID kSetupDevice = 0x60030028;
constexpr DISPID kPrintText = 0x60030029;
constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr char kDataToFolder[] = "PDF";
constexpr char kDataToPrinterPrefix[] = "CUPS:";

struct Field {
  char kind = 'T';
  double x = 0, y = 0, height = 3;
  std::string text;
};

// The heads of a ticket text and the text each one carries.
std::vector<Field> ParseTicket(const std::string& text) {
  std::vector<Field> fields(1);
  size_t at = 0;
  while (at < text.size()) {
    size_t open = text.find('{', at);
    size_t close = open == std::string::npos ? std::string::npos : text.find('}', open);
    Field head;
    bool isHead = false;
    if (close != std::string::npos && close - open >= 2 && close - open < 64) {
      std::string inside = text.substr(open + 1, close - open - 1);
      char kind = inside[0];
      double x = 0, y = 0, h = 0;
      char rest = 0;
      int got = std::sscanf(inside.c_str() + 1, " %lf %lf %lf %c", &x, &y, &h, &rest);
      if (kind >= 'A' && kind <= 'Z' && (inside.size() == 1 || got == 3)) {
        isHead = true;
        head.kind = kind;
        head.x = x;
        head.y = y;
        head.height = h > 0 ? h : 3;
      }
    }
    if (!isHead) {
      size_t end = open == std::string::npos ? text.size() : open + 1;
      fields.back().text += text.substr(at, end - at);
      at = end;
      continue;
    }
    fields.back().text += text.substr(at, open - at);
    fields.push_back(head);
    at = close + 1;
  }
  return fields;
}

void DrawText(cairo_t* cr, const std::string& font, const std::string& text, double x, double y, double heightMm) {
  if (text.empty()) return;
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* description = pango_font_description_from_string(font.c_str());
  pango_font_description_set_absolute_size(description, heightMm * kPointsPerMm * PANGO_SCALE);
  pango_layout_set_font_description(layout, description);
  pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
  cairo_move_to(cr, x * kPointsPerMm, y * kPointsPerMm);
  pango_cairo_show_layout(cr, layout);
  pango_font_description_free(description);
  g_object_unref(layout);
}

// Three bars per character from its bits, 0.15 mm a unit, the code's text under them.
void DrawCode(cairo_t* cr, const std::string& font, const Field& f) {
  double at = f.x;
  for (unsigned char ch : f.text) {
    for (int bit = 0; bit < 3; ++bit) {
      double bar = ((ch >> (bit * 2)) & 3) + 1;
      cairo_rectangle(cr, at * kPointsPerMm, f.y * kPointsPerMm, bar * 0.075 * kPointsPerMm, f.height * kPointsPerMm);
      at += bar * 0.15;
    }
  }
  cairo_fill(cr);
  DrawText(cr, font, f.text, f.x, f.y + f.height + 0.5, 2.5);
}

class DeviceControl final : public winlayer::DispatchControl {
 public:
  ~DeviceControl() override { Finish(); }

 protected:
  HRESULT Call(DISPID id, winlayer::ControlCall& call) override {
    std::string settings = winlayer::ControlSettingsFile("DEVICOR_SETTINGS", "devicor.ini");
    auto setting = [&](const char* key, const char* fallback = "") {
      return winlayer::ControlSetting(settings, "Device", key, fallback);
    };
    bool silent = setting("Silent") == "1";
    std::string failure = "1" + setting("Message", "打印机没有响应");
    switch (id) {
      case kOpenDevice: {
        std::string printer;
        if (!call.Text(0, &printer)) return DISP_E_BADPARAMCOUNT;
        Finish();
        open_ = false;
        if (silent) return Answer(call, "");
        if (setting("Fail") == "open") return Answer(call, failure);
        if (!printer.empty() && !winlayer::IsPrinterName(printer)) return Answer(call, "1打印机名称无效");
        open_ = true;
        printer_ = printer;
        data_ = printer.empty() ? std::string(kDataToFolder) : kDataToPrinterPrefix + printer;
        printed_ = 0;
        width_ = 80;
        height_ = 50;
        left_ = top_ = 0;
        rotated_ = false;
        font_ = "Sans";
        title_.clear();
        return Answer(call, "000" + data_);
      }
      case kQueryDevice:
        if (silent) return Answer(call, "");
        if (!open_) return Answer(call, "1设备没有打开");
        if (setting("Fail") == "query") return Answer(call, failure);
        return Answer(call, "0就绪");
      case kSetupDevice: {
        std::string text, mode, data;
        long width = 0, height = 0, left = 0, top = 0;
        if (!call.Text(0, &text) || !call.Long(1, &width) || !call.Long(2, &height) || !call.Long(3, &left) ||
            !call.Long(4, &top) || !call.Text(5, &mode) || !call.Text(6, &data))
          return DISP_E_BADPARAMCOUNT;
        if (silent) return Answer(call, "");
        if (!open_) return Answer(call, "1设备没有打开");
        if (setting("Fail") == "setup") return Answer(call, failure);
        if (data != data_) return Answer(call, "1设备数据不符");
        if (width < 20 || width > 300 || height < 20 || height > 300 || left < 0 || left > 100 || top < 0 || top > 100)
          return Answer(call, "1纸张尺寸无效");
        if (mode != "N" && mode != "R") return Answer(call, "1打印方向无效");
        width_ = static_cast<double>(width);
        height_ = static_cast<double>(height);
        left_ = static_cast<double>(left);
        top_ = static_cast<double>(top);
        rotated_ = mode == "R";
        for (size_t at = 0; at <= text.size();) {
          size_t end = text.find('\n', at);
          std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
          size_t equals = line.find('=');
          if (equals != std::string::npos && line.compare(0, equals, "font") == 0) font_ = line.substr(equals + 1);
          if (equals != std::string::npos && line.compare(0, equals, "title") == 0) title_ = line.substr(equals + 1);
          if (end == std::string::npos) break;
          at = end + 1;
        }
        return Answer(call, "0设置完成");
      }
      case kPrintText: {
        std::string text;
        if (!call.Text(0, &text)) return DISP_E_BADPARAMCOUNT;
        if (silent) return Answer(call, "");
        if (!open_) return Answer(call, "1设备没有打开");
        ++printed_;
        if (std::atoi(setting("FailTicket", "0").c_str()) == printed_) return Answer(call, failure);
        return Answer(call, Print(ParseTicket(text)));
      }
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
  }

 private:
  static HRESULT Answer(winlayer::ControlCall& call, const std::string& status) {
    call.ReturnText(status);
    return S_OK;
  }

  double PageWidth() const { return (rotated_ ? height_ : width_) * kPointsPerMm; }
  double PageHeight() const { return (rotated_ ? width_ : height_) * kPointsPerMm; }

  void DrawPage(cairo_t* cr, const std::vector<Field>& fields) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (size_t i = 0; i < fields.size(); ++i) {
      Field f = fields[i];
      if (i == 0) {
        DrawText(cr, font_, f.text, left_ + 2, top_ + 2, 3);
        continue;
      }
      f.x += left_;
      f.y += top_;
      if (f.kind == 'T') DrawText(cr, font_, f.text, f.x, f.y, f.height);
      if (f.kind == 'C' && !f.text.empty()) DrawCode(cr, font_, f);
    }
  }

  std::string Print(const std::vector<Field>& fields) {
    bool toPrinter = !printer_.empty() && !winlayer::PrintsToFolderOnly();
    if (!toPrinter) {
      if (!pdf_) {
        static unsigned sequence = 0;
        file_ = winlayer::PrintFolder() + "/tickets-" + std::to_string(std::time(nullptr)) + "-" +
                std::to_string(getpid()) + "-" + std::to_string(++sequence) + ".pdf";
        pdf_ = cairo_pdf_surface_create((file_ + ".part").c_str(), PageWidth(), PageHeight());
        if (!title_.empty()) cairo_pdf_surface_set_metadata(pdf_, CAIRO_PDF_METADATA_TITLE, title_.c_str());
      }
      cairo_pdf_surface_set_size(pdf_, PageWidth(), PageHeight());
      cairo_t* cr = cairo_create(pdf_);
      DrawPage(cr, fields);
      cairo_show_page(cr);
      cairo_destroy(cr);
      return cairo_surface_status(pdf_) == CAIRO_STATUS_SUCCESS ? "0已打印" : "1打印文件写不进去";
    }
    char temp[] = "/tmp/devicor-ticket-XXXXXX.pdf";
    int fd = mkstemps(temp, 4);
    if (fd < 0) return "1打印文件写不进去";
    close(fd);
    cairo_surface_t* page = cairo_pdf_surface_create(temp, PageWidth(), PageHeight());
    cairo_t* cr = cairo_create(page);
    DrawPage(cr, fields);
    cairo_destroy(cr);
    cairo_surface_finish(page);
    bool written = cairo_surface_status(page) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(page);
    std::string why;
    bool sent = written && winlayer::SubmitPdfToPrinter(temp, printer_, &why);
    unlink(temp);
    if (!written) return "1打印文件写不进去";
    return sent ? "0已打印" : "1打印服务没有接受：" + why;
  }

  // Completes the session's PDF file and puts it in place.
  void Finish() {
    if (!pdf_) return;
    cairo_surface_finish(pdf_);
    cairo_surface_destroy(pdf_);
    pdf_ = nullptr;
    std::rename((file_ + ".part").c_str(), file_.c_str());
  }

  bool open_ = false;
  std::string printer_;
  std::string data_;
  int printed_ = 0;
  double width_ = 80, height_ = 50, left_ = 0, top_ = 0;
  bool rotated_ = false;
  std::string font_ = "Sans";
  std::string title_;
  cairo_surface_t* pdf_ = nullptr;
  std::string file_;
};

winlayer::DispatchControl* MakeDeviceControl() { return new (std::nothrow) DeviceControl; }

}  // namespace

// {8E03A5D1-2F6C-4B7A-9E14-D5C2B8A07F36}
WINLAYER_DISPATCH_CONTROL("Devicor.TicketPrinter.1", "Devicor Ticket Printer Control", MakeDeviceControl, 0x8E03A5D1,
                          0x2F6C, 0x4B7A, 0x9E, 0x14, 0xD5, 0xC2, 0xB8, 0xA0, 0x7F, 0x36)
