// payref: puts the printer definitions and port names delivered with the
// payroll into a data directory whose QZMPNTR.DAT and QZMPORT.DAT hold no
// records (missing files are made). Files that hold records are left alone.
//   payref DATA_DIR [SOURCE_DIR]    (SOURCE_DIR holds printers.txt, ports.txt)
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "output/printer_defs.h"

namespace {

bool slurp(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  *text = s.str();
  return true;
}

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
  std::string printers, ports, error;
  if (!slurp(src + "/printers.txt", &printers) || !slurp(src + "/ports.txt", &ports)) {
    std::fprintf(stderr, "payref: cannot read %s/printers.txt and ports.txt\n", src.c_str());
    return 1;
  }
  std::vector<pay::PrinterDef> defs;
  std::vector<std::string> names;
  if (!pay::parse_printer_defs(printers, &defs, &error)) {
    std::fprintf(stderr, "payref: printers.txt %s\n", error.c_str());
    return 1;
  }
  if (!pay::parse_port_names(ports, &names, &error)) {
    std::fprintf(stderr, "payref: ports.txt %s\n", error.c_str());
    return 1;
  }
  pay::FileOptions o;
  o.dir = argv[1];
  pay::PrnFile prn;
  pay::PorFile por;
  prn.set_options(o);
  por.set_options(o);
  if (!ready(prn) || !ready(por)) return 1;
  error = pay::install_reference_data(prn, por, defs, names);
  if (!error.empty()) {
    std::fprintf(stderr, "payref: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
