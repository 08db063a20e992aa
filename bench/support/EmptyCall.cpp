// The floor of a P/Invoke: a native function that does nothing.
extern "C" __attribute__((visibility("default"))) void kal_bench_empty_call() {}
