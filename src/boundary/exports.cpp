// The 99 entry points. Each family member of a stem is made from one
// description; every entry point converts its arguments, calls one core
// operation and converts the result. Nothing here throws (the library is
// built without exceptions), so only the documented result crosses.
#include "systemepc.h"

#include "boundary/library.h"
#include "boundary/rounding.h"
#include "textnum/textnum.h"

namespace {

using systemepc::boundary::round_channel;
using systemepc::boundary::the_library;
using systemepc::pcsystem::pc_system;
namespace textnum = systemepc::textnum;

pc_system& core() noexcept { return the_library().system; }

const char* text_result(std::string_view text) noexcept {
  return systemepc::boundary::the_results().store(text);
}

double as_double(std::int32_t value) noexcept { return static_cast<double>(value); }

// The text forms. Each reads its arguments into private copies, converts
// them, calls the core operation once, then writes its result string.
class text_call {
 public:
  explicit text_call(const char* first, const char* second = nullptr) noexcept
      : first_(the_library().first_argument.copy(first)),
        second_(the_library().second_argument.copy(second)) {}
  text_call(const text_call&) = delete;
  text_call& operator=(const text_call&) = delete;
  ~text_call() {
    the_library().first_argument.done();
    the_library().second_argument.done();
  }

  // Channels of the analog stems are reals, rounded to nearest even.
  std::int32_t real_channel() const noexcept {
    return textnum::round_text_channel(textnum::read_real(first_));
  }
  // Channels and values of the binary stems are integers, low 32 bits.
  std::int32_t integer_channel() const noexcept { return low_32(textnum::read_integer(first_)); }
  std::int32_t integer_value() const noexcept { return low_32(textnum::read_integer(second_)); }
  double real_value() const noexcept { return textnum::read_real(second_); }

  static const char* real_result(double value) noexcept {
    char* out = systemepc::boundary::the_results().data();
    textnum::write_real(static_cast<float>(value), out);
    return out;
  }
  static const char* integer_result(std::int32_t value) noexcept {
    char* out = systemepc::boundary::the_results().data();
    textnum::write_integer(value, out);
    return out;
  }

 private:
  static std::int32_t low_32(std::int64_t v) noexcept {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
  }
  const char* first_;
  const char* second_;
};

const char* ead_text(const char* channel) noexcept {
  const text_call call(channel);
  return text_call::real_result(core().ead(call.real_channel()));
}
const char* eb_text(const char* channel) noexcept {
  const text_call call(channel);
  return text_call::real_result(pc_system::eb(call.integer_channel()));
}
const char* sad_text(const char* channel, const char* value) noexcept {
  const text_call call(channel, value);
  return text_call::real_result(core().sad(call.real_channel(), call.real_value()));
}
const char* sb_text(const char* channel, const char* value) noexcept {
  const text_call call(channel, value);
  return text_call::integer_result(
      core().binary_output_set(call.integer_channel(), call.integer_value()));
}
template <std::string_view (*name)(std::int32_t)>
const char* real_channel_name_text(const char* channel) noexcept {
  const text_call call(channel);
  return text_result(name(call.real_channel()));
}
template <std::string_view (*name)(std::int32_t)>
const char* integer_channel_name_text(const char* channel) noexcept {
  const text_call call(channel);
  return text_result(name(call.integer_channel()));
}

const char* calibration_text(const char* text) noexcept {
  // The text has no effect, but is taken like every text argument.
  const text_call call(text);
  return text_result(core().calibration());
}

}  // namespace

// The unprefixed, c and std members of one operation.
#define SYSTEMEPC_FAMILIES(result, stem, params, ...)                                         \
  extern "C" SYSTEMEPC_API result SYSTEMEPC_STD stem params noexcept { return __VA_ARGS__; }  \
  extern "C" SYSTEMEPC_API result SYSTEMEPC_C c##stem params noexcept { return __VA_ARGS__; } \
  extern "C" SYSTEMEPC_API result SYSTEMEPC_STD std##stem params noexcept { return __VA_ARGS__; }

// The c and std members of an operation that has no unprefixed name.
#define SYSTEMEPC_PREFIXED(result, stem, params, ...)                                         \
  extern "C" SYSTEMEPC_API result SYSTEMEPC_C c##stem params noexcept { return __VA_ARGS__; } \
  extern "C" SYSTEMEPC_API result SYSTEMEPC_STD std##stem params noexcept { return __VA_ARGS__; }

