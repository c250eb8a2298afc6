#include "traffic_client/rt_client.h"

RtTrafficClient g_rtTrafficClient;
std::atomic<bool> g_rtProfessional{false};
RtWeatherClient g_rtWeatherClient;
