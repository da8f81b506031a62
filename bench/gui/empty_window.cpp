// The floor: the least an FLTK program does to put one window on the
// screen. With a third argument, the window also shows that text in FLTK's
// default font, the floor of a program that draws any text at all (Xft,
// fontconfig and FreeType, which an empty window never starts).
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Window.H>

#include <cstdlib>

int main(int argc, char** argv) {
  const int width = argc > 2 ? std::atoi(argv[1]) : 360;
  const int height = argc > 2 ? std::atoi(argv[2]) : 160;
  Fl_Window window(width, height, "empty");
  if (argc > 3) new Fl_Box(0, 0, width, height, argv[3]);
  window.end();
  window.show();
  return Fl::run();
}
