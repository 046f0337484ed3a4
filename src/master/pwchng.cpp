// PWCHNG: a new sign-on password, typed twice. The company record keeps only
// its salted one-way digest.
#include <openssl/crypto.h>

#include "data/password.h"
#include "frame/procedures.h"
#include "frame/shapes/form.h"

namespace pay {

void PWCHNG(Session& s) {
  FormLayout lay{.row = 12,
                 .col = 1,
                 .height = 3,
                 .width = 79,
                 .frame = Frame::Single,
                 .help = "PWCHNG",
                 .msg_row = 1,
                 .msg_col = 25,
                 .msg_width = 30};
  lay.will_be("Password");
  Form f(s, s.PRM, lay);
  f.single_record();
  std::string first, held, second;
  auto wipe = [](std::string& t) {
    OPENSSL_cleanse(t.data(), t.size());
    t.clear();
  };
  f.text(2, 2, "Enter New Password :");
  f.text(2, 38, "Enter New Password Again :");
  f.field({.row = 2,
           .col = 22,
           .pic = Picture::text(15),
           .help = "PRPSWRD",
           .value = pay::bind(first, 15),
           .options = kInvisible,
           .check = [&](EntryLoop& l) -> Verdict {
             held = first;
             wipe(first);
             l.show(0);
             return Verdict::go_and_wait(1);
           }});
  f.field({.row = 2,
           .col = 64,
           .pic = Picture::text(15),
           .help = "PRPSWRD1",
           .value = pay::bind(second, 15),
           .options = kInvisible,
           .check = [&](EntryLoop& l) -> Verdict {
             bool same = compare_text(second, held) == 0;
             wipe(second);
             l.show(1);
             if (!same) {
               wipe(held);
               s.MESSAGE = "Enter Password again";
               s.con.beep();
               return Verdict::go(0);
             }
             return Verdict::next();
           }});
  f.before_write([&] {
    auto digest = password_field(held);
    wipe(held);
    if (!digest) program_stop(s, "the system's random source failed");
    s.PRM.PASWRD = digest ? *digest : s.PRM.PASWRD.str();
  });
  f.run();
  wipe(first);
  wipe(held);
  wipe(second);
}

}  // namespace pay
