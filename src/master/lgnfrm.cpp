// LGNFRM: the employee's legal name and address as the W-2 e-file carries
// them, from the employee cards (F5). Without a stored record the window
// starts from the card's name and address split into their parts; the
// operator corrects them and saves. Each field refuses what the e-file
// cannot hold, with the reason on the message line.
#include <optional>
#include <string>
#include <string_view>

#include "data/range_cursor.h"
#include "frame/procedures.h"
#include "frame/shapes/form.h"
#include "platform/cp437.h"
#include "reports/legal_name.h"

namespace pay {

namespace {

bool ascii_letter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A code page 437 letter that the e-file takes: the accented letters of
// Latin-1 (U+00C0 to U+00FF but the multiplication and division signs) are
// written there as their plain letters; other letters (Greek ...) are not.
bool latin1_letter(unsigned char c) {
  const char32_t u = to_unicode(c);
  return u >= 0xC0 && u <= 0xFF && u != 0xD7 && u != 0xF7;
}

// What a name may hold: letters, blanks, hyphens and apostrophes; periods
// and commas are typed as people write them ("St. John", "Jr.") and left out
// of the file.
bool name_char(unsigned char c) {
  return ascii_letter(c) || latin1_letter(c) || c == ' ' || c == '-' || c == '\'' || c == '.' || c == ',';
}

// What an address line may hold besides letters and blanks.
bool address_char(unsigned char c) {
  return ascii_letter(c) || latin1_letter(c) || (c >= '0' && c <= '9') || c == ' ' || c == '-' || c == '\'' ||
         c == '.' || c == ',' || c == '&' || c == '/' || c == '#';
}

// The first character of `text` that `allowed` refuses.
std::optional<char> refused_char(std::string_view text, bool (*allowed)(unsigned char)) {
  for (char c : text)
    if (!allowed(static_cast<unsigned char>(c))) return c;
  return std::nullopt;
}

bool all_digits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool has_letter(std::string_view text) {
  for (char c : text)
    if (ascii_letter(static_cast<unsigned char>(c)) || latin1_letter(static_cast<unsigned char>(c))) return true;
  return false;
}

// A name field; `needed` (the first and last names) refuses one without a
// letter, which the file would hold as blank.
template <size_t N>
Verdict name_check(const Text<N>& t, const char* needed) {
  if (auto c = refused_char(t.view(), name_char))
    return Verdict::refuse("\"" + std::string(1, *c) + "\" Not Allowed In A Name");
  if (needed && !has_letter(t.view())) return Verdict::refuse(needed);
  return Verdict::next();
}

template <size_t N>
Verdict address_check(const Text<N>& t) {
  if (auto c = refused_char(t.view(), address_char))
    return Verdict::refuse("\"" + std::string(1, *c) + "\" Not Allowed In An Address");
  return Verdict::next();
}

}  // namespace

void LGNFRM(Session& s) {
  const std::string cd = s.MST.CD.str();
  s.LGN.clear();
  s.LGN.CD = cd;
  s.LGN.get(s.LGN.KEY);
  if (s.LGN.error() == kRecordNotFound) {
    s.LGN.rec() = legal_name_from_card(s.MST.rec());
    s.REQUEST = kAdd;
  } else if (s.LGN.error() == kNotAvailable || s.LGN.error() == kAlreadyHeld) {
    // Being saved at another station: said, and the list stays.
    s.notice(s.LGN.error_text());
    s.con.beep();
    return;
  } else if (s.LGN.error()) {
    // A record that cannot be read is not taken for a name never stored.
    program_stop(s, status_of(s.LGN).text());
    return;
  } else {
    s.REQUEST = kChange;
  }
  FormLayout lay{.row = 7,
                 .col = 10,
                 .height = 13,
                 .width = 60,
                 .frame = Frame::Single,
                 .title = "[ L E G A L   N A M E ]",
                 .title_col = 19,
                 .help = "LGNFRM",
                 .msg_row = 2,
                 .msg_col = 16,
                 .msg_width = 30};
  lay.will_be("Legal Name");
  Form f(s, s.LGN, lay);
  f.text(2, 15, "[");
  f.text(2, 46, "]");
  f.text(3, 4, "Employee " + cd + "   " + s.MST.NM.trimmed());
  f.text(4, 4, "First Name          :");
  f.text(5, 4, "Middle Name         :");
  f.text(6, 4, "Last Name           :");
  f.text(7, 4, "Suffix (JR, SR, III):");
  f.text(8, 4, "Location, Suite     :");
  f.text(9, 4, "Delivery Address    :");
  f.text(10, 4, "City                :");
  f.text(11, 4, "State               :");
  f.text(12, 4, "ZIP Code, Extension :");
  f.text(12, 32, "-");
  f.field({.row = 4,
           .col = 26,
           .pic = Picture::text(15),
           .help = "LGFIRST",
           .value = bind(s.LGN.FIRST),
           .check = [&](EntryLoop&) { return name_check(s.LGN.FIRST, "Enter The First Name"); }});
  f.field({.row = 5,
           .col = 26,
           .pic = Picture::text(15),
           .help = "LGMIDDLE",
           .value = bind(s.LGN.MIDDLE),
           .check = [&](EntryLoop&) { return name_check(s.LGN.MIDDLE, nullptr); }});
  f.field({.row = 6,
           .col = 26,
           .pic = Picture::text(20),
           .help = "LGLAST",
           .value = bind(s.LGN.LAST),
           .check = [&](EntryLoop&) { return name_check(s.LGN.LAST, "Enter The Last Name"); }});
  f.field({.row = 7,
           .col = 26,
           .pic = Picture::text(4),
           .help = "LGSUFFIX",
           .value = bind(s.LGN.SUFFIX),
           .options = kUpper,
           .check = [&](EntryLoop&) { return name_check(s.LGN.SUFFIX, nullptr); }});
  f.field({.row = 8,
           .col = 26,
           .pic = Picture::text(22),
           .help = "LGLOCATN",
           .value = bind(s.LGN.LOCATION),
           .check = [&](EntryLoop&) { return address_check(s.LGN.LOCATION); }});
  f.field({.row = 9,
           .col = 26,
           .pic = Picture::text(22),
           .help = "LGDELIV",
           .value = bind(s.LGN.DELIVERY),
           .check = [&](EntryLoop&) { return address_check(s.LGN.DELIVERY); }});
  f.field({.row = 10,
           .col = 26,
           .pic = Picture::text(22),
           .help = "LGCITY",
           .value = bind(s.LGN.CITY),
           .check = [&](EntryLoop&) { return address_check(s.LGN.CITY); }});
  f.field({.row = 11,
           .col = 26,
           .pic = Picture::text(2),
           .help = "LGSTATE",
           .value = bind(s.LGN.STATE),
           .options = kUpper,
           .check = [&](EntryLoop&) {
             const std::string_view st = s.LGN.STATE.view();
             if (!ascii_letter(static_cast<unsigned char>(st[0])) || !ascii_letter(static_cast<unsigned char>(st[1])))
               return Verdict::refuse("State Must Be Two Letters");
             return Verdict::next();
           }});
  f.field({.row = 12,
           .col = 26,
           .pic = Picture::text(5),
           .help = "LGZIP",
           .value = bind(s.LGN.ZIP),
           .check = [&](EntryLoop&) {
             return all_digits(s.LGN.ZIP.view()) ? Verdict::next() : Verdict::refuse("ZIP Must Be Five Digits");
           }});
  f.field({.row = 12,
           .col = 34,
           .pic = Picture::text(4),
           .help = "LGZIP4",
           .value = bind(s.LGN.ZIP4),
           .check = [&](EntryLoop&) {
             return s.LGN.ZIP4.blank() || all_digits(s.LGN.ZIP4.view())
                        ? Verdict::next()
                        : Verdict::refuse("Extension Is 4 Digits Or Blank");
           }});
  f.run();
}

}  // namespace pay
