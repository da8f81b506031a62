// Stands for the product's setup program in the Wine journeys: leaves a file
// in the folder it was started in, so a test sees that readyscan started it.
#include <cstdio>

int main() {
  std::FILE* mark = std::fopen("setup-started.txt", "w");
  if (!mark) return 1;
  std::fputs("started\n", mark);
  return std::fclose(mark) == 0 ? 0 : 1;
}
