#include "output/pdf_report.h"

#include <hpdf.h>

#include <algorithm>
#include <vector>

#include "data/record_file.h"  // kSystemError
#include "platform/cp437.h"

namespace pay {

namespace {

constexpr int kLinesPerPage = 66;
constexpr float kMargin = 36;            // half an inch
constexpr float kCourierAdvance = 0.6f;  // of the type size

struct TextPage {
  std::vector<std::string> lines;
};

// The report's lines, page by page, in WinAnsi bytes.
std::vector<TextPage> paginate(std::string_view text, size_t* widest) {
  std::vector<TextPage> pages(1);
  std::string line;
  *widest = 0;
  auto end_line = [&] {
    if (int(pages.back().lines.size()) == kLinesPerPage) pages.emplace_back();
    *widest = std::max(*widest, line.size());
    pages.back().lines.push_back(std::move(line));
    line.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t c = uint8_t(text[i]);
    if (c == '\n') {
      end_line();
    } else if (c == 12) {
      if (!line.empty()) end_line();
      pages.emplace_back();
    } else if (c == '\t') {
      line.append(8 - line.size() % 8, ' ');
    } else if (c >= 32 && c < 127) {
      line.push_back(char(c));
    } else if (c >= 128) {
      char32_t u = to_unicode(c);
      line.push_back(u >= 0xA0 && u <= 0xFF ? char(u) : '?');
    }
    // CR and the other control bytes print nothing.
  }
  if (!line.empty()) end_line();
  // A form feed at the very end leaves no empty page behind it.
  if (pages.size() > 1 && pages.back().lines.empty()) pages.pop_back();
  return pages;
}

void on_error(HPDF_STATUS error, HPDF_STATUS detail, void* user) {
  auto* e = static_cast<std::string*>(user);
  if (e->empty()) *e = "PDF error " + std::to_string(error) + "/" + std::to_string(detail);
}

}  // namespace

Status render_pdf(std::string_view report, std::string* pdf) {
  size_t widest = 0;
  std::vector<TextPage> pages = paginate(report, &widest);
  const bool landscape = widest > 80;
  const float width = landscape ? 792 : 612, height = landscape ? 612 : 792;
  const float leading = (height - 2 * kMargin) / kLinesPerPage;
  const size_t columns = std::max<size_t>(widest, 80);
  const float size = std::min({10.0f, leading, (width - 2 * kMargin) / (float(columns) * kCourierAdvance)});

  std::string failure;
  HPDF_Doc doc = HPDF_New(on_error, &failure);
  if (!doc) return Status::Error(kSystemError, "cannot start a PDF document");
  struct Free {
    HPDF_Doc d;
    ~Free() { HPDF_Free(d); }
  } free_doc{doc};
  HPDF_SetCompressionMode(doc, HPDF_COMP_ALL);
  HPDF_Font font = HPDF_GetFont(doc, "Courier", "WinAnsiEncoding");
  for (const TextPage& p : pages) {
    if (!failure.empty()) break;
    HPDF_Page page = HPDF_AddPage(doc);
    HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_LETTER, landscape ? HPDF_PAGE_LANDSCAPE : HPDF_PAGE_PORTRAIT);
    HPDF_Page_BeginText(page);
    HPDF_Page_SetFontAndSize(page, font, size);
    float y = height - kMargin - size;
    for (const std::string& l : p.lines) {
      size_t last = l.find_last_not_of(' ');
      if (last != std::string::npos) HPDF_Page_TextOut(page, kMargin, y, l.substr(0, last + 1).c_str());
      y -= leading;
    }
    HPDF_Page_EndText(page);
  }
  if (failure.empty()) HPDF_SaveToStream(doc);
  if (failure.empty()) {
    HPDF_UINT32 n = HPDF_GetStreamSize(doc);
    pdf->assign(n, '\0');
    HPDF_UINT32 got = n;
    HPDF_ResetStream(doc);
    HPDF_ReadFromStream(doc, reinterpret_cast<HPDF_BYTE*>(pdf->data()), &got);
    pdf->resize(got);
  }
  if (!failure.empty()) return Status::Error(kSystemError, failure);
  return Status();
}

}  // namespace pay
