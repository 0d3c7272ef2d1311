#include "platform/sdl/window_machine.h"

#include <stdexcept>

struct WindowMachine::Impl {};

WindowMachine::WindowMachine(const Options&, std::vector<ScriptedKey>) {
  throw std::runtime_error("the window is not available in this build yet; use --headless");
}
WindowMachine::~WindowMachine() = default;
void WindowMachine::on_event() {}
void WindowMachine::wait_for_key() {}
void WindowMachine::play_samples(const std::vector<float>&) {}
void WindowMachine::poll_keys() {}
