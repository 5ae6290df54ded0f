// Entry point of Tandril.
#include <cstdio>

int main() {
    std::puts("Tandril: the windows are not built yet.");
    return 0;
}
