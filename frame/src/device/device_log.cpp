#include "device/device_log.h"

#include <atomic>
#include <cstring>

#include "config/config.h"
#include "textnum/shown_byte.h"

namespace systemepc::device::log {

namespace {

constexpr int undecided = 0, deciding = 1, off = 2, writing = 3;
constinit std::atomic<int> state{undecided};
constinit std::intptr_t file = -1;
// One line at a time into the file, whole.
constinit std::atomic<bool> appending{false};

char* put_number(char* out, std::uint64_t value, int width) noexcept {
  for (int i = width - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return out + width;
}

char* put_text(char* out, std::string_view text) noexcept {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// The civil date of a count of days since 1970-01-01 (proleptic Gregorian),
// counted in eras of 400 years from 0000-03-01.
void civil_date(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day) noexcept {
  const std::int64_t shifted = days + 719468;  // days from 0000-03-01
  const std::int64_t era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
  const auto of_era = static_cast<unsigned>(shifted - era * 146097);  // 0..146096
  const unsigned year_of_era = (of_era - of_era / 1460 + of_era / 36524 - of_era / 146096) / 365;
  const unsigned day_of_year = of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const unsigned march_month = (5 * day_of_year + 2) / 153;  // 0 = March
  day = day_of_year - (153 * march_month + 2) / 5 + 1;
  month = march_month < 10 ? march_month + 3 : march_month - 9;
  year = static_cast<std::int64_t>(year_of_era) + era * 400 + (month <= 2 ? 1 : 0);
}

std::string_view result_word(io result) noexcept {
  switch (result) {
    case io::ok:
      return "";
    case io::timeout:
      return " timeout";
    case io::closed:
      return " closed";
    case io::failed:
      return " failed";
  }
  return "";
}

// The path of the log: the environment's, else the configuration's.
bool log_path(char* out, std::size_t size) noexcept {
  const std::string_view name = config::driver_name();
  char variable[160];
  if (name.empty() || name.size() + sizeof "_DEVICE_LOG" > sizeof variable) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    variable[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c == '-' ? '_' : c;
  }
  std::memcpy(variable + name.size(), "_DEVICE_LOG", sizeof "_DEVICE_LOG");
  if (os::environment(variable, out, size)) return true;
  char configured[config::path_max];
  if (!config::value("device_log", configured, sizeof configured) || configured[0] == '\0') {
    return false;
  }
  // Relative: from the configuration file's folder.
  const bool windows = config::os::windows_paths();
  const std::size_t length = std::strlen(configured);
  const bool absolute =
      configured[0] == '/' ||
      (windows && (configured[0] == '\\' || (length >= 3 && configured[1] == ':' &&
                                             (configured[2] == '\\' || configured[2] == '/'))));
  std::string_view folder;
  if (!absolute) {
    const std::string_view from = config::file();
    for (std::size_t i = from.size(); i > 0; --i) {
      if (from[i - 1] == '/' || (windows && (from[i - 1] == '\\' || from[i - 1] == ':'))) {
        folder = std::string_view(from.data(), i);
        break;
      }
    }
  }
  if (folder.size() + length + 1 > size) return false;
  std::memcpy(out, folder.data(), folder.size());
  std::memcpy(out + folder.size(), configured, length + 1);
  return true;
}

void write_line(char direction, const char* bytes, std::size_t size, io result) noexcept {
  if (!on()) return;
  char line[line_max];
  const std::size_t n = format_line(line, os::wall_us(), direction, bytes, size, result);
  while (appending.exchange(true, std::memory_order_acquire)) os::yield();
  if (file != -1) os::append_log(file, line, n);
  appending.store(false, std::memory_order_release);
}

}  // namespace

std::size_t format_line(char* out, std::uint64_t unix_us, char direction, const char* bytes,
                        std::size_t size, io result) noexcept {
  char* p = out;
  const std::uint64_t seconds = unix_us / 1000000;
  std::int64_t year = 0;
  unsigned month = 0, day = 0;
  civil_date(static_cast<std::int64_t>(seconds / 86400), year, month, day);
  const std::uint64_t of_day = seconds % 86400;
  p = put_number(p, static_cast<std::uint64_t>(year), 4);
  *p++ = '-';
  p = put_number(p, month, 2);
  *p++ = '-';
  p = put_number(p, day, 2);
  *p++ = 'T';
  p = put_number(p, of_day / 3600, 2);
  *p++ = ':';
  p = put_number(p, of_day / 60 % 60, 2);
  *p++ = ':';
  p = put_number(p, of_day % 60, 2);
  *p++ = '.';
  p = put_number(p, unix_us % 1000000, 6);
  *p++ = 'Z';
  *p++ = ' ';
  *p++ = direction;
  if (bytes != nullptr) {
    *p++ = ' ';
    *p++ = '"';
    const std::size_t shown = size < text_shown ? size : text_shown;
    for (std::size_t i = 0; i < shown; ++i) {
      const textnum::shown_byte b = textnum::show_byte(static_cast<unsigned char>(bytes[i]));
      for (std::uint8_t k = 0; k < b.size; ++k) *p++ = b.text[k];
    }
    *p++ = '"';
    if (size > shown) {
      *p++ = '+';
      char digits[20];
      int n = 0;
      for (std::size_t rest = size - shown; rest != 0; rest /= 10) {
        digits[n++] = static_cast<char>('0' + rest % 10);
      }
      while (n > 0) *p++ = digits[--n];
    }
  }
  p = put_text(p, result_word(result));
  *p++ = '\n';
  return static_cast<std::size_t>(p - out);
}

bool on() noexcept {
  int now = state.load(std::memory_order_acquire);
  if (now == writing) return true;
  if (now == off) return false;
  if (now == undecided && state.compare_exchange_strong(now, deciding, std::memory_order_acquire)) {
    char path[config::path_max];
    if (log_path(path, sizeof path)) file = os::open_log(path);
    // What was wrong with the configuration, once, at the top.
    if (file != -1 && !config::problem().empty()) {
      char line[line_max];
      const std::string_view problem = config::problem();
      const std::size_t n =
          format_line(line, os::wall_us(), '!', problem.data(), problem.size(), io::ok);
      os::append_log(file, line, n);
    }
    state.store(file != -1 ? writing : off, std::memory_order_release);
    return file != -1;
  }
  while ((now = state.load(std::memory_order_acquire)) == deciding) os::yield();
  return now == writing;
}

void sent(const char* bytes, std::size_t size, io result) noexcept {
  write_line('>', bytes, size, result);
}

void received(const char* bytes, std::size_t size, io result) noexcept {
  write_line('<', bytes, size, result);
}

void opened(const char* what, io result) noexcept {
  write_line('=', what, what != nullptr ? std::strlen(what) : 0, result);
}

void closed() noexcept { write_line('=', nullptr, 0, io::ok); }

void note(std::string_view text) noexcept { write_line('!', text.data(), text.size(), io::ok); }

void close() noexcept {
  int now = state.load(std::memory_order_acquire);
  if (now != writing || !state.compare_exchange_strong(now, deciding, std::memory_order_acquire)) {
    return;
  }
  while (appending.exchange(true, std::memory_order_acquire)) os::yield();
  os::close_log(file);
  file = -1;
  appending.store(false, std::memory_order_release);
  state.store(undecided, std::memory_order_release);
}

}  // namespace systemepc::device::log
