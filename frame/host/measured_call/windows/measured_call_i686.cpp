// 32-bit x86 Windows: the thunk that pushes the words, calls and measures.
#include "measured_call/measured_call.h"

#include <cstddef>

namespace systemepc::host {

extern "C" void __cdecl systemepc_measured_call(void* function, const std::uint32_t* words,
                                                int bytes, int returns_double, measured_call* out);

// The measurement must be made outside any compiler-managed frame: the
// thunk keeps the stack pointer from before the pushes in a callee-saved
// register and restores it after taking the difference. The frame pointer
// is callee-saved in both conventions, so the out pointer is read through
// it after the call whatever the callee did to the stack.
static_assert(offsetof(measured_call, stack_delta) == 0 && offsetof(measured_call, integer) == 4 &&
              offsetof(measured_call, real) == 8);
asm(R"(
  .text
  .globl _systemepc_measured_call
_systemepc_measured_call:
  pushl %ebp
  movl %esp, %ebp
  pushl %esi
  pushl %edi
  pushl %ebx
  movl 12(%ebp), %esi
  movl 16(%ebp), %ecx
  movl %esp, %edi
1:
  testl %ecx, %ecx
  jz 2f
  subl $4, %ecx
  pushl (%esi,%ecx)
  jmp 1b
2:
  movl 8(%ebp), %eax
  call *%eax
  movl 24(%ebp), %ecx
  movl %eax, 4(%ecx)
  cmpl $0, 20(%ebp)
  je 3f
  fstpl 8(%ecx)
3:
  movl %esp, %eax
  subl %edi, %eax
  movl %eax, 0(%ecx)
  movl %edi, %esp
  popl %ebx
  popl %edi
  popl %esi
  popl %ebp
  ret
)");

bool measured_calls_available() { return true; }

measured_call call_measured_words(void* function, const std::uint32_t* words, int bytes,
                                  bool returns_double) {
  measured_call result;
  systemepc_measured_call(function, words, bytes, returns_double ? 1 : 0, &result);
  return result;
}

}  // namespace systemepc::host
