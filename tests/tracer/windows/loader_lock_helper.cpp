// A DLL that calls the tracer from its DllMain, under the loader's lock,
// while another thread of the host makes the tracer's first call (which
// loads the driver, and so waits for that lock): it lets that thread go
// (the event "systemepc_tracer_test_go"), gives it time to reach the
// driver's load, then calls the tracer's ea(1), whose answer it keeps.
#include <windows.h>

extern "C" {
__declspec(dllexport) int helper_answer = -1;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID);

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  HANDLE go = OpenEventA(EVENT_MODIFY_STATE, FALSE, "systemepc_tracer_test_go");
  HMODULE tracer = GetModuleHandleA(TRACER_FILE);
  if (go == nullptr || tracer == nullptr) return TRUE;
  using ea_type = int(__stdcall*)(int);
  const auto ea = reinterpret_cast<ea_type>(reinterpret_cast<void*>(GetProcAddress(tracer, "ea")));
  SetEvent(go);
  CloseHandle(go);
  Sleep(500);
  if (ea != nullptr) helper_answer = ea(1);
  return TRUE;
}
