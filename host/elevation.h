#pragma once

// Administrator rights: the two cached tests and the request that starts an
// elevated copy of the program.

#include "channels/method_channel.h"

bool IsRunningAsAdmin();
bool IsUACEnabled();
bool RelaunchElevated();

// Answers "requestVmxPermission" through `reply`; runs on a worker thread.
void RequestElevation(engine::MethodResult reply);
