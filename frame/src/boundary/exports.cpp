// The entry points. Each one is made from its line in the entry-point list:
// it converts its arguments, calls one core operation and converts the
// result, as its stem and form say below. Nothing here throws (the library
// is built without exceptions), so only the documented result crosses.
#include <type_traits>

#include "core/core.h"
#include "boundary/argument_text.h"
#include "boundary/library.h"
#include "boundary/serialized.h"
#include "entry_points/conventions.h"
#include "entry_points/table.h"
#include "textnum/rounding.h"
#include "textnum/textnum.h"

namespace systemepc::boundary {

namespace {

using entry_points::family;
using textnum::round_channel;

const char* text_result(std::string_view text) noexcept { return the_results().store(text); }

const char* real_result(double value) noexcept {
  return the_results().store_real(textnum::narrow(value));
}

const char* integer_result(std::int32_t value) noexcept {
  return the_results().store_integer(value);
}

double as_double(std::int32_t value) noexcept { return static_cast<double>(value); }

// A text form's arguments: the call's own copies, taken before anything
// else runs, so that a result string may come back as an argument; given up
// when the call returns.
class text_arguments {
 public:
  explicit text_arguments(const char* first, const char* second = nullptr) noexcept
      : first_(first), second_(second) {}

  const char* first() const noexcept { return first_.text(); }
  // Channels of the analog stems are reals, rounded to nearest even.
  std::int32_t real_channel() const noexcept { return textnum::read_real_channel(first_.text()); }
  // Channels and values of the binary stems are integers, low 32 bits.
  std::int32_t integer_channel() const noexcept { return textnum::read_integer32(first_.text()); }
  std::int32_t integer_value() const noexcept { return textnum::read_integer32(second_.text()); }
  // Real values pass through single precision.
  double real_value() const noexcept { return textnum::read_real(second_.text()); }

 private:
  const argument_text first_;
  const argument_text second_;
};

}  // namespace

// The forms of each stem. A stem is a template on the family: the three
// families behave alike wherever no specialisation says otherwise. The
// double forms round their channel (and the binary value) with the
// channel-number rounding and reach the real-form core operation of an
// analog stem; the text forms read analog channels as reals and binary
// ones as integers.
namespace stems {

template <family>
struct ea {
  static int integer(int channel) noexcept { return core::ea(channel); }
  static double real(int channel) noexcept { return core::ead(channel); }
  static double double_(double channel) noexcept { return core::ead(round_channel(channel)); }
  static const char* text(const char* channel) noexcept {
    const text_arguments a(channel);
    return real_result(core::ead(a.real_channel()));
  }
};

template <family>
struct eb {
  static int integer(int channel) noexcept { return core::eb(channel); }
  static double double_(double channel) noexcept {
    return as_double(core::eb(round_channel(channel)));
  }
  static const char* text(const char* channel) noexcept {
    const text_arguments a(channel);
    return real_result(core::eb(a.integer_channel()));
  }
};

template <family>
struct sa {
  static int integer(int channel, int value) noexcept { return core::sa(channel, value); }
  static double real(int channel, double value) noexcept { return core::sad(channel, value); }
  static double double_(double channel, double value) noexcept {
    return core::sad(round_channel(channel), value);
  }
  static const char* text(const char* channel, const char* value) noexcept {
    const text_arguments a(channel, value);
    return real_result(core::sad(a.real_channel(), a.real_value()));
  }
};

template <family>
struct sb {
  static int integer(int channel, int value) noexcept { return core::sb(channel, value); }
  static double double_(double channel, double value) noexcept {
    return as_double(core::sb(round_channel(channel), round_channel(value)));
  }
  static const char* text(const char* channel, const char* value) noexcept {
    const text_arguments a(channel, value);
    return integer_result(core::sb(a.integer_channel(), a.integer_value()));
  }
};

template <family>
struct rsa {
  static int integer(int channel) noexcept { return core::rsa(channel); }
  static double real(int channel) noexcept { return core::rsad(channel); }
  static double double_(double channel) noexcept { return core::rsad(round_channel(channel)); }
};

template <family>
struct rsb {
  static int integer(int channel) noexcept { return core::rsb(channel); }
  static double double_(double channel) noexcept {
    return as_double(core::rsb(round_channel(channel)));
  }
};

// The name stems: analog ones with an integer and a real list, binary ones
// with one.
using name_list = std::string_view (*)(std::int32_t) noexcept;

template <name_list integer_list, name_list real_list>
struct analog_names {
  static const char* integer(int channel) noexcept { return text_result(integer_list(channel)); }
  static const char* real(int channel) noexcept { return text_result(real_list(channel)); }
  static const char* double_(double channel) noexcept {
    return text_result(real_list(round_channel(channel)));
  }
  static const char* text(const char* channel) noexcept {
    const text_arguments a(channel);
    return text_result(real_list(a.real_channel()));
  }
};

template <name_list list>
struct binary_names {
  static const char* integer(int channel) noexcept { return text_result(list(channel)); }
  static const char* double_(double channel) noexcept {
    return text_result(list(round_channel(channel)));
  }
  static const char* text(const char* channel) noexcept {
    const text_arguments a(channel);
    return text_result(list(a.integer_channel()));
  }
};

template <family>
struct nea : analog_names<core::nea, core::nead> {};
template <family>
struct nsa : analog_names<core::nsa, core::nsad> {};
template <family>
struct neb : binary_names<core::neb> {};
template <family>
struct nsb : binary_names<core::nsb> {};

// ctitre and cdetail answer texts of their own.
template <family>
struct titre {
  static const char* integer() noexcept { return text_result(core::titre()); }
};
template <>
struct titre<family::c> {
  static const char* integer() noexcept { return text_result(core::ctitre()); }
};
template <family>
struct detail {
  static const char* integer() noexcept { return text_result(core::detail()); }
};
template <>
struct detail<family::c> {
  static const char* integer() noexcept { return text_result(core::cdetail()); }
};

template <family>
struct calibration {
  static const char* integer(const char* text) noexcept {
    // Whatever the core makes of the text, it is taken like every text argument.
    const text_arguments a(text);
    return text_result(core::calibration(a.first()));
  }
};

}  // namespace stems

}  // namespace systemepc::boundary

// Every entry point of the list, with the convention of its family. The
// public header declares each one; a definition whose type differs from its
// declaration does not compile, and one without a declaration is refused by
// -Wmissing-declarations.
#define SYSTEMEPC_ENTRY_POINT(name_, family_, stem_, form_, signature_)                       \
  extern "C" SYSTEMEPC_API SYSTEMEPC_RESULT_##signature_ SYSTEMEPC_CONVENTION_##family_ name_ \
      SYSTEMEPC_PARAMETERS_##signature_ noexcept {                                            \
    SYSTEMEPC_SERIALIZED_CALL                                                                 \
    return systemepc::boundary::stems::stem_<systemepc::entry_points::family::family_>::form_ \
        SYSTEMEPC_ARGUMENTS_##signature_;                                                     \
  }                                                                                           \
  static_assert(std::is_same_v<decltype(&name_), SYSTEMEPC_POINTER_TYPE(family_, signature_)>);
#include "entry_points/entry_points.h"
#undef SYSTEMEPC_ENTRY_POINT
