#pragma once
// The best areas among the 100 save slots in four categories: plays plus average play value, average
// level, plays, average play value. Rebuilt from the save files at every start, raised after every
// play, and sent to the lobby; never saved.
#include <cstdint>
#include <string>

class CAreaData;

struct HallOfFameHolder {
    int32_t set = 0;
    std::string name;
    uint32_t identifier[2] = {};
    uint8_t averageLevel = 0;
    uint32_t playCount = 0;
    uint32_t averagePlayValue = 0;
};

class CAreaHallOfFame {
public:
    static constexpr int kCategoryCount = 4;

    CAreaHallOfFame() = default;
    virtual ~CAreaHallOfFame() = default;

    // Offers the area to all four categories; true when any of them changed.
    bool Submit(const CAreaData& area);
    // Offers every save slot whose AreaData file is sound and matches the digest the system
    // settings hold for it. Returns 1.
    int32_t ScanSaveSlots();

    // One category each: the area takes the place with a greater score, or with an equal score and
    // the holder's identifier under a new name. True when the holder changed.
    bool OfferCategory1(const char* name, const uint32_t identifier[2], uint8_t averageLevel,
        uint32_t playCount, uint32_t averagePlayValue);
    bool OfferCategory2(const char* name, const uint32_t identifier[2], uint8_t averageLevel,
        uint32_t playCount, uint32_t averagePlayValue);
    bool OfferCategory3(const char* name, const uint32_t identifier[2], uint8_t averageLevel,
        uint32_t playCount, uint32_t averagePlayValue);
    bool OfferCategory4(const char* name, const uint32_t identifier[2], uint8_t averageLevel,
        uint32_t playCount, uint32_t averagePlayValue);
    bool OfferAll(const char* name, const uint32_t identifier[2], uint8_t averageLevel, uint32_t playCount,
        uint32_t averagePlayValue);

    // Category 1-4.
    const HallOfFameHolder& Holder(int category) const { return m_holders[category - 1]; }
    void Reset();

private:
    bool Offer(int category, uint32_t score, const char* name, const uint32_t identifier[2],
        uint8_t averageLevel, uint32_t playCount, uint32_t averagePlayValue);

    HallOfFameHolder m_holders[kCategoryCount];
};

CAreaHallOfFame* GetAreaHallOfFame();
