// The layer's own side of the call trace of platform_hooks.h: every traced call reports here.
#pragma once

void TracePlatformCall(const char* call);
