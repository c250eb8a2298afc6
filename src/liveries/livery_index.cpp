#include "liveries/livery_index.h"

std::atomic<bool> g_liveriesProcessed{false};
