#include "app/station_main.h"

int main(int argc, char** argv)
{
    return stationMain(argc, argv);
}
