// The floor of a call on Windows: exported functions that do nothing, one
// per signature the benchmark measures, in both conventions, loaded and
// called through a pointer exactly as the driver's entry points are.
#define EMPTY extern "C" __declspec(dllexport)

namespace {
const char no_text[] = "";
}

EMPTY int __stdcall empty_std_int(int channel) { return channel; }
EMPTY int __cdecl empty_c_int(int channel) { return channel; }
EMPTY int __stdcall empty_std_int_int(int channel, int value) { return channel + value; }
EMPTY int __cdecl empty_c_int_int(int channel, int value) { return channel + value; }
EMPTY double __stdcall empty_std_real(int channel) { return channel; }
EMPTY double __cdecl empty_c_real(int channel) { return channel; }
EMPTY const char* __stdcall empty_std_text(int channel) { return no_text + (channel & 0); }
EMPTY const char* __cdecl empty_c_text(int channel) { return no_text + (channel & 0); }
