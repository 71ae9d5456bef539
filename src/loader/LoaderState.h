#pragma once
// The loader's state, shared by every thread that takes part in a load: the running flag (cleared
// to cancel a load) and the error code of a failed one, both under the loader lock, and the number of
// the current run. The block streams' waits read it through the model library's ILoaderStatus, which
// this state implements.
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

// Makes the block streams' waits see the loader's error code and running flag.
void InstallLoaderStatusForStreams();

// Lets the application core cancel a running load (its stop-area call) through its loader services.
void InstallLoaderServices();
