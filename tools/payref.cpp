// payref: puts the printer definitions and port names delivered with the
// payroll into a data directory whose QZMPNTR.DAT and QZMPORT.DAT hold no
// records (missing files are made). Files that hold records are left alone.
//   payref DATA_DIR [SOURCE_DIR]    (SOURCE_DIR holds printers.txt, ports.txt)
#include <cstdio>
#include <string>

#include "output/printer_defs.h"
#include "platform/env.h"

namespace {

template <typename F>
bool ready(F& f) {
  f.open();
  if (f.error() == pay::kFileNotFound) {
    f.create();
    if (f.error() == 0) f.open();
  }
  if (f.error() == pay::kRebuildKeys) {
    f.close();
    f.build();
    f.close();
    f.open();
  }
  if (f.error()) std::fprintf(stderr, "payref: %s: %s\n", f.def().file_name.c_str(), f.error_text().c_str());
  return f.error() == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: payref DATA_DIR [SOURCE_DIR]\n");
    return 2;
  }
  const std::string src = argc == 3 ? argv[2] : PAY_REFERENCE_DIR;
  pay::Env& env = *pay::posix_env();
  std::string printers, ports;
  if (!pay::read_whole_file(env, src + "/printers.txt", &printers).ok() ||
      !pay::read_whole_file(env, src + "/ports.txt", &ports).ok()) {
    std::fprintf(stderr, "payref: cannot read %s/printers.txt and ports.txt\n", src.c_str());
    return 1;
  }
  std::vector<pay::PrinterDef> defs;
  std::vector<std::string> names;
  if (pay::Status st = pay::parse_printer_defs(printers, &defs); !st.ok()) {
    std::fprintf(stderr, "payref: printers.txt %s\n", st.text().c_str());
    return 1;
  }
  if (pay::Status st = pay::parse_port_names(ports, &names); !st.ok()) {
    std::fprintf(stderr, "payref: ports.txt %s\n", st.text().c_str());
    return 1;
  }
  pay::FileOptions o;
  o.dir = argv[1];
  pay::PrnFile prn;
  pay::PorFile por;
  prn.set_options(o);
  por.set_options(o);
  if (!ready(prn) || !ready(por)) return 1;
  if (pay::Status st = pay::install_reference_data(prn, por, defs, names); !st.ok()) {
    std::fprintf(stderr, "payref: %s\n", st.text().c_str());
    return 1;
  }
  return 0;
}
