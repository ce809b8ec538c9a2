#include "log/LogText.h"
#include <vector>
#include "playback/Player.h"
