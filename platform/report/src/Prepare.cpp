// Preparing: bands laid out down the pages, masterdata repeated for every row of its dataset,
// [expressions] replaced by field values and page numbers.
#include <ctime>

#include "ReportEngine.hpp"

namespace vcl {
namespace {

// One instance serves a whole PrepareReport call, so page numbers run on across template pages.
// line keeps its last value after the rows, so a summary band can print the row count.
struct Context {
  const TReport* report;
  TReportDataset* current = nullptr;  // the dataset of the band being printed
  int page = 1;
  int line = 0;
};

// A missing or closed dataset and an unknown field alike give an empty string.
std::string FieldValue(TReportDataset* dataset, const std::string& field) {
  if (!dataset || !dataset->DataSet || !dataset->DataSet->Active()) return {};
  TField* f = dataset->DataSet->FindField(field);
  return f ? f->AsString() : std::string();
}

// One expression between brackets: Dataset."Field", Field, Page#, Line#, Date.
std::string Evaluate(const std::string& expression, const Context& context, bool& known) {
  known = true;
  if (expression == "Page#") return std::to_string(context.page);
  if (expression == "Line#") return std::to_string(context.line);
  if (expression == "Date") {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    char buffer[16];
    std::strftime(buffer, sizeof(buffer), "%Y-%m-%d", &parts);
    return buffer;
  }
  size_t dot = expression.find(".\"");
  // For Orders."Total" dot is 6 and the size 14, so the field is the 5 characters from position 8.
  // The size test keeps the closing quote apart from the opening one.
  if (dot != std::string::npos && expression.size() > dot + 2 && expression.back() == '"') {
    TReportDataset* dataset = context.report->FindDataset(expression.substr(0, dot));
    // A dataset that is found makes the expression known, so a field it lacks prints as a blank,
    // not as brackets.
    if (dataset) return FieldValue(dataset, expression.substr(dot + 2, expression.size() - dot - 3));
  }
  if (context.current && context.current->DataSet && context.current->DataSet->Active() &&
      context.current->DataSet->FindField(expression)) {
    return FieldValue(context.current, expression);
  }
  known = false;
  return {};
}

// Values are not scanned again, so brackets inside a field value stay text. After a '[' with no
// ']' the rest is copied unchanged.
std::string Resolve(const std::string& text, const Context& context) {
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t open = text.find('[', pos);
    if (open == std::string::npos) break;
    size_t close = text.find(']', open + 1);
    if (close == std::string::npos) break;
    out.append(text, pos, open - pos);
    bool known = false;
    std::string value = Evaluate(text.substr(open + 1, close - open - 1), context, known);
    out += known ? value : text.substr(open, close - open + 1);  // an unknown name stays visible
    pos = close + 1;
  }
  out.append(text, pos, std::string::npos);
  return out;
}

class PageBuilder {
 public:
  PageBuilder(const TReportPageTemplate& page, Context& context, std::vector<TPreparedPage>& out)
      : template_(page), context_(context), out_(out) {}

  // Kinds print in the order of these calls, wherever they stand in the template.
  void Run() {
    StartPage();
    Emit("title");
    Emit("header");
    for (const auto& band : template_.bands) {
      if (band.kind == "masterdata") EmitRows(band);
    }
    Emit("footer");
    Emit("summary");
    EndPage();
  }

 private:
  // A height of 297, a margin of 10 and a page footer of 15 leave 272.
  double Bottom() const {
    double footer = 0;
    for (const auto& band : template_.bands) {
      if (band.kind == "pagefooter") footer += band.height;
    }
    return template_.height - template_.margin - footer;
  }

  void StartPage() {
    TPreparedPage page;
    page.width = template_.width;
    page.height = template_.height;
    out_.push_back(page);
    y_ = template_.margin;
    // PutBand calls StartPage, so a page break from inside the page header would recurse.
    Emit("pageheader", false);
  }

  void EndPage() {
    double y = Bottom();
    for (const auto& band : template_.bands) {
      if (band.kind != "pagefooter") continue;
      Place(band, y);
      y += band.height;
    }
  }

  // The copy holds resolved text, so a printed row keeps its values when the dataset moves on.
  void Place(const TReportBand& band, double y) {
    for (const auto& object : band.objects) {
      TReportObject placed = object;
      placed.left += template_.margin;
      placed.top += y;
      if (placed.kind == TReportObject::Text) placed.text = Resolve(object.text, context_);
      out_.back().objects.push_back(placed);
    }
  }

  void PutBand(const TReportBand& band) {
    // With a bottom of 287, a band of 10 at 280 moves to a new page. On a page with no height used
    // yet it stays, however tall, since a new page would give no more room.
    if (y_ + band.height > Bottom() && y_ > template_.margin + 0.001) {
      EndPage();
      // Counted between the two calls, so the old page's footer shows the old number and the new
      // page's header the next.
      ++context_.page;
      StartPage();
    }
    Place(band, y_);
    y_ += band.height;
  }

  void Emit(const char* kind, bool breakPages = true) {
    for (const auto& band : template_.bands) {
      if (band.kind != kind) continue;
      if (breakPages) {
        PutBand(band);
      } else {
        Place(band, y_);
        y_ += band.height;
      }
    }
  }

  void EmitRows(const TReportBand& band) {
    TReportDataset* dataset = context_.report->FindDataset(band.dataset);
    if (!dataset || !dataset->DataSet || !dataset->DataSet->Active()) return;
    context_.current = dataset;
    context_.line = 0;
    TDataSet* rows = dataset->DataSet;
    for (rows->First(); !rows->Eof(); rows->Next()) {
      ++context_.line;
      PutBand(band);
    }
    // Otherwise a bare field name in the footer or summary would be looked up in a dataset that
    // stands at its end.
    context_.current = nullptr;
  }

  const TReportPageTemplate& template_;
  Context& context_;
  std::vector<TPreparedPage>& out_;
  double y_ = 0;
};

}  // namespace

void TReport::PrepareReport(bool clearLast) {
  if (clearLast) prepared_.clear();
  Context context{this};
  // Without clearLast the numbering goes on: after 3 prepared pages the first new one is page 4.
  context.page = static_cast<int>(prepared_.size()) + 1;
  for (const auto& page : pages_) {
    PageBuilder(page, context, prepared_).Run();
    context.page = static_cast<int>(prepared_.size()) + 1;
  }
}

}  // namespace vcl
