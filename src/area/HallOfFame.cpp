/*
 * Holds one best area per category in a process-wide instance and raises it from two feeds: a
 * played area through Submit, and each save slot's AreaData file through ScanSaveSlots. Both
 * reduce an area to a name, an identifier pair, an average level, a play count and an average play
 * value, and OfferAll hands those same values to each category. Offer rebuilds the holder's score
 * from its stored values with the category's formula, so held and offered scores always compare on
 * one scale.
 */
#include "area/HallOfFame.h"

#include "data/SystemSettings.h"
#include "area/AreaData.h"
#include "area/ByteStream.h"
#include "area/SaveFiles.h"

#include <cstring>
#include <vector>

namespace {

// Category 1 adds plays and average play value, 2 takes the average level, 3 the plays, and any
// other number the average play value; 10 plays averaging 40 score 50 in category 1.
uint32_t Score(int category, uint8_t averageLevel, uint32_t playCount, uint32_t averagePlayValue)
{
    switch (category) {
    case 1:
        return playCount + averagePlayValue; // a 32-bit sum, as the lobby compares it
    case 2:
        return averageLevel;
    case 3:
        return playCount;
    default:
        return averagePlayValue;
    }
}

// Integer division truncates: 7 plays totalling 100 average 14. No plays gives 0 instead of a
// division by zero.
uint32_t AveragePlayValue(uint32_t playCount, uint32_t playTotal)
{
    return playCount == 0 ? 0 : playTotal / playCount;
}

} // namespace

CAreaHallOfFame* GetAreaHallOfFame()
{
    // A function-local static, built on the first call and shared by every caller.
    static CAreaHallOfFame hallOfFame;
    return &hallOfFame;
}

void CAreaHallOfFame::Reset()
{
    for (HallOfFameHolder& holder : m_holders)
        holder = HallOfFameHolder {};
}

bool CAreaHallOfFame::Offer(int category, uint32_t score, const char* name, const uint32_t identifier[2],
    uint8_t averageLevel, uint32_t playCount, uint32_t averagePlayValue)
{
    // Category runs 1-4 and maps to slots 0-3.
    HallOfFameHolder& holder = m_holders[category - 1];
    // A null name is held as an empty string, so the name comparison below never sees null.
    const std::string areaName = name ? name : "";
    bool take = false;
    // An empty place takes the first offer, whatever its score.
    if (!holder.set) {
        take = true;
    } else {
        // The holder keeps no score of its own; it is rebuilt here from the stored fields with the
        // same formula the offer used.
        const uint32_t held = Score(category, holder.averageLevel, holder.playCount, holder.averagePlayValue);
        if (score > held)
            take = true;
        // The same area under a new name keeps its place and shows the new name.
        else if (areaName != holder.name && identifier[0] == holder.identifier[0]
            && identifier[1] == holder.identifier[1] && score >= held)
            take = true;
    }
    if (!take)
        return false;
    // Every field is overwritten, so a renamed area's place fully becomes the new offer.
    holder.set = 1;
    holder.name = areaName;
    holder.identifier[0] = identifier[0];
    holder.identifier[1] = identifier[1];
    holder.averageLevel = averageLevel;
    holder.playCount = playCount;
    holder.averagePlayValue = averagePlayValue;
    return true;
}

bool CAreaHallOfFame::OfferCategory1(const char* name, const uint32_t identifier[2], uint8_t averageLevel,
    uint32_t playCount, uint32_t averagePlayValue)
{
    // The score is computed from the offered values with the same formula Offer applies to the
    // holder.
    return Offer(1, Score(1, averageLevel, playCount, averagePlayValue), name, identifier, averageLevel,
        playCount, averagePlayValue);
}

bool CAreaHallOfFame::OfferCategory2(const char* name, const uint32_t identifier[2], uint8_t averageLevel,
    uint32_t playCount, uint32_t averagePlayValue)
{
    return Offer(2, Score(2, averageLevel, playCount, averagePlayValue), name, identifier, averageLevel,
        playCount, averagePlayValue);
}

