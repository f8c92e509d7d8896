#include "Nerumbo.h"

int main(int argc, char** argv)
{
    return nerumbo::RunNerumbo(argc, argv);
}
