#pragma once
// What the interface's input-method windows read of the input method beyond the composition: the
// candidate list, the conversion mode, and the notifications a candidate click sends. SDL reports
// neither candidates nor a conversion mode, so the program's provider has no candidates and derives
// the mode from whether a composition is in progress; a backend that knows more, or a test, installs
// its own.
#include <cstdint>
#include <string>
#include <vector>

// Conversion-mode bits as the mode window reads them.
enum ImeConversionMode : uint32_t {
    IME_CMODE_NATIVE = 0x01,
    IME_CMODE_KATAKANA = 0x02,
    IME_CMODE_FULLSHAPE = 0x08,
    IME_CMODE_ROMAN = 0x10,
    IME_CMODE_NOCONVERSION = 0x100,
};
// The notification that picks a candidate of a list.
constexpr uint32_t NI_SELECTCANDIDATESTR = 0x0010;

struct ImeCandidateList {
    int32_t selection = 0;
    // Code page 932 texts, in the input method's order.
    std::vector<std::string> candidates;
};

class IImeProvider {
public:
    virtual ~IImeProvider() = default;
    // Candidate list 0; false when there is none.
    virtual bool GetCandidateList(ImeCandidateList* out) = 0;
    // False while the input method is closed; otherwise its conversion mode bits.
    virtual bool GetConversionMode(uint32_t* mode) = 0;
    virtual void Notify(uint32_t action, uint32_t index, uint32_t value) = 0;
};

// The installed provider, or the program's own when none is installed (null restores it).
IImeProvider& GetImeProvider();
void SetImeProvider(IImeProvider* provider);
