// The nine export filters. Each writes into a new file beside its target and renames it over the
// target only when the whole file is written, so a failed export never leaves a half-written file
// where a good one was.
#include <cairo-pdf.h>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <jpeglib.h>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include "PathMap.h"
#include "Render.h"
#include "WinNls.h"

namespace vcl {
namespace {

// Turns prepared pages into files of nine formats. Each Write maps the Windows file name to a
// local path, then either builds the bytes in memory for WriteFile or lets a library write to the
// temporary path of a ReplacingFile. BMP, JPEG and TIFF start from a rendered image of the page,
// PDF draws the page directly, and the other five carry over text only. A library has to finish
// and close its output before Commit, because Commit syncs and renames whatever is on disk by
// then.
std::string Target(const TReportExportFilter& filter) {
  if (filter.FileName.empty()) throw Exception("没有指定导出文件名");
  return winlayer::MapPath(filter.FileName);
}

[[noreturn]] void FailWrite(const std::string& path) { throw Exception("无法写入文件 " + path); }

// A new, empty file beside the target for a writer to fill; Commit puts it in the target's place,
// and one never committed is removed.
class ReplacingFile {
 public:
  // The temporary name is the target's with a suffix, so both lie in one folder and the later
  // rename stays within one file system. O_EXCL makes sure that the file is new: a name already
  // taken leads to another try, up to 16, while any other error, such as a missing folder, ends
  // the loop at once.
  explicit ReplacingFile(std::string target) : target_(std::move(target)) {
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
      temp_ = target_ + ".tmp" + std::to_string(random() % 1000000000u);
      int fd = open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd >= 0) {
        // Only the name is reserved here; the writers open the path again in their own way.
        close(fd);
        return;
      }
      if (errno != EEXIST) break;
    }
    temp_.clear();
    FailWrite(target_);
  }
  ~ReplacingFile() {
    // An empty temp_ means that the file was committed. Otherwise an exception on the way has left
    // it behind, and it is removed here.
    if (!temp_.empty()) unlink(temp_.c_str());
  }
  // Two copies would both hold the temporary name, and the first to go would delete the file under
  // the other.
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  const std::string& Path() const { return temp_; }

  // Call this once, after the writer has closed the file. temp_ is cleared only after the rename
  // has worked, so a failure at any earlier step leaves the removal to the destructor.
  void Commit() {
    struct stat existing {};
    // An existing target passes its permissions on to the file that replaces it. The mask drops
    // the file type bits: 0100644 becomes 0644. A new target keeps what the umask left of 0666.
    if (stat(target_.c_str(), &existing) == 0) chmod(temp_.c_str(), existing.st_mode & 07777);
    int fd = open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
    // The data must reach the disk before the rename. In the other order a power cut could leave
    // the target's name on a file whose content was never stored.
    bool synced = fd >= 0 && fsync(fd) == 0;
    if (fd >= 0) close(fd);
    if (!synced || rename(temp_.c_str(), target_.c_str()) != 0) FailWrite(target_);
    temp_.clear();
  }

 private:
  std::string target_;
  std::string temp_;
};

