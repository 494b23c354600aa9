#include "engine/clock.h"
  #include "stage/z.h"
