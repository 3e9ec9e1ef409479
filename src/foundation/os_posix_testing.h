#pragma once
// Native builds only: lets a test make the heap refuse the calling thread's
// next `count` requests, to reach the out-of-memory paths.
void failNextHeapAllocations(int count);