// Integer and real forms: the core operations themselves.
SYSTEMEPC_FAMILIES(int, ea, (int channel), core().ea(channel))
SYSTEMEPC_FAMILIES(double, ead, (int channel), core().ead(channel))
SYSTEMEPC_FAMILIES(int, eb, (int channel), pc_system::eb(channel))
SYSTEMEPC_FAMILIES(int, sa, (int channel, int value), core().sa(channel, value))
SYSTEMEPC_FAMILIES(double, sad, (int channel, double value), core().sad(channel, value))
SYSTEMEPC_PREFIXED(int, sb, (int channel, int value), core().binary_output_set(channel, value))
SYSTEMEPC_FAMILIES(int, rsa, (int channel), core().rsa(channel))
SYSTEMEPC_FAMILIES(double, rsad, (int channel), core().rsad(channel))
SYSTEMEPC_FAMILIES(int, rsb, (int channel), core().rsb(channel))
SYSTEMEPC_FAMILIES(const char*, nea, (int channel), text_result(pc_system::nea(channel)))
SYSTEMEPC_FAMILIES(const char*, nead, (int channel), text_result(pc_system::nead(channel)))
SYSTEMEPC_FAMILIES(const char*, neb, (int channel), text_result(pc_system::neb(channel)))
SYSTEMEPC_FAMILIES(const char*, nsa, (int channel), text_result(pc_system::nsa(channel)))
SYSTEMEPC_FAMILIES(const char*, nsad, (int channel), text_result(pc_system::nsad(channel)))
SYSTEMEPC_FAMILIES(const char*, nsb, (int channel), text_result(pc_system::nsb(channel)))
SYSTEMEPC_FAMILIES(const char*, calibration, (const char* text), calibration_text(text))

// Identification: ctitre and cdetail answer texts of their own.
extern "C" SYSTEMEPC_API const char* SYSTEMEPC_STD titre() noexcept {
  return text_result(pc_system::titre());
}
extern "C" SYSTEMEPC_API const char* SYSTEMEPC_STD stdtitre() noexcept {
  return text_result(pc_system::titre());
}
extern "C" SYSTEMEPC_API const char* SYSTEMEPC_C ctitre() noexcept {
  return text_result(pc_system::ctitre());
}
extern "C" SYSTEMEPC_API const char* SYSTEMEPC_STD detail() noexcept {
  return text_result(pc_system::detail());
}
extern "C" SYSTEMEPC_API const char* SYSTEMEPC_STD stddetail() noexcept {
  return text_result(pc_system::detail());
}
extern "C" SYSTEMEPC_API const char* SYSTEMEPC_C cdetail() noexcept {
  return text_result(pc_system::cdetail());
}

// Double forms: channels (and the binary value) through the channel-number
// rounding; the analog stems reach the real-form operations.
SYSTEMEPC_FAMILIES(double, eadouble, (double channel), core().ead(round_channel(channel)))
SYSTEMEPC_FAMILIES(double, ebdouble, (double channel),
                   as_double(pc_system::eb(round_channel(channel))))
SYSTEMEPC_FAMILIES(double, sadouble, (double channel, double value),
                   core().sad(round_channel(channel), value))
SYSTEMEPC_FAMILIES(double, sbdouble, (double channel, double value),
                   as_double(core().binary_output_set(round_channel(channel),
                                                      round_channel(value))))
SYSTEMEPC_FAMILIES(double, rsadouble, (double channel), core().rsad(round_channel(channel)))
SYSTEMEPC_FAMILIES(double, rsbdouble, (double channel),
                   as_double(core().rsb(round_channel(channel))))
SYSTEMEPC_FAMILIES(const char*, neadouble, (double channel),
                   text_result(pc_system::nead(round_channel(channel))))
SYSTEMEPC_FAMILIES(const char*, nebdouble, (double channel),
                   text_result(pc_system::neb(round_channel(channel))))
SYSTEMEPC_FAMILIES(const char*, nsadouble, (double channel),
                   text_result(pc_system::nsad(round_channel(channel))))
SYSTEMEPC_FAMILIES(const char*, nsbdouble, (double channel),
                   text_result(pc_system::nsb(round_channel(channel))))

// Text forms, in the c and std families only.
SYSTEMEPC_PREFIXED(const char*, eadstr, (const char* channel), ead_text(channel))
SYSTEMEPC_PREFIXED(const char*, ebstr, (const char* channel), eb_text(channel))
SYSTEMEPC_PREFIXED(const char*, sadstr, (const char* channel, const char* value),
                   sad_text(channel, value))
SYSTEMEPC_PREFIXED(const char*, sbstr, (const char* channel, const char* value),
                   sb_text(channel, value))
SYSTEMEPC_PREFIXED(const char*, neadstr, (const char* channel),
                   real_channel_name_text<&pc_system::nead>(channel))
SYSTEMEPC_PREFIXED(const char*, nebstr, (const char* channel),
                   integer_channel_name_text<&pc_system::neb>(channel))
SYSTEMEPC_PREFIXED(const char*, nsadstr, (const char* channel),
                   real_channel_name_text<&pc_system::nsad>(channel))
SYSTEMEPC_PREFIXED(const char*, nsbstr, (const char* channel),
                   integer_channel_name_text<&pc_system::nsb>(channel))
