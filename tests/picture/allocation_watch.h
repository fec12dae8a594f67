// Watches the sizes that operator new is asked for, so a test can show that
// a step made no large allocation.
#pragma once

#include <cstddef>

void StartWatchingAllocations();
// The largest single allocation since the start, in bytes.
size_t StopWatchingAllocations();
