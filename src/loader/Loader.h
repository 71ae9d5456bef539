#pragma once
// The background loader's threads: the master retries a stalled load, the worker reads every
// requested model through a file-read thread and a gzip thread into the model parser, and the lists
// of LoadList.h record which model belongs to which request.
//
// The threads reach the block streams and the model reader through ILoaderBackend, so a test can run
// them over a stand-in stream and model format; ModelLoader.h's LoaderMasterThread,
// UnloadUnwantedObjects and FreeLoadedObjects pass the real backend to the functions below.
#include <cstdint>
#include <memory>

#include "loader/GzipPorts.h"
#include "loader/LoadList.h"

// A block stream of 4 blocks of 32,768 bytes, with one producer and one consumer thread. Its waits
// throw the loader error, 10 once the loader is stopped, or 7 after 5,000 ms without progress.
class ILoaderStream : public IGzipInput, public IGzipOutput {};

class ILoaderBackend {
public:
    virtual ~ILoaderBackend() = default;
    virtual std::unique_ptr<ILoaderStream> MakeStream() = 0;
    // A model file that will read `input` (it does not own the stream).
    virtual CModelFile* NewModel(ILoaderStream& input) = 0;
    // Parses the model from its stream; may throw an int code.
    virtual void Parse(CModelFile* model) = 0;
    // Unloads and deletes a model; `complete` is false for one whose parse a failure interrupted.
    virtual void Unload(CModelFile* model, bool complete) = 0;
};

// The master thread's body: 1 when the load succeeded, 0 when it failed.
uint32_t RunLoaderMaster(ILoaderBackend& backend);

// One worker run: 0 on success, else the code it failed with.
int32_t RunLoaderWorker(ILoaderBackend& backend);

// Unloads the models of the last load that the new load list does not name again. A common model
// (type 0) is kept even then: it is put back on the new list so that it stays owned by the loader.
// Does nothing when already done for this list, unless `force`.
void UnloadUnwantedObjects(ILoaderBackend& backend, bool force);

// Unloads every model the loader holds and empties the loaded list.
void FreeLoadedObjects(ILoaderBackend& backend);

// The process-wide budget of worker restarts (9): for tests that need a fresh process's budget.
void ResetLoaderRestartBudget();
