// Copying the report file to a destination, block by block, with the
// printer's control strings in place of the control markers.
#include <cstring>

#include "output/output.h"

namespace pay {

std::string cancellation_block() {
  std::string b = "((Cancelled))";
  b.push_back(char(18));
  b.push_back(char(12));
  b.resize(kBlockSize, ' ');
  return b;
}

bool esc_pressed(Ui& ui) {
  while (ui.con.key_waiting()) {
    if (ui.con.get_key() == kEsc) return true;
  }
  return false;
}

Status copy_report(Env& env, const std::string& path, ReportSink& sink, const std::function<std::string(int)>& control,
                   const std::function<bool()>& cancel) {
  std::unique_ptr<EnvFile> file;
  IoStatus io = env.open_read(path, &file);
  auto read_error = [&] { return Status::Error(kSystemError, "report file: " + std::string(std::strerror(io.err))); };
  if (!io.ok()) return read_error();

  char block[kBlockSize];
  uint64_t at_block = 0;
  size_t len = 0;
  auto read_block = [&] {
    io = file->read(at_block, block, kBlockSize, &len);
    at_block += len;
    return io.ok();
  };
  if (!read_block()) return read_error();
  if (len == 0) return Status();  // an empty report writes nothing
  bool marker = false;            // a marker seen; its code byte comes next, maybe in the next block
  auto put = [&](std::string_view bytes) { return bytes.empty() ? Status() : sink.write(bytes); };
  const Status cancelled = Status::Error(kOutputCancelled, "Cancelled");
  auto cancel_now = [&] {
    if (!cancel || !cancel()) return false;
    // What the printer makes of the block is no more the operator's concern.
    (void)put(cancellation_block());
    return true;
  };
  for (;;) {
    if (cancel_now()) return cancelled;
    size_t pos = 0;
    while (pos < len) {
      if (marker) {
        marker = false;
        std::string c = control(static_cast<unsigned char>(block[pos]));
        while (!c.empty() && c.back() == ' ') c.pop_back();
        if (Status st = put(c); !st.ok()) return st;
        ++pos;
        continue;
      }
      const void* m = std::memchr(block + pos, kControlMarker, len - pos);
      const size_t at = m ? size_t(static_cast<const char*>(m) - block) : len;
      if (Status st = put(std::string_view(block + pos, at - pos)); !st.ok()) return st;
      if (m) marker = true;
      pos = at + (m ? 1 : 0);
    }
    if (cancel_now()) return cancelled;
    if (!read_block()) return read_error();
    if (len == 0) return Status();
  }
}

}  // namespace pay
