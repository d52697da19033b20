// The sixteen text entry points, called through pointers from the loaded
// library with any texts: no crash, a result that is never null, ends
// within the library's longest text and has the shape of its form, the
// host's texts left as they were, and the c and std names of a form
// answering alike.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "entry_points/table.h"
#include "host/driver.h"
#include "pcsystem/pc_system.h"
#include "textnum/textnum.h"

namespace {

namespace entry_points = systemepc::entry_points;
namespace host = systemepc::host;

// real_clock: the analog input, whose clock channels may tick between calls.
enum class shape { real, real_clock, integer, name };

struct text_form {
  std::string operation;
  shape result;
  bool two_arguments;
  const host::bound_entry_point* c = nullptr;
  const host::bound_entry_point* std_ = nullptr;
};

// Loaded once, for the whole run.
host::driver* driver = nullptr;
std::vector<text_form> forms;

// The longest text the library returns: its own texts or a number's.
constexpr std::size_t longest_result =
    std::max({systemepc::pcsystem::longest_text, systemepc::textnum::real_text_max,
              systemepc::textnum::integer_text_max});

shape shape_of(std::string_view stem) {
  if (stem == "sb") return shape::integer;
  if (stem[0] == 'n') return shape::name;
  return stem == "ea" ? shape::real_clock : shape::real;
}

bool is_integer_text(std::string_view t) {
  if (!t.empty() && t[0] == '-') t.remove_prefix(1);
  if (t.empty() || t.size() > 10 || (t[0] == '0' && t.size() > 1)) return false;
  for (const char c : t) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool is_real_text(std::string_view t) {
  if (t == "NaN" || t == "+Infinity" || t == "-Infinity") return true;
  if (t.size() > systemepc::textnum::real_text_max) return false;
  if (!t.empty() && t[0] == '-') t.remove_prefix(1);
  const std::size_t point = t.find('.');
  if (point == std::string_view::npos || point == 0 || t.size() - point - 1 != 10) return false;
  if (t[0] == '0' && point > 1) return false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (i != point && (t[i] < '0' || t[i] > '9')) return false;
  }
  return true;
}

std::string checked_result(const text_form& form, const char* result, std::string_view input) {
  if (result == nullptr)
    systemepc::fuzz::mismatch(form.operation.c_str(), input, "null", "a result string");
  const std::size_t length = strnlen(result, longest_result + 1);
  if (length > longest_result) {
    systemepc::fuzz::mismatch(form.operation.c_str(), input, "a result too long",
                              "at most the longest text");
  }
  const std::string text(result, length);
  const bool well_formed = form.result == shape::integer ? is_integer_text(text)
                           : form.result == shape::name  ? true
                                                         : is_real_text(text);
  if (!well_formed)
    systemepc::fuzz::mismatch(form.operation.c_str(), input, text.c_str(), "a number text");
  return text;
}

const char* call(const host::bound_entry_point& entry, const text_form& form, const char* first,
                 const char* second) {
  const host::value arguments[] = {first, second};
  return std::get<const char*>(host::call(entry, std::span(arguments, form.two_arguments ? 2 : 1)));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // No window system for the calibration notice, although it is not fuzzed.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  driver = new host::driver(SYSTEMEPC_LIBRARY);
  if (!driver->loaded()) {
    std::fprintf(stderr, "cannot load %s: %s\n", SYSTEMEPC_LIBRARY, driver->error().c_str());
    std::abort();
  }
  for (const host::bound_entry_point& b : driver->entry_points()) {
    const entry_points::entry_point& e = *b.entry;
    if (e.form != entry_points::form::text) continue;
    text_form* form = nullptr;
    for (text_form& f : forms) {
      if (f.operation == e.operation()) form = &f;
    }
    if (form == nullptr) {
      forms.push_back({std::string(e.operation()), shape_of(e.stem),
                       e.signature == entry_points::signature::text_text_text});
      form = &forms.back();
    }
    if (b.address == nullptr) std::abort();
    (e.family == entry_points::family::c ? form->c : form->std_) = &b;
  }
  if (forms.size() != 8) std::abort();
  return 0;
}

// The first byte picks the form and what to pass: bit 7 a null first text,
// bit 6 a null second text, bit 5 the previous result string as the first
// text (before bit 7). The rest is the first text, a NUL, then the second.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::uint8_t control = data[0];
  const text_form& form = forms[control % forms.size()];
  const std::string_view rest = input.substr(1);
  const std::size_t split = rest.find('\0');
  const systemepc::fuzz::c_text first(rest);
  const systemepc::fuzz::c_text second(split == std::string_view::npos ? std::string_view()
                                                                       : rest.substr(split + 1));
  const std::string first_before(first.get()), second_before(second.get());

  // With bit 5, the c name gets the previous result string itself and the
  // std name a copy of it: both must read the same text.
  static const char* previous_result = nullptr;
  const bool pass_result = (control & 0x20) && previous_result != nullptr;
  const std::string previous_copy = pass_result ? previous_result : "";
  const char* first_argument = (control & 0x80) ? nullptr : first.get();
  const char* second_argument = (control & 0x40) ? nullptr : second.get();

  const char* c_result =
      call(*form.c, form, pass_result ? previous_result : first_argument, second_argument);
  const std::string c_text = checked_result(form, c_result, input);
  const char* std_result =
      call(*form.std_, form, pass_result ? previous_copy.c_str() : first_argument, second_argument);
  const std::string std_text = checked_result(form, std_result, input);
  previous_result = std_result;

  // The clock channels of the analog input may tick between the two calls.
  if (form.result != shape::real_clock && c_text != std_text) {
    systemepc::fuzz::mismatch(form.operation.c_str(), input, std_text.c_str(), c_text.c_str());
  }
  if (first_before != first.get() || second_before != second.get()) {
    systemepc::fuzz::mismatch(form.operation.c_str(), input, "a changed host text",
                              "the text as passed");
  }
  return 0;
}
