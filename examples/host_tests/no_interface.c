// A shared library that loads but exports none of the driver's names, for
// the hosts' bad-input cases.
#if defined(_WIN32)
#define EXPORTED __declspec(dllexport)
#else
#define EXPORTED __attribute__((visibility("default")))
#endif

EXPORTED int no_driver_here(int x) { return x - 1; }
