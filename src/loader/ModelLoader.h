#pragma once
// The background loader over the model library's block streams and model reader: the entry points
// that the game flow and the area controller call. The loader's lists and threads (Loader.h,
// LoadList.h) work through the ILoaderBackend seam, which a test replaces; this file gives them the
// real streams and models.
#include <cstdint>

class CModelFile;

// The loader's master thread: 1 when the load succeeded, 0 when it failed. The argument is not used.
uint32_t LoaderMasterThread(void* unused);

// Unloads the models of the last load that the new load list does not name again (see Loader.h).
void UnloadUnwantedObjects(bool force);

// Unloads every model the loader holds and empties the loaded list.
void FreeLoadedObjects();