void WriteFile(const std::string& path, const std::string& bytes) {
  ReplacingFile file(path);
  {
    std::ofstream out(file.Path(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream is closed before it is tested, because buffered bytes may only fail to be written
    // at that point.
    out.close();
    if (!out) FailWrite(path);
  }
  file.Commit();
}

// Writes the lowest byte first, as BMP headers need: 54 in four bytes gives 36 00 00 00.
void PutLittle(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// 24-bit bottom-up BMP of an RGB24 cairo image.
std::string EncodeBmp(cairo_surface_t* image) {
  int width = cairo_image_surface_get_width(image);
  int height = cairo_image_surface_get_height(image);
  int stride = cairo_image_surface_get_stride(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  // BMP rows are padded to a multiple of four bytes. A width of 5 needs 15 bytes, and (15 + 3) &
  // ~3 gives 16.
  int rowBytes = (width * 3 + 3) & ~3;
  std::string out = "BM";
  // The headers take 14 + 40 = 54 bytes, which is also where the pixels start. An image 5 wide and
  // 2 high has a file size of 54 + 16 * 2 = 86.
  PutLittle(out, 54 + rowBytes * height, 4);
  PutLittle(out, 0, 4);
  PutLittle(out, 54, 4);
  PutLittle(out, 40, 4);
  PutLittle(out, width, 4);
  PutLittle(out, height, 4);
  PutLittle(out, 1, 2);
  PutLittle(out, 24, 2);
  PutLittle(out, 0, 4);
  PutLittle(out, rowBytes * height, 4);
  PutLittle(out, 3780, 4);
  PutLittle(out, 3780, 4);
  PutLittle(out, 0, 4);
  PutLittle(out, 0, 4);
  // A positive height in the header means that the bottom row comes first. Rows are found through
  // the stride, as cairo may pad them.
  for (int y = height - 1; y >= 0; --y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
    for (int x = 0; x < width; ++x) {
      // Cairo holds a pixel as one 32-bit number with red above green above blue, and BMP wants
      // blue first: 0x112233 is written as 33 22 11.
      out.push_back(static_cast<char>(row[x] & 0xFF));
      out.push_back(static_cast<char>((row[x] >> 8) & 0xFF));
      out.push_back(static_cast<char>((row[x] >> 16) & 0xFF));
    }
    out.append(static_cast<size_t>(rowBytes - width * 3), '\0');
  }
  return out;
}

// Gives the order red, green, blue that the TIFF writer declares, the reverse of the BMP order:
// 0x112233 becomes 11 22 33. Cairo's unused top byte is dropped.
std::vector<unsigned char> RgbRow(const uint32_t* row, int width) {
  std::vector<unsigned char> out(static_cast<size_t>(width) * 3);
  for (int x = 0; x < width; ++x) {
    out[x * 3] = (row[x] >> 16) & 0xFF;
    out[x * 3 + 1] = (row[x] >> 8) & 0xFF;
    out[x * 3 + 2] = row[x] & 0xFF;
  }
  return out;
}

// libjpeg's own error handler ends the process; this one jumps back to the writer instead.
struct JpegErrors {
  // This has to stay the first member: libjpeg only knows the address of the manager, and JumpBack
  // casts it back to the whole struct.
  jpeg_error_mgr manager;
  std::jmp_buf back;
};

// libjpeg expects its error_exit never to return, so the jump is the only way out. The value 1
// makes setjmp in EncodeJpeg report the error.
void JumpBack(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->back, 1); }

// Nothing with a destructor lives in this function: a longjmp out of libjpeg skips them.
bool EncodeJpeg(cairo_surface_t* image, FILE* file, int quality) {
  jpeg_compress_struct info;
  JpegErrors errors;
  // jpeg_std_error fills in every handler, so the replacement of error_exit has to come after it.
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JumpBack;
  // The pointer itself is volatile because it is set after setjmp; without that its value would be
  // undefined after the jump, and the free below could get a wrong address.
  JSAMPLE* volatile row = nullptr;
  // The first pass returns 0 and goes on. An error in a later libjpeg call lands here again with
  // 1, possibly before the row was allocated, which free accepts as null.
  if (setjmp(errors.back)) {
    jpeg_destroy_compress(&info);
    std::free(row);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = cairo_image_surface_get_width(image);
  info.image_height = cairo_image_surface_get_height(image);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on the colour space set above and would overwrite a quality set earlier,
  // so these calls keep this order.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  const unsigned char* data = cairo_image_surface_get_data(image);
  int stride = cairo_image_surface_get_stride(image);
  row = static_cast<JSAMPLE*>(std::malloc(static_cast<size_t>(info.image_width) * 3));
  if (!row) {
    jpeg_destroy_compress(&info);
    return false;
  }
  // jpeg_write_scanlines moves next_scanline on, so the loop needs no counter of its own.
  while (info.next_scanline < info.image_height) {
    const uint32_t* pixels = reinterpret_cast<const uint32_t*>(data + info.next_scanline * stride);
    for (JDIMENSION x = 0; x < info.image_width; ++x) {
      row[x * 3] = (pixels[x] >> 16) & 0xFF;
      row[x * 3 + 1] = (pixels[x] >> 8) & 0xFF;
      row[x * 3 + 2] = pixels[x] & 0xFF;
    }
    JSAMPROW pointer = row;
    jpeg_write_scanlines(&info, &pointer, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::free(row);
  return true;
}

void WriteJpeg(cairo_surface_t* image, const std::string& path, int quality) {
  ReplacingFile target(path);
  FILE* file = std::fopen(target.Path().c_str(), "wb");
  if (!file) FailWrite(path);
  bool encoded = EncodeJpeg(image, file, quality);
  // The file is closed whether or not the encoding worked, and before Commit, so that buffered
  // bytes are on their way to disk and a failure to flush them counts.
  bool closed = std::fclose(file) == 0;
  if (!encoded || !closed) FailWrite(path);
  target.Commit();
}

// Characters past ASCII as \uN? escapes, each run in a group of its own: some readers skip more
// than the one fallback character after an escape, and a group's end stops any reader's skip.
std::string RtfText(const std::string& text) {
  std::string out;
  bool inRun = false;
  // The loop runs over UTF-16 units, so a character outside the basic plane becomes two escapes in
  // a row, one for each surrogate.
  for (char16_t c : winlayer::Utf8ToUtf16(text)) {
    if (inRun && c < 0x80) {
      out += '}';
      inRun = false;
    }
    // These three are RTF syntax and need a backslash to appear as text.
    if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      // The blank ends the control word and is swallowed by the reader, so it doesn't show in the
      // text.
      out += "\\line ";
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      if (!inRun) out += '{';
      inRun = true;
      // RTF takes the number as a signed 16-bit value, so units from 0x8000 up turn negative:
      // 0x8868 is 34920 and is written as -30616.
      out += "\\u" + std::to_string(static_cast<int16_t>(c)) + "?";
    }
  }
  if (inRun) out += '}';
  return out;
}

// A twip is 1/1440 inch. Adding 0.5 before the cut rounds lengths from zero up: 210 mm gives
// 11905.5 and becomes 11906.
int Twips(double mm) { return static_cast<int>(mm * 1440.0 / 25.4 + 0.5); }

}  // namespace

void TPDFExport::Write(const std::vector<TPreparedPage>& pages) {
  std::string path = Target(*this);
  // The surface is created with the size of the first page, so there has to be one.
  if (pages.empty()) throw Exception("报表没有内容");
  ReplacingFile target(path);
  const double pointsPerMm = 72.0 / 25.4;
  cairo_surface_t* surface =
      cairo_pdf_surface_create(target.Path().c_str(), pages[0].width * pointsPerMm, pages[0].height * pointsPerMm);
  // Cairo reports failure through the status of the surface and not by a null pointer, and even a
  // failed surface must be destroyed.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    throw Exception("无法写入文件 " + FileName);
  }
  cairo_t* cr = cairo_create(surface);
  for (const auto& page : pages) {
    // The size applies to the page about to be drawn, so it is set before any drawing, and pages
    // may differ in size.
    cairo_pdf_surface_set_size(surface, page.width * pointsPerMm, page.height * pointsPerMm);
    // Saving and restoring keeps the scale to this page; otherwise it would multiply from page to
    // page. Within it, DrawPage works in millimetres.
    cairo_save(cr);
    cairo_scale(cr, pointsPerMm, pointsPerMm);
    DrawPage(cr, page);
    cairo_restore(cr);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  // Finishing writes out the rest of the document, so the status only tells the whole result after
  // it.
  cairo_surface_finish(surface);
  bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  if (!ok) throw Exception("无法写入文件 " + FileName);
  target.Commit();
}

void TBMPExport::Write(const std::vector<TPreparedPage>& pages) {
  std::string path = Target(*this);
  for (size_t i = 0; i < pages.size(); ++i) {
    cairo_surface_t* image = RenderPageImage(pages[i], Resolution);
    std::string bytes = EncodeBmp(image);
    // The image is released before the file is written, since WriteFile may throw.
    cairo_surface_destroy(image);
    // Every page is a file of its own and is committed alone, so a failure at page 3 comes after
    // pages 1 and 2 have been replaced.
    WriteFile(PagePath(path, i), bytes);
  }
}

void TJPEGExport::Write(const std::vector<TPreparedPage>& pages) {
  std::string path = Target(*this);
  for (size_t i = 0; i < pages.size(); ++i) {
    cairo_surface_t* image = RenderPageImage(pages[i], Resolution);
    try {
      WriteJpeg(image, PagePath(path, i), Quality);
    } catch (...) {
      // WriteJpeg still reads the image while it writes, so it can't be freed beforehand; this
      // frees it when an exception passes through.
      cairo_surface_destroy(image);
      throw;
    }
    cairo_surface_destroy(image);
  }
}

void TTIFFExport::Write(const std::vector<TPreparedPage>& pages) {
  std::string path = Target(*this);
  ReplacingFile target(path);
  TIFF* tiff = TIFFOpen(target.Path().c_str(), "w");
  if (!tiff) throw Exception("无法写入文件 " + FileName);
  bool ok = true;
  for (size_t i = 0; i < pages.size(); ++i) {
    cairo_surface_t* image = RenderPageImage(pages[i], Resolution);
    int width = cairo_image_surface_get_width(image);
    int height = cairo_image_surface_get_height(image);
    // libtiff starts each page's directory afresh, so all the fields are set again for every
    // image, before its first row.
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(tiff, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(i), static_cast<uint16_t>(pages.size()));
    const unsigned char* data = cairo_image_surface_get_data(image);
    int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < height && ok; ++y) {
      auto row = RgbRow(reinterpret_cast<const uint32_t*>(data + y * stride), width);
      ok = TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) == 1;
    }
    // Ends this page's directory and makes room for the next. It is skipped after a failed row,
    // and the loop then stops once the image is freed.
    ok = ok && TIFFWriteDirectory(tiff) == 1;
    cairo_surface_destroy(image);
    if (!ok) break;
  }
  // The handle is closed on success and failure alike, and before Commit, so the renamed file is
  // complete.
  TIFFClose(tiff);
  if (!ok) throw Exception("无法写入文件 " + FileName);
  target.Commit();
}

void TTXTExport::Write(const std::vector<TPreparedPage>& pages) {
  std::string path = Target(*this);
  std::ostringstream out;
  for (size_t p = 0; p < pages.size(); ++p) {
    // Each text object starts at the character column of its left edge (2.5 mm a character).
    std::vector<std::pair<double, const TReportObject*>> objects;
    for (const auto& o : pages[p].objects) {
      if (o.kind == TReportObject::Text) objects.emplace_back(o.top, &o);
    }
    std::stable_sort(objects.begin(), objects.end(), [](auto& a, auto& b) {
      if (std::abs(a.first - b.first) > 0.5) return a.first < b.first;
      return a.second->left < b.second->left;
    });
    // The start value means that no line is open yet, so the first flush writes nothing and a page
    // without text adds no empty line.
    double lineTop = -1000;
    std::string line;
    size_t columns = 0;
    auto flush = [&] {
      if (lineTop > -1000) out << line << "\r\n";
      line.clear();
      columns = 0;
    };
    for (auto& [top, o] : objects) {
      // An object joins the line if its top is within 0.5 mm of the line's first object. With tops
      // of 10, 10.3 and 10.8 the third starts a new line, because it is measured against 10 and
      // not 10.3.
      if (std::abs(top - lineTop) > 0.5) {
        flush();
        lineTop = top;
      }
      // An object left of the margin starts at the first column.
      size_t column = o->left > 0 ? static_cast<size_t>(o->left / 2.5) : 0;
      // Blanks fill the gap up to the wanted column: a left edge of 50 mm is column 20, so a line
      // of 6 columns gets 14 blanks. Text that already reaches that far is parted from the next by
      // one blank.
      if (columns < column) {
        line.append(column - columns, ' ');
        columns = column;
      } else if (!line.empty()) {
        line += ' ';
        ++columns;
      }
      std::string text = o->text;
      for (char& c : text) {
        // A line break inside an object would tear the row of objects apart, so it becomes a
        // blank.
        if (c == '\n' || c == '\r') c = ' ';
      }
      line += text;
      // Columns count UTF-16 units and not bytes: "排号" adds 2, not the 6 bytes it takes.
      columns += winlayer::Utf8ToUtf16(text).size();
    }
    flush();
    // The form feed parts pages, so none follows the last one.
    if (p + 1 < pages.size()) out << "\f";
  }
  WriteFile(path, out.str());
}

void THTMLExport::Write(const std::vector<TPreparedPage>& pages) {
  std::string path = Target(*this);
  std::ostringstream out;
  out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>report</title></head><body>\n";
  char buffer[256];
  for (const auto& page : pages) {
    std::snprintf(buffer, sizeof(buffer),
                  "<div class=\"page\" style=\"position:relative;width:%.1fmm;height:%.1fmm;border:1px solid #ccc;"
                  "margin-bottom:5mm\">\n",
                  page.width, page.height);
    out << buffer;
    for (const auto& o : page.objects) {
      if (o.kind != TReportObject::Text) continue;
      std::snprintf(buffer, sizeof(buffer),
                    "<div style=\"position:absolute;left:%.1fmm;top:%.1fmm;width:%.1fmm;height:%.1fmm;"
                    "font-size:%.1fpt;text-align:%s;color:#%06X%s\">",
                    o.left, o.top, o.width, o.height, o.size, o.align.c_str(), o.color & 0xFFFFFF,
                    o.bold ? ";font-weight:bold" : "");
      // The text goes to the stream directly, so its length isn't bound by the buffer. It is
      // escaped so that characters such as < don't become markup.
      out << buffer << XmlEscape(o.text) << "</div>\n";
    }
    out << "</div>\n";
  }
  out << "</body></html>\n";
  WriteFile(path, out.str());
}

void TRTFExport::Write(const std::vector<TPreparedPage>& pages) {
  std::string path = Target(*this);
  std::ostringstream out;
  out << "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\n";
  // The whole document takes its paper size from the first page. The margins are zero, and without
  // pages the result is still a closed, empty document.
  if (!pages.empty()) {
    out << "\\paperw" << Twips(pages[0].width) << "\\paperh" << Twips(pages[0].height) << "\\margl0\\margr0\\margt0\\margb0\n";
  }
  for (size_t p = 0; p < pages.size(); ++p) {
    for (const auto& o : pages[p].objects) {
      // The size is written in half points, so 10.5 becomes \fs21. Bold is switched on or off for
      // every object, because \pard resets only paragraph settings and bold would otherwise carry
      // over.
      if (o.kind != TReportObject::Text) continue;
      // Absolutely positioned frames keep the page's layout.
      out << "\\pard\\pvpg\\phpg\\posx" << Twips(o.left) << "\\posy" << Twips(o.top) << "\\absw" << Twips(o.width)
          << (o.align == "center" ? "\\qc" : o.align == "right" ? "\\qr" : "\\ql") << "\\fs"
          << static_cast<int>(o.size * 2) << (o.bold ? "\\b " : "\\b0 ") << RtfText(o.text) << "\\par\n";
    }
    if (p + 1 < pages.size()) out << "\\page\n";
  }
  out << "}\n";
  WriteFile(path, out.str());
}

void TXLSExport::Write(const std::vector<TPreparedPage>& pages) {
  std::string path = Target(*this);
  ReplacingFile target(path);
  lxw_workbook* workbook = workbook_new(target.Path().c_str());
  if (!workbook) throw Exception("无法写入文件 " + FileName);
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
  lxw_format* bold = workbook_add_format(workbook);
  format_set_bold(bold);
  std::vector<int> rowsPerPage;
  int columns = 0;
  auto cells = LayoutTextGrid(pages, rowsPerPage, columns);
  std::vector<int> firstRow(pages.size(), 0);
  // Running sum of the rows before each page: pages of 3, 2 and 4 rows start at rows 0, 3 and 5 of
  // the single sheet.
  for (size_t p = 1; p < pages.size(); ++p) firstRow[p] = firstRow[p - 1] + rowsPerPage[p - 1];
  for (const auto& cell : cells) {
    // A null format gives the cell the default look.
    lxw_format* format = ExportStyles && cell.object->bold ? bold : nullptr;
    worksheet_write_string(sheet, static_cast<lxw_row_t>(firstRow[cell.page] + cell.row),
                           static_cast<lxw_col_t>(cell.column), cell.object->text.c_str(), format);
  }
  // The library writes the file and frees the workbook with its formats in this call, so errors in
  // writing surface here and nothing of the workbook may be used afterwards.
  lxw_error error = workbook_close(workbook);
  if (error != LXW_NO_ERROR) throw Exception("无法写入文件 " + FileName);
  target.Commit();
}

void TXMLExport::Write(const std::vector<TPreparedPage>& pages) {
  std::string path = Target(*this);
  std::vector<int> rowsPerPage;
  int columns = 0;
  auto cells = LayoutTextGrid(pages, rowsPerPage, columns);
  std::ostringstream out;
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n"
         "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
         "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n";
  if (ExportStyles) {
    // The style is declared under the same switch that lets cells refer to it, so no cell names a
    // missing style.
    out << " <Styles><Style ss:ID=\"b\"><Font ss:Bold=\"1\"/></Style></Styles>\n";
  }
  out << " <Worksheet ss:Name=\"Sheet1\">\n  <Table>\n";
  std::vector<int> breaks;
  int rowBase = 0;
  // One index runs through all cells and never goes back, so the grid has to be ordered by page,
  // then row, then column; a cell out of order would stop the output of those after it.
  size_t next = 0;
  for (size_t p = 0; p < pages.size(); ++p) {
    for (int r = 0; r < rowsPerPage[p]; ++r) {
      // A row without cells is written too, so that the rows below keep their numbers.
      out << "   <Row>";
      int expected = 0;
      while (next < cells.size() && cells[next].page == static_cast<int>(p) && cells[next].row == r) {
        const auto& cell = cells[next++];
        out << "<Cell";
        // Only a gap needs an index, which counts from 1: for columns 0, 1 and 4 the third cell
        // gets ss:Index="5".
        if (cell.column != expected) out << " ss:Index=\"" << cell.column + 1 << "\"";
        if (ExportStyles && cell.object->bold) out << " ss:StyleID=\"b\"";
        out << "><Data ss:Type=\"String\">" << XmlEscape(cell.object->text) << "</Data></Cell>";
        expected = cell.column + 1;
      }
      out << "</Row>\n";
    }
    rowBase += rowsPerPage[p];
    // A break is noted after each page but the last: pages of 3, 2 and 4 rows give breaks at 3 and
    // 5.
    if (p + 1 < pages.size()) breaks.push_back(rowBase);
  }
  out << "  </Table>\n";
  if (ExportPageBreaks && !breaks.empty()) {
    out << "  <PageBreaks xmlns=\"urn:schemas-microsoft-com:office:excel\"><RowBreaks>";
    for (int row : breaks) out << "<RowBreak><Row>" << row << "</Row></RowBreak>";
    out << "</RowBreaks></PageBreaks>\n";
  }
  out << " </Worksheet>\n</Workbook>\n";
  WriteFile(path, out.str());
}

}  // namespace vcl
