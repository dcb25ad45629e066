// main.cpp -- entry point of asteroids-player
#include "mainloop/mainloop.h"

int main(int argc, char **argv) { return playerMain(argc, argv); }
