#include "Nerumbo.h"

int main(int argc, char** argv)
{
    return RunNerumbo(argc, argv);
}
