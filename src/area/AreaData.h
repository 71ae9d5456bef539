#pragma once
// The area record: its identity (identifier, name, comment, entry password), the operator's
// choices, the results of play, the word lists, the ranking boards, the worlds and the visitor
// data. A save slot keeps it in two checked files: save/AreaData%02d.dat (everything but the
// visitors) and save/Areakif%02d.dat (the visitor logs, the milestone visitors and the greeting).
#include <cstdint>
#include <string>
#include <vector>

#include "area/AreaWord.h"
#include "area/RankingList.h"
#include "area/VisitorLog.h"
#include "area/WorldLevels.h"
#include "area/WorldSettings.h"
#include "area/WorldSource.h"
#include "data/ReadFailures.h"

class CWorldData;
class CFieldLayout;
class CDungeonLayout;

// The AreaData file counts the worlds in one byte.
constexpr size_t kMaxWorldCount = 255;
constexpr size_t kMaxAreaNameBytes = 255;
constexpr size_t kEntryPasswordSize = 9;

class CAreaData : public IWorldSource {
public:
    CAreaData() = default;
    virtual ~CAreaData();
    CAreaData(const CAreaData&) = delete;
    CAreaData& operator=(const CAreaData&) = delete;

    // A new record: no identity, the built-in words, every level 1, no experience, no worlds, editor
    // byte 3.
    void Reset();
    // Empties the record before a load or its deletion: texts, words, boards, worlds and the visitor
    // data, so that a reused record never carries another area's visitors.
    void Clear();

    // A new identifier from the calendar time and the millisecond clock.
    void MakeIdentifier();
    // Texts are cut on a character boundary to what their length fields can hold.
    void SetName(const char* text);
    void SetComment(const char* text);
    void SetGreeting(const char* text);
    void SetOptionByte(uint8_t town) { homeTown = town; }
    // Up to 8 bytes; the caller sets or clears flag bit 0.
    void SetEntryPassword(const char* text);
    const std::string& GetName() const { return m_name; }
    const std::string& GetComment() const { return m_comment; }
    const std::string& GetGreeting() const { return m_greeting; }

    // Makes and appends a world generated from three word ids; null (nothing added) when the area
    // already holds the most worlds its file can count.
    CWorldData* AddWorld(int32_t id1, int32_t id2, int32_t id3);
    CWorldData* FindWorld(int32_t id1, int32_t id2, int32_t id3, int32_t* index = nullptr) const;
    bool HasWorld(int32_t id1, int32_t id2, int32_t id3) const { return FindWorld(id1, id2, id3) != nullptr; }
    void DeleteWorld(CWorldData* world);
    bool FindWorldByField(const CFieldLayout* field, int32_t* index = nullptr) const;
    bool FindWorldByDungeon(const CDungeonLayout* dungeon, int32_t* index = nullptr) const;
    bool AreAllWorldsPlayable() const;

    // The level indices of a world with these settings (WorldLevels.h).
    static int32_t GetEnemyLevelIndex(int32_t ids[3], uint8_t typeLevel, const WorldSettings& settings,
                                      int32_t tableKind, uint8_t extra, int32_t loaded)
    {
        return ComputeEnemyLevelIndex(ids, typeLevel, settings, tableKind, extra, loaded);
    }
    int32_t GetEnemyIdsForWorld(int32_t ids[3], const WorldSettings& settings, int32_t tableKind, uint8_t extra,
                                int32_t loaded) const;
    static int32_t GetItemTable(const uint32_t** table, int32_t itemCategory, uint8_t typeLevel,
                                const WorldSettings& settings, int32_t tableKind, uint8_t extra)
    {
        return ComputeItemLevelIndex(table, itemCategory, typeLevel, settings, tableKind, extra);
    }

    // The level of a field type; 1 for any other value.
    uint8_t LevelOf(int32_t fieldType) const override;
    const AreaWord* FindWorldWord(int32_t list, int32_t id) const override;
    // The mean of the twelve levels, truncated.
    int32_t GetAverageLevel() const;
    // Counts a play and adds its value unless the total would pass 2^32 - 1.
    void AddPlayResult(uint32_t value);

    // MD5 over the name, comment, home town, editor byte, the words and every world's full feed.
    void ComputeContentDigest(uint8_t out[16]) const;
    void StoreContentDigest();
    bool IsContentChanged() const;
    bool IsContentDigestEmpty() const;
    // Stamps the word digest and every world's full digest; VerifyDigests tells whether they still
    // match, so that nothing changed behind the host's back before it saves.
    void StampDigests();
    bool VerifyDigests() const;

