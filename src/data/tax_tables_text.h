// The tax tables as text: tax names with their amounts, each tax name's
// withholding method and line 1g amounts, the brackets, and the rows of the
// annual percentage tables, one per line, for a person to read and edit and
// for keeping a year's tables beside each other.
//
// THE FORMAT
//   Lines are read one by one; a line that is empty or starts with '#' is a
//   comment. Every other line is a kind and its fields, separated by blanks:
//
//     name    TAX EXEMPT STD-SINGLE STD-MARRIED
//     method  TAX A|P LINE1G-JOINTLY LINE1G-OTHERS
//     bracket TAX S|M LOW UP RATE
//     table   TAX S|M|H N|Y OVER NOT-OVER TENTATIVE PERCENT
//
//   TAX is a tax name of 1 to 3 characters, upper case, named by a name line
//   before any other line that uses it. Amounts have 2 decimals at most
//   (99,999.99 for the name's amounts, 9,999,999.99 for the others), limits
//   are whole dollars (0 to 2,000,000,000; an upper limit or NOT-OVER of 0 has
//   no top), rates and percents have 3 decimals at most and are 100 at most
//   (a bracket's rate 99.999). The method is A (allowances) or P (annual
//   percentage, Forms W-4 from 2020 on); a table is N (standard) or Y (the
//   Step 2 box). The brackets of one tax and status, and the rows of one
//   table, come in ascending order and do not overlap: each starts at or
//   above the end of the one before, which must have a top.
//
//   Export writes a heading of comments, then each tax name in key order
//   with its method, brackets and table rows, numbers with all their
//   decimals; a file written so reads back and writes again byte for byte.
//
// IMPORT
//   The whole text is checked first; the first problem refuses it with its
//   line number and reason, and nothing is changed. Then the methods,
//   brackets and table rows of every tax name of the file are read: one that
//   cannot be (held at another station, damaged) refuses the import with its
//   error, and nothing is changed. Then each tax name of the
//   file is replaced (its amounts, method, brackets and table rows); tax
//   names not in the file are left as they are. Each tax name is replaced
//   under the hold of its tax name record, which the tax computation holds
//   too while it reads the name's tables, so a station calculating meanwhile
//   computes with the old tables or the new, never a mix.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/files.h"
#include "platform/status.h"

namespace pay {

// The files the text touches, open.
struct TaxTableFiles {
  TxpFile& TXP;
  TaxFile& TAX;
  TxmFile& TXM;
  TpcFile& TPC;
};

// The import's code when the text is refused (not a record layer code).
inline constexpr int kTextRefused = 1002;

// The text in *out (left alone on failure), or the record layer's error
// with the file in front.
Status export_tax_tables(TaxTableFiles f, std::string* out);
// The tax names replaced in *replaced; kTextRefused with "line N: reason"
// when the text is refused (nothing changed); or the record layer's error
// with the file in front.
Status import_tax_tables(TaxTableFiles f, std::string_view text, std::vector<std::string>* replaced);

}  // namespace pay
