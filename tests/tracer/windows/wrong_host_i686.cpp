// A host that calls one int-argument entry point three times from the
// same call instruction with the wrong convention, in assembly, on a
// scratch area of its own stack so that the drift harms nothing:
//   popping  removes the argument after each call, as for cdecl
//   leaving  leaves it, as for stdcall
// The stack pointer is put back from the frame pointer at the end.
extern "C" void __cdecl tracer_test_three_calls_popping(void* function, int argument);
extern "C" void __cdecl tracer_test_three_calls_leaving(void* function, int argument);

asm(R"(
  .text
  .globl _tracer_test_three_calls_popping
_tracer_test_three_calls_popping:
  pushl %ebp
  movl %esp, %ebp
  pushl %ebx
  pushl %esi
  subl $64, %esp
  movl $3, %esi
0:
  pushl 12(%ebp)
  call *8(%ebp)
  addl $4, %esp
  decl %esi
  jnz 0b
  leal -8(%ebp), %esp
  popl %esi
  popl %ebx
  popl %ebp
  ret

  .globl _tracer_test_three_calls_leaving
_tracer_test_three_calls_leaving:
  pushl %ebp
  movl %esp, %ebp
  pushl %ebx
  pushl %esi
  subl $64, %esp
  movl $3, %esi
1:
  pushl 12(%ebp)
  call *8(%ebp)
  decl %esi
  jnz 1b
  leal -8(%ebp), %esp
  popl %esi
  popl %ebx
  popl %ebp
  ret
)");
