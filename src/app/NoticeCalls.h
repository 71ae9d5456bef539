#pragma once
// The UI-queue post of the operator's notice queue, for code that runs off the rendering thread
// (the start-up passes over the saved areas).

// Queues a three-line notice, or the two-line form when line2 is null. Each text is cut on a
// character boundary to a third of the record. True when the call was queued.
bool PostNotice(const char* areaName, const char* line1, const char* line2);
