#include "stack_check.h"

namespace systemepc::testing {

extern "C" int __cdecl systemepc_stack_delta(void* function, const std::uint32_t* words, int bytes,
                                             int returns_double);

// The measurement must be made outside any compiler-managed frame: the
// thunk keeps the stack pointer from before the pushes in a callee-saved
// register and restores it after taking the difference.
asm(R"(
  .text
  .globl _systemepc_stack_delta
_systemepc_stack_delta:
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
  cmpl $0, 20(%ebp)
  je 3f
  fstp %st(0)
3:
  movl %esp, %eax
  subl %edi, %eax
  movl %edi, %esp
  popl %ebx
  popl %edi
  popl %esi
  popl %ebp
  ret
)");

bool stack_check_available() { return true; }

int stack_delta(void* function, const std::uint32_t* words, int bytes, bool returns_double) {
  return systemepc_stack_delta(function, words, bytes, returns_double ? 1 : 0);
}

}  // namespace systemepc::testing
