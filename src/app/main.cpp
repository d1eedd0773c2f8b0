#include <cstdio>
int main() { std::puts("holdout: engine core not built yet"); return 0; }
