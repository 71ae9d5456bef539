#pragma once
// What the application core asks of the background loader, which lives above it: stopping an area
// cancels a model load still running for it. The loader library installs its implementation in
// g_pLoaderServices when the program starts; without it there is no load to cancel.
class ILoaderServices {
public:
    virtual ~ILoaderServices() = default;
    // Clears the loader's running flag, so every wait of a running load gives up.
    virtual void CancelLoad() = 0;
};

// Installed before the game thread starts; read from the game thread.
inline ILoaderServices* g_pLoaderServices = nullptr;
