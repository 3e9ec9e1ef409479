#pragma once
// Native builds only: lets a test make the calling thread's heap requests
// fail: after `after` more successful ones, the next `count` are refused.
void failHeapAllocations(int after, int count);
