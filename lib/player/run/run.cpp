// run.cpp -- the run's state, and the run clock read through the program's clock
#include "run/run.h"

#include "run/clock.h"

char programName[PROGRAM_NAME_SIZE];
std::uint32_t serverAddress = 0;
std::uint32_t runStart = 0;
std::uint32_t runNow = 0;
int AstKeys = 0;
std::FILE *consoleOut = stderr;

unsigned char requestKeyByte() { return static_cast<unsigned char>((AstKeys & 0xFF) | KEY_ALWAYS); }

bool runIsOver()
{
    runNow = clockSeconds();
    return runNow - runStart > RUN_SECONDS;
}