    // The save files of a slot 0-99. SaveAreaData and LoadAreaData take the system-settings lock;
    // SaveAreakif expects the caller to hold it. 1 on success, 0 on failure (GetLoadFailure says why).
    // SaveAreaData writes the slot's two files and system.dat, which records the slot file's digest,
    // as one set: when any of them may not be replaced (CheckSaveSet) it writes none. gamekif.dat is
    // written after them, and its failure is reported without failing the save.
    int32_t SaveAreaData(int32_t slot);
    int32_t SaveAreakif(int32_t slot);
    int32_t LoadAreaData(int32_t slot);
    int32_t LoadAreakif(int32_t slot);
    const std::string& GetLoadFailure() const { return m_failure; }
    // The file and the reason of the last load's failure in words for the log; an empty path when
    // the last LoadAreaData succeeded.
    const FileReadFailure& GetReadFailure() const { return m_readFailure; }

    // The file bodies, for the save code, the tools and the fuzz harnesses. Writing sets flag bit 1
    // from AreAllWorldsPlayable. The readers fail (0) on anything the body cannot hold.
    int32_t WriteAreaDataBody(ByteWriter& out);
    int32_t ReadAreaDataBody(ByteReader& in);
    int32_t WriteAreakifBody(ByteWriter& out) const;
    int32_t ReadAreakifBody(ByteReader& in);

    CAreaWordData& Words() { return m_words; }
    const CAreaWordData& Words() const { return m_words; }
    const std::vector<CWorldData*>& Worlds() const { return m_worlds; }
    CRankingList& Rankings() { return m_rankings; }
    const CRankingList& Rankings() const { return m_rankings; }
    CVisitorLog& VisitorLog1() { return m_visitors1; }
    CVisitorLog& VisitorLog2() { return m_visitors2; }
    CMilestoneVisitorList& Milestones() { return m_milestones; }
    const CVisitorLog& VisitorLog1() const { return m_visitors1; }
    const CVisitorLog& VisitorLog2() const { return m_visitors2; }
    const CMilestoneVisitorList& Milestones() const { return m_milestones; }

    uint32_t identifier[2] = {};
    uint8_t flags = 0; // bit 0: entry password set; bit 1: every world playable
    char entryPassword[kEntryPasswordSize] = {};
    uint32_t homeTown = 0;
    uint32_t playCount = 0;
    uint32_t playTotal = 0;
    uint8_t level[kFieldTypeCount] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    uint32_t experience[kFieldTypeCount] = {};
    uint8_t editorByte = 3;
    uint8_t kifByte = 0;

protected:
    void ClearWorlds();
    // Reads one world block and appends the world; false (nothing appended) when it fails.
    bool ReadWorld(ByteReader& in);

    std::string m_failure;
    FileReadFailure m_readFailure;

private:
    std::string m_name;
    std::string m_comment;
    CAreaWordData m_words;
    CRankingList m_rankings;
    std::vector<CWorldData*> m_worlds;
    uint8_t m_contentDigest[16] = {};
    CVisitorLog m_visitors1;
    CVisitorLog m_visitors2;
    CMilestoneVisitorList m_milestones;
    std::string m_greeting;
};

// The worlds of the online-event area, read from data/OnlineEvent.dat.
class COnlineEventArea : public CAreaData {
public:
    static constexpr const char* kDefaultPath = "data/OnlineEvent.dat";

    ~COnlineEventArea() override = default;
    // Texts empty, home town 0, no boards, no worlds, every level 99; the words stay.
    void Reset();
    // "EVNT", world count (u32), the word block and the world blocks.
    int32_t Save(const std::string& path = kDefaultPath);
    // Appends the words and worlds of the file; worlds read before a failure stay.
    int32_t Load(const std::string& path = kDefaultPath);
    int32_t WriteBody(ByteWriter& out) const;
    int32_t ReadBody(ByteReader& in);
};

// The slot's AreaData file opens, passes its digest check and begins with "AREA".
bool IsAreaDataFileValid(int32_t slot);
// 0 when the slot's files may be written; 1 a file is write-protected, 2 the system data is not
// valid, 3 the save folder is missing.
int32_t CheckAreaSlotWritable(int32_t slot);
int32_t CheckAreakifSlotWritable(int32_t slot);
