#pragma once
// The world family (0x7014) as a player client writes and reads it.
#include <cstdint>
#include <string>
#include <vector>

#include "link/Wire.h"

namespace peers {

constexpr uint16_t kWorldFamily = 0x7014;

enum WorldWireCode : int16_t {
    kWdOpen = 304,
    kWdOpenAnswer = 305,
    kWdKindWords = 306,
    kWdChoose = 308,
    kWdClose = 349,
    kWdChosen = 421,
    kWdGo = 422,
    kWdCloseAlt = 423,
    kWdDescribe = 453,
    kWdQuery = 497,
    kWdQueryAnswer = 498,
};

struct WorldWords {
    int32_t id[3] = { 0, 0, 0 };
};

// Client bodies, code included (304, 349, 423 and 453 are the code alone).
Bytes EncodeWorldChoose(const WorldWords& words);
Bytes EncodeWorldChooseOther(int16_t kind, int32_t value);
Bytes EncodeWorldQuery(const WorldWords& words);
Bytes EncodeWorldGo();

// 305: the opener (255 refused) and the status.
bool DecodeWorldOpenAnswer(const Bytes& body, uint8_t& opener, uint8_t& status);
// 421: whether a world exists, with its eight settings.
bool DecodeWorldChosen(const Bytes& body, bool& exists, uint8_t (&settings)[8]);
// 498: the world class and two settings.
bool DecodeWorldQueryAnswer(const Bytes& body, uint8_t& worldClass, uint8_t& a, uint8_t& b);

struct WorldDescription {
    int16_t kind = 0;
    WorldWords words;
    uint32_t value0 = 0;
    std::string text[3];
    uint32_t values[17] = {}; // the record's values 4 to 20
    uint8_t worldClass = 0;
    uint8_t stage = 0;
    int32_t otherValue = 0; // kinds other than 306
};
// 308.
bool DecodeWorldDescription(const Bytes& body, WorldDescription& description);

// The word lists a world is chosen from travel in the game-packet family: 429 asks for the three
// lists' sizes (430), 431 {list, first, last} for their words (432).
constexpr int16_t kWordCountRequest = 429;
constexpr int16_t kWordCounts = 430;
constexpr int16_t kWordListRequest = 431;
constexpr int16_t kWordList = 432;

struct PeerWord {
    int32_t id = 0;
    std::string text; // the display text, without the "%04x" of the word's number
    uint32_t fields[10] = {}; // the record's ten fields after its number
};

Bytes EncodeWordListRequest(int8_t list, int16_t first, int16_t last);
// 430: the sizes of the three lists.
bool DecodeWordCounts(const Bytes& body, uint8_t (&sizes)[3]);
// 432: the list and its words first..last.
bool DecodeWordList(const Bytes& body, int8_t& list, std::vector<PeerWord>& words);

} // namespace peers
