// The shop file generator of the hot-path benchmarks, built into this program too.
#include "../perf/shop_file.cpp"
