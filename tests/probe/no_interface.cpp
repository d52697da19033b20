// A shared library that loads but exports none of the driver's names.
#if defined(_WIN32)
#define EXPORTED __declspec(dllexport)
#else
#define EXPORTED __attribute__((visibility("default")))
#endif

extern "C" EXPORTED int not_a_driver(int x) { return x + 1; }
