#include "ui/ime/ImeProvider.h"

#include "app/TextInputManager.h"

namespace {

class CSystemImeProvider final : public IImeProvider {
public:
    bool GetCandidateList(ImeCandidateList*) override { return false; }
    bool GetConversionMode(uint32_t* mode) override
    {
        // Without a report of the mode, a composition in progress stands for the usual Japanese
        // input (native, full-shape, roman) and no composition for direct input.
        if (!HasImeComposition())
            return false;
        *mode = IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE | IME_CMODE_ROMAN;
        return true;
    }
    void Notify(uint32_t action, uint32_t index, uint32_t value) override { NotifyIme(action, index, value); }
};

CSystemImeProvider g_systemProvider;
IImeProvider* g_provider = nullptr;

} // namespace

IImeProvider& GetImeProvider()
{
    return g_provider != nullptr ? *g_provider : g_systemProvider;
}

void SetImeProvider(IImeProvider* provider)
{
    g_provider = provider;
}
