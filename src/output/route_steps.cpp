// The printer and disk steps of the routing window.
#include <cerrno>
#include <cstring>
#include <memory>

#include "frame/procedures.h"
#include "output/output.h"
#include "output/pdf_report.h"
#include "output/report_file.h"
#include "platform/message_window.h"
#include "writer/csv.h"

namespace pay {

namespace {

class PrinterSink : public ReportSink {
 public:
  explicit PrinterSink(PrinterOutput& out) : out_(out) {}
  Status write(std::string_view b) override {
    IoStatus st = out_.write(b.data(), b.size());
    if (st.err == ECANCELED) cancelled_ = true;
    if (st.ok()) return Status();
    return Status::Error(kSystemError, st.msg.empty() ? std::strerror(st.err) : st.msg);
  }
  // The operator gave up on a printer that took nothing.
  bool cancelled() const { return cancelled_; }

 private:
  PrinterOutput& out_;
  bool cancelled_ = false;
};

// The failure of a disk write as the operator reads it.
Status disk_error(const IoStatus& io) {
  return Status::Error(kSystemError, io.err == ENOSPC ? "The disk is full" : std::strerror(io.err));
}

// Appends to an open file from its start.
class FileSink : public ReportSink {
 public:
  explicit FileSink(EnvFile& file) : file_(file) {}
  Status write(std::string_view b) override {
    IoStatus io = file_.write(at_, b.data(), b.size());
    if (!io.ok()) return disk_error(io);
    at_ += b.size();
    return Status();
  }

