#include "sim_link/user_aircraft.h"

std::atomic<bool> g_userOnGround{false};
