/*
 * Plays a script of keys and actions to a program. The script is one queue: the adding methods
 * append at the back and return the object so calls can be chained, while get_key and run_actions
 * take from the front.
 */
#include "platform/memory_console.h"

namespace pay {

MemoryConsole& MemoryConsole::push(int key) {
  script_.emplace_back(key);
  return *this;
}

MemoryConsole& MemoryConsole::push(std::initializer_list<int> keys) {
  for (int k : keys) script_.emplace_back(k);
  return *this;
}

MemoryConsole& MemoryConsole::type(std::string_view text) {
  // The step through unsigned char keeps high codes positive: byte 0x81 becomes key 129, not -127.
  for (char c : text) script_.emplace_back(static_cast<int>(static_cast<unsigned char>(c)));
  return *this;
}

MemoryConsole& MemoryConsole::then(std::function<void()> action) {
  script_.emplace_back(std::move(action));
  return *this;
}

void MemoryConsole::run_actions() {
  while (!script_.empty() && std::holds_alternative<std::function<void()>>(script_.front())) {
    // Take it off first: the action may push more items or read keys.
    std::function<void()> action = std::move(std::get<std::function<void()>>(script_.front()));
    script_.pop_front();
    if (action) action();
  }
}

int MemoryConsole::get_key() {
  refresh();
  run_actions();
  if (has_idle()) {
    ++idle_calls_;
    run_idle();
    run_actions();  // the idle hook may have reached for the script
  }
  if (script_.empty()) throw ScriptExhausted();
  const int key = std::get<int>(script_.front());
  script_.pop_front();
  ++keys_read_;
  return key;
}

// An action at the head gives false even when keys stand behind it.
bool MemoryConsole::key_waiting() { return !script_.empty() && std::holds_alternative<int>(script_.front()); }

int MemoryConsole::run_external(const std::string& command) {
  commands_.push_back(command);
  if (on_external) on_external(command);
  refresh();
  return external_status_;
}

}  // namespace pay
