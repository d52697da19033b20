// The floor of a call: an exported function that does nothing, loaded and
// called through a pointer exactly as the driver's entry points are.
extern "C" __attribute__((visibility("default"))) int systemepc_bench_empty_call(int channel) {
  return channel;
}
