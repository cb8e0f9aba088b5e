// Report templates: loaded from text (as from a database field), prepared into pages, and
// written back in the canonical form, which loads again.
#include "FuzzSupport.h"
#include "ReportEngine.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vcl::TReport report(nullptr);
  try {
    report.LoadFromText(fuzz::Text(data, size));
  } catch (const vcl::Exception&) {
    return 0;
  }
  report.PrepareReport(true);
  vcl::TReport again(nullptr);
  again.LoadFromText(report.SaveToText());
  return 0;
}
