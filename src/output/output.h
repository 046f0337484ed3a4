// The report output procedures and what they share: copying the report file
// to a destination with the printer's control strings, the copies and file
// name prompts, the printer and disk steps of the routing window.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/payroll_names.h"
#include "session/session.h"

namespace pay {

// How a copy of the report ends when it is not copied in full. Success is
// a copy in full (or nothing to copy: an empty report); any other failure
// is the report file that could not be read or the destination that could
// not be written.
// Esc: the cancellation block ended the output.
inline constexpr int kOutputCancelled = 1101;
// The operator gave up before anything was sent.
inline constexpr int kOutputSkipped = 1102;

// Where copied bytes go.
class ReportSink {
 public:
  virtual ~ReportSink() = default;
  // Writes all the bytes, or says why they could not be written.
  virtual Status write(std::string_view bytes) = 0;
};

// The control marker: this byte, then the code byte of the control string.
inline constexpr char kControlMarker = 7;
// Reports are copied in blocks of this size.
inline constexpr size_t kBlockSize = 255;
// What a print cancelled with Esc ends with: "((Cancelled))", the byte 18,
// a form feed, blanks up to one block.
std::string cancellation_block();

// Copies the file at `path` to `sink` block by block. Each marker and its
// code byte (also when the code byte begins the next block) give way to
// control(code) without trailing blanks. `cancel` is asked before and after
// each block; when it says yes the cancellation block is written and the
// copy ends (kOutputCancelled). An empty file writes nothing. The file is
// read through `env`.
Status copy_report(Env& env, const std::string& path, ReportSink& sink, const std::function<std::string(int)>& control,
                   const std::function<bool()>& cancel);

// Esc waiting at the keyboard (other waiting keys are read and dropped).
bool esc_pressed(Ui& ui);

// The routing window's printer and disk steps for the report at `path`.
// A failure has been shown to the operator when they return;
// kOutputCancelled and kOutputSkipped say the operator stopped them. A disk
// copy that fails leaves no part of the report behind: the file named keeps
// what it held.
Status print_report(Session& s, const std::string& path);
Status save_report(Session& s, const std::string& path);

// The copies prompt: 1 to 9, or 0 when the operator gave up.
uint8_t GET_CPY(Session& s);
// The file-name prompt: a usable name for a copy of the report, or empty
// when the operator gave up. `help`: the F1 topic (a file the program
// writes that is no report copy has its own).
std::string GET_FILENAME(Session& s, const char* help = "GET_CPY2");
// Control string `code` (1 to 35) of the current printer; empty otherwise.
std::string GETCTLSTR(Session& s, int code);
// Makes *name the name as it is to be used (blanks around it dropped), and
// refuses it (kNameRefused, the reason as the text) when it cannot be a copy
// of the report: empty, a folder, a file that cannot be created or written,
// the report file itself or a file of the payroll data. The file system is
// asked through the session's Env.
inline constexpr int kNameRefused = 1104;
Status FILEVALID(const Session& s, std::string* name);

// A window with one message and "Press any key to continue...".
void output_error(Ui& ui, const std::string& title, const std::string& text);

// The session's printer ports, or this computer's (made into *own).
PrinterPorts& port_service(Session& s, std::unique_ptr<PrinterPorts>* own);
// Where a port prints, as the operator knows it: the spooler queue it leads
// to by its name, else the port's name.
std::string port_shown(PrinterPorts& ports, const std::string& port);
// The printer reports go to: the current one, or EPSON FX SERIES on LPT1
// when none is configured (GET_CPY makes that one current).
std::string current_printer(const Session& s);
std::string current_port(const Session& s);
// "HP LASERJET on PRN": the current printer and where it prints.
std::string printer_line(Session& s);
// The printer and port of the slot the configuration record in the buffer
// makes current (CFG.LASTPNTR, "" as D; a slot with no printer gives way to
// the first slot that has one): 0 to 3 for A to D, -1 when all are blank.
int current_slot(const CfgRec& cfg);

// The port list: the port names, then the spooler's queues. It opens on the
// first that begins with `from` (else the first port name not smaller);
// Enter puts the highlighted one into *chosen and returns true, Esc returns
// false. A list with nothing in it closes at once.
bool choose_port(Session& s, const std::string& from, std::string* chosen);

// `text` in at most `lines` lines of `width` columns, broken between words.
// What does not fit is left off at a word's end; a word longer than a line
// (a path) keeps its end after "...". No line is ever cut inside a word.
std::vector<std::string> fit_words(std::string_view text, size_t width, size_t lines = 1);

}  // namespace pay
