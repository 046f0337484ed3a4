// An in-memory console for tests: the screen is the grid itself, keys come
// from a script, and beeps, refreshes, external commands and the cursor are
// recorded.
//
// The script is a queue of items, each a key code or an action (a function
// run when the script reaches it, so a test can look at the screen in the
// middle of a run):
//
//   MemoryConsole con;
//   con.type("SMITH").push(kEnter).then([&] { EXPECT_THAT(con.text(), ...); }).push(kEsc);
//
// get_key() first runs the actions at the head of the script, then calls
// the idle hook once, then returns the next key. When the script has run
// out it throws ScriptExhausted, so that a test whose expectation is wrong
// fails instead of waiting for ever.
#pragma once

#include <deque>
#include <exception>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/console.h"

namespace pay {

class ScriptExhausted : public std::exception {
 public:
  const char* what() const noexcept override { return "the key script ran out while the program asked for a key"; }
};

class MemoryConsole : public Console {
 public:
  MemoryConsole() = default;

  // --- The script ---------------------------------------------------------

  MemoryConsole& push(int key);
  MemoryConsole& push(std::initializer_list<int> keys);
  // Each character of `text` (code page 437) as a key.
  MemoryConsole& type(std::string_view text);
  MemoryConsole& then(std::function<void()> action);
  // Items not yet consumed (keys and actions).
  std::size_t script_left() const { return script_.size(); }
  // Keys handed out so far.
  std::size_t keys_read() const { return keys_read_; }

  // --- What happened ------------------------------------------------------

  int beeps() const { return beeps_; }
  int refreshes() const { return refreshes_; }
  int idle_calls() const { return idle_calls_; }
  // Commands given to run_external(), in order.
  const std::vector<std::string>& commands() const { return commands_; }
  // The status run_external() answers with (0 until set).
  void set_external_status(int status) { external_status_ = status; }
  // Called with each command given to run_external(), as if it ran.
  std::function<void(const std::string&)> on_external;

  // --- Console ------------------------------------------------------------

  int get_key() override;
  bool key_waiting() override;
  void beep() override { ++beeps_; }
  void refresh() override { ++refreshes_; }
  int run_external(const std::string& command) override;

 private:
  using Item = std::variant<int, std::function<void()>>;
  void run_actions();

  std::deque<Item> script_;
  std::size_t keys_read_ = 0;
  int beeps_ = 0;
  int refreshes_ = 0;
  int idle_calls_ = 0;
  std::vector<std::string> commands_;
  int external_status_ = 0;
};

}  // namespace pay
