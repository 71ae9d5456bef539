#pragma once
// The loader's status, shared by every thread that takes part in a load: the running flag (cleared
// to cancel a load) and the error code of a failed one, both under the loader lock. The block
// streams' waits read them to give up.
#include <cstdint>

void SetLoaderRunning(uint8_t on);  // 1 also clears the error code; 0 cancels a running load
uint8_t IsLoaderRunning();
void SetLoaderError(int32_t code);
int32_t GetLoaderError();

// Records `code` as the loader error and clears the running flag as one step, so that every waiting
// side throws that code. The first failure of a run wins; `run` is the run that failed, and a
// straggler of a run already ended (see BeginLoaderRun) changes nothing.
void StopLoaderWithError(uint32_t run, int32_t code);

// Starts a new loader run (one worker run) and returns its number.
uint32_t BeginLoaderRun();
uint32_t CurrentLoaderRun();
