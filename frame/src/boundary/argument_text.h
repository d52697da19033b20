// A private copy of a host's text argument, taken before anything is
// written, so that a host may pass a previous result string back in.
#pragma once

#include <cstddef>

namespace systemepc::boundary {

class argument_text {
 public:
  argument_text() = default;
  argument_text(const argument_text&) = delete;
  argument_text& operator=(const argument_text&) = delete;
  ~argument_text() { free_block(); }

  // Copies the host's text (null stays null) and returns the copy.
  const char* copy(const char* host_text) noexcept;

  // Ends the use of the copy. A small block is kept for the next call so
  // that ordinary calls do not allocate; a large one is given back.
  void done() noexcept;

 private:
  static constexpr std::size_t kept_capacity = 4096;
  void free_block() noexcept;

  char* block_ = nullptr;
  std::size_t capacity_ = 0;
};

}  // namespace systemepc::boundary
