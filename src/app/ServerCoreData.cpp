// The core's data services: texts, the pack, the item and enemy lists, the NG words, the data-file
// check and the server name.
#include "app/ServerCore.h"
#include "data/CheckedFile.h"
#include "data/LevelTables.h"
#include "data/NGWordList.h"
#include "data/PackArchive.h"
#include "data/ProfileSettings.h"
#include "data/ReadFailures.h"
#include "data/SystemSettings.h"
#include "data/TextTable.h"

#include "platform/Cp932.h"
#include "platform/File.h"

#include <cstdio>
#include <cstring>

namespace {

// What a failure means, for when data/text.bin cannot give its own text. Our words, not the table's.
const char* BuiltInReason(int32_t number)
{
    switch (number) {
    case TEXT_BAD_PORT:
        return "PORT in profile.ini must lie between 20000 and 20100";
    case TEXT_NO_DISPLAY_MODE:
        return "no display mode could be set";
    case TEXT_NO_WINDOW_OR_TEXTURE:
        return "the display cannot show the program";
    case TEXT_PACK_NOT_OPENED:
        return "data/pack.bin cannot be opened";
    case TEXT_PACK_DIGEST:
        return "data/pack.bin is damaged (its digest does not match)";
    case TEXT_PACK_NOT_PACK:
        return "data/pack.bin is not a pack archive";
    case TEXT_ITEM_LIST_MISSING:
        return "an item list is missing from data/pack.bin";
    case TEXT_ENEMY_LIST_MISSING:
        return "the enemy list is missing from data/pack.bin";
    case TEXT_NG_WORDS:
        return "the NG-word list cannot be loaded from data/pack.bin";
    case TEXT_SYSTEM_TEXTURES:
        return "the system textures cannot be loaded";
    case TEXT_VERTEX_BUFFER:
        return "a vertex buffer cannot be made";
    case TEXT_INDEX_BUFFER:
        return "the quad index buffer cannot be made";
    case TEXT_DATA_FILE_MISSING:
        return "a data file is missing: %s";
    case TEXT_DATA_FILE_CHANGED:
        return "a data file has been changed: %s";
    case TEXT_SETTINGS_DAMAGED:
        return "system.dat is damaged (its digest does not match)";
    case TEXT_SETTINGS_NOT_MADE:
        return "system.dat cannot be made";
    case 66:
        return "the save slot cannot be loaded";
    case 67:
        return "the online events cannot be loaded";
    case 68:
        return "the save slot holds no area";
    case 70:
        return "the first word list of the area is empty";
    case 71:
        return "the second word list of the area is empty";
    case 72:
        return "the third word list of the area is empty";
    case 73:
        return "not every world of the area can be played";
    default:
        return "the program cannot go on";
    }
}

// Puts `path` in place of each "%s" of a text from the table ("%%" gives '%'); any other '%' stays
// as it is, so a text can never make the formatting read arguments that are not there.
std::string FormatWithPath(const char* format, const std::string& path)
{
    std::string out;
    for (const char* p = format; *p != '\0';) {
        const char* next = plat::NextChar(p);
        if (p[0] == '%' && p[1] == 's') {
            out += path;
            next = p + 2;
        } else if (p[0] == '%' && p[1] == '%') {
            out += '%';
            next = p + 2;
        } else {
            out.append(p, static_cast<size_t>(next - p));
        }
        p = next;
    }
    return out;
}

} // namespace

const char* CServerCore::GetText(int32_t number) const
{
    if (!m_textTable || number < 0 || number >= m_textTable->GetCount())
        return nullptr;
    const char* text = m_textTable->Get(number);
    return text != nullptr && *text != '\0' ? text : nullptr;
}

std::string CServerCore::GetTextOrNumber(int32_t number) const
{
    if (const char* text = GetText(number))
        return text;
    return DescribeText(number);
}

std::string DescribeText(int32_t number)
{
    CTextTable* table = CTextTable::GetInstance();
    if (table != nullptr && number >= 0 && number < table->GetCount()) {
        const char* text = table->Get(number);
        if (text != nullptr && *text != '\0')
            return text;
    }
    return std::string(BuiltInReason(number)) + " (message " + std::to_string(number) + ")";
}

void CServerCore::SetErrorTextNumber(int32_t number)
{
    if (const char* text = GetText(number)) {
        SetErrorText(text);
        return;
    }
    SetErrorText("Start-up failed: " + std::string(BuiltInReason(number)) + " (message "
        + std::to_string(number) + "; data/text.bin could not be read).");
}

int32_t CServerCore::StartTextsAndPort()
{
    // The load's result is not tested: without texts the program still starts, and failures then
    // show their built-in explanations.
    m_textTable = std::make_unique<CTextTable>();
    m_textTable->Load(m_directory + "/data/text.bin");
    if (!m_portRead || m_port < 20000 || m_port > 20100) {
        SetErrorTextNumber(TEXT_BAD_PORT);
        return 0;
    }
    return 1;
}