bool CAreaHallOfFame::OfferCategory3(const char* name, const uint32_t identifier[2], uint8_t averageLevel,
    uint32_t playCount, uint32_t averagePlayValue)
{
    return Offer(3, Score(3, averageLevel, playCount, averagePlayValue), name, identifier, averageLevel,
        playCount, averagePlayValue);
}

bool CAreaHallOfFame::OfferCategory4(const char* name, const uint32_t identifier[2], uint8_t averageLevel,
    uint32_t playCount, uint32_t averagePlayValue)
{
    return Offer(4, Score(4, averageLevel, playCount, averagePlayValue), name, identifier, averageLevel,
        playCount, averagePlayValue);
}

bool CAreaHallOfFame::OfferAll(const char* name, const uint32_t identifier[2], uint8_t averageLevel,
    uint32_t playCount, uint32_t averagePlayValue)
{
    // Every category is offered, even after one has changed.
    bool changed = OfferCategory1(name, identifier, averageLevel, playCount, averagePlayValue);
    // The call sits to the left of ||, so short-circuiting can never skip it once changed is true.
    changed = OfferCategory2(name, identifier, averageLevel, playCount, averagePlayValue) || changed;
    changed = OfferCategory3(name, identifier, averageLevel, playCount, averagePlayValue) || changed;
    changed = OfferCategory4(name, identifier, averageLevel, playCount, averagePlayValue) || changed;
    return changed;
}

bool CAreaHallOfFame::Submit(const CAreaData& area)
{
    // Copied into an array because the offers take the identifier pair by pointer.
    const uint32_t identifier[2] = { area.identifier[0], area.identifier[1] };
    // The average level is narrowed to 8 bits, the width the holders keep.
    return OfferAll(area.GetName().c_str(), identifier, static_cast<uint8_t>(area.GetAverageLevel()),
        area.playCount, AveragePlayValue(area.playCount, area.playTotal));
}

int32_t CAreaHallOfFame::ScanSaveSlots()
{
    CSystemSettings& settings = GetSystemSettings();
    for (int32_t slot = 0; slot < kSaveSlotCount; ++slot) {
        std::vector<uint8_t> body;
        uint8_t digest[16];
        // A slot whose file fails the checked read is skipped; the digest that read returns is
        // matched against the settings below.
        if (ReadCheckedFileBody(GetAreaDataPath(slot), body, digest) != CheckedReadResult::Ok)
            continue;
        // The body must open with the four bytes AREA; the reader starts just after them.
        if (body.size() < 4 || std::memcmp(body.data(), "AREA", 4) != 0)
            continue;
        {
            // The settings lock is held only for the digest match; the continue inside the block
            // releases it as the guard goes out of scope.
            plat::LockGuard guard(settings.lock);
            if (!settings.MatchAreaDataDigest(slot, digest))
                continue;
        }
        // Fields are read in file order; those not needed are read and dropped so the reader
        // reaches the play counts.
        ByteReader in(body.data() + 4, body.size() - 4);
        uint32_t identifier[2];
        identifier[0] = in.GetU32();
        identifier[1] = in.GetU32();
        std::string name;
        in.GetString(name, in.GetU8());
        // The average level is the sum of twelve level bytes divided by 12, truncated: levels
        // summing 100 give 8.
        uint32_t levelSum = 0;
        for (int i = 0; i < 12; ++i)
            levelSum += in.GetU8();
        for (int i = 0; i < 12; ++i)
            in.GetU32(); // experience
        in.GetU8(); // flags
        uint8_t password[9];
        in.GetBytes(password, sizeof password);
        std::string comment;
        in.GetString(comment, in.GetU8());
        in.GetU8(); // home town
        const uint32_t playCount = in.GetU32();
        const uint32_t playTotal = in.GetU32();
        // Ok is checked once after all the reads; a body that runs short leaves it false and the
        // slot offers nothing.
        if (!in.Ok())
            continue;
        OfferAll(name.c_str(), identifier, static_cast<uint8_t>(levelSum / 12), playCount,
            AveragePlayValue(playCount, playTotal));
    }
    // The result is 1 even when every slot was skipped.
    return 1;
}
