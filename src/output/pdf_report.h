// A report as a PDF: monospaced (Courier) pages of the report's lines.
//
// A form feed starts a new page, and so does a page that is full (66 lines,
// the length of a printed page). Pages are US Letter, upright, or on their
// side when the widest line has more than 80 columns; the type is as large
// as the widest line and 66 lines allow, at most 10 points. CR before LF is
// dropped, tabs stop every 8 columns, other control bytes are dropped, and
// code page 437 characters without a Latin-1 form show as '?'.
#pragma once

#include <string>
#include <string_view>

#include "platform/status.h"

namespace pay {

// The PDF file's bytes for the report text (control markers already
// removed), or why the document could not be made.
Status render_pdf(std::string_view report, std::string* pdf);

}  // namespace pay
