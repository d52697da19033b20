// The measured call on 32-bit x86 Windows, in assembly: no compiler-made
// frame may sit between the pushes and the measurement. The stack pointer
// from before the pushes waits in ebx, which both conventions preserve;
// ebp, preserved too, still reaches this function's own arguments after
// the call, whatever the callee did to the stack.
#include <cstddef>

#include "tracer/measured_call.h"

extern "C" void __cdecl systemepc_tracer_measured_call(void* function, const std::uint32_t* words,
                                                       int count, int returns_double,
                                                       systemepc::tracer::measured_result* out);

static_assert(offsetof(systemepc::tracer::measured_result, stack_delta) == 0 &&
              offsetof(systemepc::tracer::measured_result, integer) == 4 &&
              offsetof(systemepc::tracer::measured_result, real) == 8);

// Arguments: 8(%ebp) function, 12 words, 16 count, 20 returns_double, 24 out.
asm(R"(
  .text
  .globl _systemepc_tracer_measured_call
_systemepc_tracer_measured_call:
  pushl %ebp
  movl %esp, %ebp
  pushl %ebx
  pushl %esi
  pushl %edi
  movl %esp, %ebx
  movl 16(%ebp), %ecx
  movl 12(%ebp), %esi
  leal (%esi,%ecx,4), %esi
0:
  testl %ecx, %ecx
  jz 1f
  subl $4, %esi
  pushl (%esi)
  decl %ecx
  jmp 0b
1:
  call *8(%ebp)
  movl 24(%ebp), %edi
  movl %eax, 4(%edi)
  cmpl $0, 20(%ebp)
  je 2f
  fstpl 8(%edi)
2:
  movl %esp, %eax
  subl %ebx, %eax
  movl %eax, (%edi)
  movl %ebx, %esp
  popl %edi
  popl %esi
  popl %ebx
  popl %ebp
  ret
)");

namespace systemepc::tracer {

bool measured_calls_available() noexcept { return true; }

measured_result call_measured(void* function, const std::uint32_t* words, int count,
                              bool returns_double) noexcept {
  measured_result result;
  systemepc_tracer_measured_call(function, words, count, returns_double ? 1 : 0, &result);
  return result;
}

}  // namespace systemepc::tracer
