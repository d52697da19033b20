// The answers of a tracer without its driver (not found, not loadable, or
// lacking an entry point): those of the frame's null core (core/null_core.h),
// a driver that defines no channel, converted in every form as the frame's
// entry points convert (entry_points/reach.h): inputs the undefined-channel
// values, setters their value as the frame rounds it, read-backs zero,
// names, titles, details and calibration the empty text.
#pragma once

namespace systemepc::tracer::fallback {

struct ea {
  static int integer(int channel) noexcept;
  static double real(int channel) noexcept;
  static double double_(double channel) noexcept;
  static const char* text(const char* channel) noexcept;
};

struct eb {
  static int integer(int channel) noexcept;
  static double double_(double channel) noexcept;
  static const char* text(const char* channel) noexcept;
};

struct sa {
  static int integer(int channel, int value) noexcept;
  static double real(int channel, double value) noexcept;
  static double double_(double channel, double value) noexcept;
  static const char* text(const char* channel, const char* value) noexcept;
};

struct sb {
  static int integer(int channel, int value) noexcept;
  static double double_(double channel, double value) noexcept;
  static const char* text(const char* channel, const char* value) noexcept;
};

struct rsa {
  static int integer(int channel) noexcept;
  static double real(int channel) noexcept;
  static double double_(double channel) noexcept;
};

struct rsb {
  static int integer(int channel) noexcept;
  static double double_(double channel) noexcept;
};

// Every name stem answers the empty name in each of its forms.
struct names {
  static const char* integer(int channel) noexcept;
  static const char* real(int channel) noexcept;
  static const char* double_(double channel) noexcept;
  static const char* text(const char* channel) noexcept;
};
struct nea : names {};
struct neb : names {};
struct nsa : names {};
struct nsb : names {};

struct titre {
  static const char* sole() noexcept;
};
struct detail {
  static const char* sole() noexcept;
};
struct calibration {
  static const char* sole(const char* text) noexcept;
};

}  // namespace systemepc::tracer::fallback
