#include <vector>
#include "formats/x.h"
#include "engine/y.h"
#include "clock_local.h"
