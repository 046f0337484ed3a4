// The printer and disk steps of the routing window.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "frame/procedures.h"
#include "output/output.h"
#include "output/pdf_report.h"

namespace pay {

namespace {

class PrinterSink : public ReportSink {
 public:
  explicit PrinterSink(PrinterOutput& out) : out_(out) {}
  bool write(std::string_view b) override {
    IoStatus st = out_.write(b.data(), b.size());
    if (!st.ok()) error_ = st.msg.empty() ? std::strerror(st.err) : st.msg;
    if (st.err == ECANCELED) cancelled_ = true;
    return st.ok();
  }
  std::string error() const override { return error_; }
  // The operator gave up on a printer that took nothing.
  bool cancelled() const { return cancelled_; }

 private:
  PrinterOutput& out_;
  std::string error_;
  bool cancelled_ = false;
};

class FileSink : public ReportSink {
 public:
  explicit FileSink(int fd) : fd_(fd) {}
  bool write(std::string_view b) override {
    while (!b.empty()) {
      ssize_t n = ::write(fd_, b.data(), b.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error_ = errno == ENOSPC ? "The disk is full" : std::strerror(n < 0 ? errno : EIO);
        return false;
      }
      b.remove_prefix(size_t(n));
    }
    return true;
  }
  std::string error() const override { return error_; }

 private:
  int fd_;
  std::string error_;
};

class TextSink : public ReportSink {
 public:
  bool write(std::string_view b) override {
    text.append(b);
    return true;
  }
  std::string error() const override { return {}; }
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
  Window w(ui.con, 10, 17, 6, 47, Frame::Double, attr(kBrightWhite, kRed), true);
  const std::vector<std::string> head = fit_words(title, 41), line = fit_words(text, 41);
  if (!head.empty()) w.put(2, 4, head[0]);
  if (!line.empty()) w.put(3, 4, line[0]);
  w.put(4, 10, "Press any key to continue...");
  ui.con.hide_cursor();
  ui.con.get_key();
}

CopyEnd print_report(Session& s, const std::string& path) {
  const uint8_t copies = GET_CPY(s);
  if (copies < 1) return CopyEnd::Skipped;
  if (!PRINTR_READY(s)) return CopyEnd::Skipped;
  const std::string port = s.MEM.PORT.trimmed();

  std::unique_ptr<PrinterPorts> own;
  PrinterPorts* ports = &port_service(s, &own);
  Window w(s.con, 10, 21, 6, 40, Frame::Double, colours::kWindow, true);
  w.put(2, 12, "Printing report ....");
  w.put(4, 10, "(Press ESC to Cancel)");
  s.con.hide_cursor();
  s.con.refresh();

  // An empty report prints nothing: not even an empty job.
  struct stat st_report;
  if (::stat(path.c_str(), &st_report) == 0 && st_report.st_size == 0) return CopyEnd::Done;
  std::unique_ptr<PrinterOutput> out;
  IoStatus st = ports->open(port, "Payroll report", &out);
  if (!st.ok()) {
    output_error(s, "The printer " + port_shown(*ports, port) + " cannot print:", st.msg);
    return CopyEnd::Failed;
  }
  PrinterSink sink(*out);
  auto control = [&s](int code) { return GETCTLSTR(s, code); };
  auto cancel = [&s] { return esc_pressed(s); };
  out->set_interrupt(cancel);
  std::string error;
  CopyEnd end = CopyEnd::Done;
  for (int copy = 1; copy <= copies && end == CopyEnd::Done; ++copy)
    end = copy_report(path, sink, control, cancel, &error);
  if (end == CopyEnd::Failed && sink.cancelled()) {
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
    return CopyEnd::Cancelled;
  }
  if (end == CopyEnd::Failed) {
    // What was sent is not the report: the job goes no further.
    out.reset();
    output_error(s, "The report was not printed:", error);
    return end;
  }
  st = out->finish();
  if (!st.ok()) {
    output_error(s, "The report was not printed:", st.msg);
    return CopyEnd::Failed;
  }
  return end;
}

CopyEnd save_report(Session& s, const std::string& path) {
  const std::string name = GET_FILENAME(s);
  if (name.empty()) return CopyEnd::Skipped;
  const std::string dest = name.front() == '/' ? name : s.dir + "/" + name;
  Window w(s.con, 10, 22, 4, 37, Frame::Double, colours::kWindow, true);
  w.put(2, 11, " Printing report ....");
  s.con.hide_cursor();
  s.con.refresh();
  auto cancel = [&s] { return esc_pressed(s); };
  std::string error;
  CopyEnd end;
  // Created when missing, emptied when it exists.
  const int out = ::open(dest.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) {
    output_error(s, "The report was not saved:", std::strerror(errno));
    return CopyEnd::Failed;
  }
  FileSink file(out);
  if (ends_with_pdf(name)) {
    TextSink text;
    end = copy_report(path, text, [](int) { return std::string(); }, cancel, &error);
    std::string pdf;
    // An empty report saves nothing, as a text copy does.
    if (end != CopyEnd::Failed && !text.text.empty() && !render_pdf(text.text, &pdf, &error)) end = CopyEnd::Failed;
    if (end != CopyEnd::Failed && !file.write(pdf)) {
      error = file.error();
      end = CopyEnd::Failed;
    }
  } else {
    auto control = [&s](int code) { return GETCTLSTR(s, code); };
    end = copy_report(path, file, control, cancel, &error);
  }
  if (::close(out) != 0 && end != CopyEnd::Failed) {
    error = std::strerror(errno);
    end = CopyEnd::Failed;
  }
  if (end == CopyEnd::Failed) output_error(s, "The report was not saved:", error);
  return end;
}

}  // namespace pay
