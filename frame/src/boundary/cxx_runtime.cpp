// A driver links no C++ runtime. The one entry into it that the compiler
// may still emit is the slot of a pure virtual function in an abstract
// class's table, which is called only if an object is used while it is
// being built or destroyed: a fault, so it stops the process at once.
extern "C" [[noreturn]] void __cxa_pure_virtual();
extern "C" void __cxa_pure_virtual() { __builtin_trap(); }