 private:
  EnvFile& file_;
  uint64_t at_ = 0;
};

class TextSink : public ReportSink {
 public:
  Status write(std::string_view b) override {
    text.append(b);
    return Status();
  }
  std::string text;
};

bool ends_with_pdf(const std::string& name) {
  if (name.size() < 4) return false;
  std::string e = name.substr(name.size() - 4);
  for (char& c : e) c = char(std::tolower(static_cast<unsigned char>(c)));
  return e == ".pdf";
}

}  // namespace

void output_error(Ui& ui, const std::string& title, const std::string& text) {
  const std::vector<std::string> head = fit_words(title, 41), line = fit_words(text, 41);
  Message m{.top = 10, .left = 17, .height = 6, .width = 47, .face = attr(kBrightWhite, kRed), .lines = {}};
  if (!head.empty()) m.lines.push_back({2, 4, head[0]});
  if (!line.empty()) m.lines.push_back({3, 4, line[0]});
  m.lines.push_back({4, 10, "Press any key to continue..."});
  show_message(ui.con, m);
}

Status print_report(Session& s, const std::string& path) {
  const Status skipped = Status::Error(kOutputSkipped, "Skipped");
  const uint8_t copies = GET_CPY(s);
  if (copies < 1) return skipped;
  if (!PRINTR_READY(s)) return skipped;
  const std::string port = s.MEM.PORT.trimmed();

  std::unique_ptr<PrinterPorts> own;
  PrinterPorts* ports = &port_service(s, &own);
  Window w(s.con, 10, 21, 6, 40, Frame::Double, colours::kWindow, true);
  w.put(2, 12, "Printing report ....");
  w.put(4, 10, "(Press ESC to Cancel)");
  s.con.hide_cursor();
  s.con.refresh();

  // An empty report prints nothing: not even an empty job.
  FileInfo report;
  if (s.env->stat(path, &report).ok() && report.size == 0) return Status();
  std::unique_ptr<PrinterOutput> out;
  IoStatus st = ports->open(port, "Payroll report", &out);
  if (!st.ok()) {
    output_error(s, "The printer " + port_shown(*ports, port) + " cannot print:", st.msg);
    return Status::Error(kSystemError, st.msg);
  }
  PrinterSink sink(*out);
  auto control = [&s](int code) { return GETCTLSTR(s, code); };
  auto cancel = [&s] { return esc_pressed(s); };
  out->set_interrupt(cancel);
  Status copied;
  for (int copy = 1; copy <= copies && copied.ok(); ++copy) copied = copy_report(*s.env, path, sink, control, cancel);
  if (!copied.ok() && copied.code() != kOutputCancelled && sink.cancelled()) {
    // Esc while the printer took nothing: the cancellation block goes once
    // it takes bytes again. A second Esc stops waiting for it.
    w.put(2, 2, centred("Cancelling: waiting for the printer", 38));
    w.put(4, 2, centred("(Press ESC to stop waiting)", 38));
    s.con.refresh();
    const std::string block = cancellation_block();
    st = out->write(block.data(), block.size());
    if (st.ok()) st = out->finish();
    if (!st.ok()) {
      out.reset();
      output_error(s, "((Cancelled)) did not reach the printer:",
                   st.err == ECANCELED ? "The printer took nothing more" : st.msg);
    }
    return Status::Error(kOutputCancelled, "Cancelled");
  }
  if (!copied.ok() && copied.code() != kOutputCancelled) {
    // What was sent is not the report: the job goes no further.
    out.reset();
    output_error(s, "The report was not printed:", copied.text());
    return copied;
  }
  st = out->finish();
  if (!st.ok()) {
    output_error(s, "The report was not printed:", st.msg);
    return Status::Error(kSystemError, st.msg);
  }
  // Done, or ended by the cancellation block.
  return copied;
}

namespace {

// The report (at `path`) as the disk copy `name` holds it: its CSV, written
// beside it, for a name ending in .csv; a PDF for a name ending in .pdf;
// else the text with the printer's control strings.
Status write_copy(Session& s, const std::string& path, const std::string& name, ReportSink& out) {
  if (writer::is_csv_name(name)) {
    // Figures without control markers, copied whole: a spreadsheet has no
    // use for a part of them.
    return copy_report(
        *s.env, csv_beside(path), out, [](int) { return std::string(); }, [] { return false; });
  }
  auto cancel = [&s] { return esc_pressed(s); };
  if (!ends_with_pdf(name)) {
    auto control = [&s](int code) { return GETCTLSTR(s, code); };
    return copy_report(*s.env, path, out, control, cancel);
  }
  TextSink text;
  const Status copied = copy_report(
      *s.env, path, text, [](int) { return std::string(); }, cancel);
  // An empty report saves nothing, as a text copy does; one ended by Esc is
  // saved up to its cancellation block.
  if ((!copied.ok() && copied.code() != kOutputCancelled) || text.text.empty()) return copied;
  std::string pdf;
  Status st = render_pdf(text.text, &pdf);
  if (st.ok()) st = out.write(pdf);
  return st.ok() ? copied : st;
}

// A name beside `target` for the copy while it is written.
std::string temporary_beside(const std::string& target) {
  const size_t slash = target.rfind('/');
  return target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".part";
}

}  // namespace

Status save_report(Session& s, const std::string& path) {
  const std::string name = GET_FILENAME(s);
  if (name.empty()) return Status::Error(kOutputSkipped, "Skipped");
  const std::string dest = name.front() == '/' ? name : s.dir + "/" + name;
  Window w(s.con, 10, 22, 4, 37, Frame::Double, colours::kWindow, true);
  w.put(2, 11, " Printing report ....");
  s.con.hide_cursor();
  s.con.refresh();
  Env& env = *s.env;

  // The copy is written beside the file it replaces (the file a link leads
  // to) and takes its place when it is written in full or ended by Esc, so
  // a full disk leaves the file named as it was. A new file gets rw-r--r--
  // less the umask; a file replaced keeps its permissions.
  std::string target = dest;
  uint32_t mode = 0644 & ~process_umask();
  FileInfo old;
  const bool replaces = env.stat(dest, &old).ok();
  if (replaces) {
    mode = old.mode;
    std::string real;
    if (env.real_path(dest, &real).ok()) target = real;
  }
  const std::string part = temporary_beside(target);
  std::unique_ptr<EnvFile> file;
  IoStatus io = env.create_new(part, mode, &file);
  if (io.err == EEXIST) {
    // Left by a station that stopped while it saved.
    env.remove(part);
    io = env.create_new(part, mode, &file);
  }
  Status st;
  // A copy ended by Esc is kept up to its cancellation block.
  auto kept = [&st] { return st.ok() || st.code() == kOutputCancelled; };
  if (io.ok()) {
    FileSink sink(*file);
    st = write_copy(s, path, name, sink);
    if (!(io = file->close()).ok() && kept()) st = disk_error(io);
    file.reset();
    if (kept() && !(io = env.rename(part, target)).ok()) st = disk_error(io);
    if (!kept()) env.remove(part);
  } else if (replaces && (io.err == EACCES || io.err == EPERM) && (io = env.open(target, &file)).ok()) {
    // A file that may be written in a folder where no file may be made: the
    // copy goes into the file itself, which a failure leaves empty rather
    // than holding part of the report.
    io = file->truncate(0);
    FileSink sink(*file);
    st = io.ok() ? write_copy(s, path, name, sink) : disk_error(io);
    if (!kept()) file->truncate(0);
    if (!(io = file->close()).ok() && kept()) st = disk_error(io);
  } else {
    st = Status::Error(kSystemError, std::strerror(io.err));
  }
  if (!kept()) output_error(s, "The report was not saved:", st.text());
  return st;
}

}  // namespace pay