int32_t CServerCore::StartPackAndLists()
{
    m_pack = std::make_unique<CPackArchive>();
    const std::string packPath = m_directory + "/data/pack.bin";
    int result = m_pack->Open(packPath);
    // A pack that stands there but cannot be opened is named with the system's reason: text 4 says
    // only that it could not be opened.
    const plat::FileRefusal& refusal = m_pack->GetOpenRefusal();
    if (result == CPackArchive::kOpenMissing && refusal.Unreadable()) {
        SetErrorText(DescribeReadFailure(packPath, refusal.reason));
        return 0;
    }
    if (result != CPackArchive::kOpenOk) {
        SetErrorTextNumber(result == CPackArchive::kOpenMissing ? TEXT_PACK_NOT_OPENED
                : result == CPackArchive::kOpenBadDigest        ? TEXT_PACK_DIGEST
                                                                : TEXT_PACK_NOT_PACK);
        return 0;
    }
    SetPackArchive(m_pack.get());
    if (!LoadItemLists()) {
        SetErrorTextNumber(TEXT_ITEM_LIST_MISSING);
        return 0;
    }
    if (!LoadEnemyList()) {
        SetErrorTextNumber(TEXT_ENEMY_LIST_MISSING);
        return 0;
    }
    if (!GetNGWordList().Load(*m_pack)) {
        SetErrorTextNumber(TEXT_NG_WORDS);
        return 0;
    }
    return 1;
}

// A list entry shorter than its tables counts as missing: copying a fixed count from it would read
// past its end. Tables loaded before the failing entry keep their new values.
int32_t CServerCore::LoadItemLists()
{
    if (!m_pack)
        return 0;
    LoadedLevelTables& tables = GetLoadedLevelTables();
    const size_t kSix = static_cast<size_t>(kLevelTableKinds) * kLevelCount;
    return ReadPackInt32List(*m_pack, "ItemBreakObject.lst", &tables.breakObject[0][0], kSix)
        && ReadPackInt32List(*m_pack, "ItemIdolSub.lst", tables.idolSub, kLevelCount)
        && ReadPackInt32List(*m_pack, "ItemIdol.lst", &tables.idol[0][0], kSix)
        && ReadPackInt32List(*m_pack, "ItemSpecial.lst", &tables.special[0][0], kSix);
}

int32_t CServerCore::LoadEnemyList()
{
    if (!m_pack)
        return 0;
    const size_t kSix = static_cast<size_t>(kLevelTableKinds) * kLevelCount;
    return ReadPackInt32List(*m_pack, "Enemy.lst", &GetLoadedLevelTables().enemy[0][0], kSix);
}

int32_t CServerCore::CheckDataFiles(const DataFileDigest* table, size_t count)
{
    FileReadFailure failed;
    DataFileCheck check = CheckDataFileDigests(m_directory + "/data", table, count, &failed);
    if (check == DataFileCheck::kOk)
        return 1;
    // A file that stands there but cannot be opened is neither missing nor changed: it is named with
    // the system's reason, as an unreadable settings or slot file is.
    if (check == DataFileCheck::kUnreadable) {
        m_dataFileText = DescribeReadFailure(failed.path, failed.reason);
        return 0;
    }
    const std::string& path = failed.path;
    int32_t number = check == DataFileCheck::kMissing ? TEXT_DATA_FILE_MISSING : TEXT_DATA_FILE_CHANGED;
    // The core's own table, else the registered one (the boot loader may run before the core's).
    const char* format = GetText(number);
    if (format == nullptr)
        format = ::GetText(number);
    if (format == nullptr || *format == '\0')
        format = BuiltInReason(number);
    m_dataFileText = FormatWithPath(format, path);
    return 0;
}

int32_t CServerCore::CheckHeadlessTexts()
{
    // A damaged table's own texts cannot be trusted to say so: the built-in words name the file.
    const std::string textPath = m_directory + "/data/text.bin";
    CCheckedFile texts;
    if (!texts.Open(textPath, 0)) {
        // Something that is not a regular file has taken the table's place: it is not missing; nor
        // is a file that stands there and cannot be opened, which is named with the reason.
        const plat::FileRefusal& refusal = texts.GetOpenRefusal();
        if (refusal.Unreadable()) {
            SetErrorText(DescribeReadFailure(textPath, refusal.reason));
            return 0;
        }
        const int32_t number = refusal.notRegular ? TEXT_DATA_FILE_CHANGED : TEXT_DATA_FILE_MISSING;
        SetErrorText(FormatWithPath(BuiltInReason(number), textPath));
        return 0;
    }
    if (!texts.VerifyDigest() || m_textTable == nullptr || m_textTable->GetCount() == 0) {
        SetErrorText(FormatWithPath(BuiltInReason(TEXT_DATA_FILE_CHANGED), textPath));
        return 0;
    }
    return 1;
}

int32_t CServerCore::SetServerNameIfEmpty(const char* name)
{
    CSystemSettings& settings = GetSystemSettings();
    plat::LockGuard lock(settings.lock);
    if (settings.HasServerName())
        return 0;
    settings.SetServerName(name);
    return settings.Save() ? 1 : 2;
}

void CServerCore::ReleaseData()
{
    SetPackArchive(nullptr);
    m_pack.reset();
    if (m_textTable) {
        m_textTable->FreeAll();
        m_textTable.reset();
    }
}
