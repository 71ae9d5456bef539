// Text description to model file. Written from the format description alone, not from the reader.
#include "qms/Qms.h"
#include "qms/QmsWriterImpl.h"

namespace qms::detail {

// Hands out the current line's tokens paired with their quoted flags and moves to the next line;
// callers check AtEnd first, and multi-line statements call it repeatedly to consume their body
// lines.
std::vector<Tok> Writer::Next()
{
    const Line& l = (*m_lines)[m_pos++];
    std::vector<Tok> t;
    for (size_t i = 0; i < l.tokens.size(); ++i)
        t.push_back({l.tokens[i], l.quoted[i]});
    return t;
}

// Appends a name to the entry table and returns its index; the 30-character limit matches the
// 30-byte name field Finish writes. emplace keeps an existing mapping, so a repeated name adds a
// second entry while Ref keeps resolving to the first.
uint32_t Writer::NewEntry(const std::string& name, uint32_t sub)
{
    if (name.size() > 30)
        throw Error("object names hold at most 30 characters: '" + name + "'");
    uint32_t index = uint32_t(m_entries.size());
    m_entries.push_back({name, sub});
    m_byName.emplace(name, index);
    return index;
}

// Turns a reference token into an entry index: bare '-' is 0, bare '@N' is the number N itself
// (for example '@5' writes 5), and any other text, quoted or not, is looked up by name and added
// as a new entry with sub 0 on first use. Quoting lets a name be spelled '-' or start with '@'.
uint32_t Writer::Ref(const Tok& t)
{
    if (!t.quoted && t.text == "-")
        return 0;
    if (!t.quoted && !t.text.empty() && t.text[0] == '@')
        return U(Tok{t.text.substr(1), false});
    auto it = m_byName.find(t.text);
    if (it != m_byName.end())
        return it->second;
    return NewEntry(t.text, 0);
}

// Writes the 8-byte chunk header with a zero length and returns the offset of that length word for
// EndChunk, which patches it with the bytes written after the header; a chunk holding two words
// gets length 8.
size_t Writer::BeginChunk(uint16_t type)
{
    m_body.U16(type);
    m_body.U16(0);
    size_t at = m_body.Size();
    m_body.U32(0);
    return at;
}

void Writer::EndChunk(size_t at) { m_body.PatchU32(at, uint32_t(m_body.Size() - at - 4)); }

void Writer::Run(const std::vector<Line>& lines)
{
    m_lines = &lines;
    while (!AtEnd()) {
        // The line number is taken before Next advances m_pos, because hitmesh and animation
        // statements consume further lines and errors should name the line that opened them.
        int number = (*m_lines)[m_pos].number;
        try {
            Statement(Next());
        } catch (const Error& e) {
            throw Error("line " + std::to_string(number) + ": " + e.what());
        }
    }
    // The file statement can sit anywhere before 'end', since only 'trailer' is accepted after it.
    if (m_fileName.empty())
        throw Error("the description names no file ('file NAME')");
    if (!m_ended)
        throw Error("the description has no 'end' statement");
}

// Dispatches on the first token, which always exists because SplitLines drops empty lines; the
// table is built once on first call. chunk1000 and chunk1200 share one handler that tells them
// apart by that token.
void Writer::Statement(const std::vector<Tok>& t)
{
    using Handler = void (Writer::*)(const std::vector<Tok>&);
    static const std::map<std::string, Handler> kHandlers = {
        {"file", &Writer::StFile},
        {"version", &Writer::StVersion},
        {"framebound", &Writer::StFramebound},
        {"lead", &Writer::StLead},
        {"words", &Writer::StWords},
        {"subfile", &Writer::StSubfile},
        {"entry", &Writer::StEntry},
        {"hook", &Writer::StHook},
        {"end", &Writer::StEnd},
        {"trailer", &Writer::StTrailer},
        {"object", &Writer::StObject},
        {"external", &Writer::StExternal},
        {"extras", &Writer::StExtras},
        {"material", &Writer::StMaterial},
        {"texture", &Writer::StTexture},
        {"palette", &Writer::StPalette},
        {"camera", &Writer::StCamera},
        {"light", &Writer::StLight},
        {"model", &Writer::StModel},
        {"clump", &Writer::StClump},
        {"bounds", &Writer::StBounds},
        {"dummy", &Writer::StDummy},
        {"sequence", &Writer::StSequence},
        {"chunk1000", &Writer::StValueList},
        {"chunk1200", &Writer::StValueList},
        {"chunk1100", &Writer::StChunk1100},
        {"point", &Writer::StPoint},
        {"placement", &Writer::StPlacement},
        {"slots", &Writer::StSlots},
        {"slotvalues", &Writer::StSlotvalues},
        {"link", &Writer::StLink},
        {"chunk2200", &Writer::StChunk2200},
        {"raw", &Writer::StRaw},
        {"hitmesh", &Writer::HitMesh},
        {"animation", &Writer::Animation},
    };
    const std::string& k = t[0].text;
    // Once 'end' has written its chunk, only trailer words may follow it.
    if (m_ended && k != "trailer")
        throw Error("statements after 'end'");
    auto it = kHandlers.find(k);
    if (it == kHandlers.end())
        throw Error("unknown statement '" + k + "'");
    (this->*it->second)(t);
}

void Writer::StFile(const std::vector<Tok>& t)
{
    Need(t, 1);
    // 31 characters keep the name within the 32-byte field Finish writes.
    if (t[1].text.size() > 31)
        throw Error("file names hold at most 31 characters");
    m_fileName = t[1].text;
}

// The version decides the layout of later object, texture and palette chunks, so it has to come
// before them; chunks written earlier keep the layout of the version then in force.
void Writer::StVersion(const std::vector<Tok>& t)
{
    Need(t, 1);
    m_version = U(t[1]);
}

void Writer::StFramebound(const std::vector<Tok>& t)
{
    Need(t, 1);
    m_frameBound = U(t[1]);
}

void Writer::StLead(const std::vector<Tok>& t)
{
    Need(t, 3);
    // Three words that Finish writes at the very start of the file.
    for (int i = 0; i < 3; ++i)
        m_lead[i] = U(t[1 + i]);
}

void Writer::StWords(const std::vector<Tok>& t)
{
    // Any number of header words; Finish writes their count before them.
    for (size_t i = 1; i < t.size(); ++i)
        m_headerWords.push_back(U(t[i]));
}

void Writer::StSubfile(const std::vector<Tok>& t)
{
    Need(t, 1);
    if (t[1].text.size() > 31)
        throw Error("sub-file names hold at most 31 characters");
    m_subFiles.push_back(t[1].text);
}

void Writer::StEntry(const std::vector<Tok>& t)
{
    // Declares an entry with an explicit sub index; to keep that index and sub it must come before
    // any reference to the name, since Ref creates an entry on first use.
    Need(t, 1);
    Args a(t, 2, {{"sub", 1}});
    NewEntry(t[1].text, a.Has("sub") ? U(a.Get("sub")[0]) : 0);
}

void Writer::StHook(const std::vector<Tok>&)
{
    // A type 0x0003 chunk with an empty body, so its length is 0.
    EndChunk(BeginChunk(0x0003));
}

void Writer::StEnd(const std::vector<Tok>& t)
{
    size_t at = BeginChunk(0x0005);
    // The one word defaults to 1 when no value is given.
    m_body.U32(t.size() > 1 ? U(t[1]) : 1);
    EndChunk(at);
    m_ended = true;
}

void Writer::StTrailer(const std::vector<Tok>& t)
{
    // Words go straight into the body with no chunk header, after the end chunk; this is the only
    // statement accepted there.
    for (size_t i = 1; i < t.size(); ++i)
        m_body.U32(U(t[i]));
}

void Writer::StObject(const std::vector<Tok>& t)
{
    Need(t, 1);
    Args a(t, 2, {{"parent", 1}, {"model", 1}, {"model2", 1}});
    size_t at = BeginChunk(0x0100);
    m_body.U32(Ref(t[1]));
    m_body.U32(a.Has("parent") ? Ref(a.Get("parent")[0]) : 0);
    m_body.U32(a.Has("model") ? Ref(a.Get("model")[0]) : 0);
    // The fourth word exists only from version 150 on; asking for model2 earlier is refused rather
    // than dropped.
    if (m_version >= 150)
        m_body.U32(a.Has("model2") ? Ref(a.Get("model2")[0]) : 0);
    else if (a.Has("model2"))
        throw Error("'model2' needs version 150 or later");
    EndChunk(at);
}

void Writer::StExternal(const std::vector<Tok>& t)
{
    Need(t, 1);
    Args a(t, 2, {{"parent", 1}, {"target", 1}});
    size_t at = BeginChunk(0x0A00);
    m_body.U32(Ref(t[1]));
    m_body.U32(a.Has("parent") ? Ref(a.Get("parent")[0]) : 0);
    m_body.U32(a.Has("target") ? Ref(a.Get("target")[0]) : 0);
    EndChunk(at);
}

void Writer::StExtras(const std::vector<Tok>& t)
{
    Need(t, 1);
    Args a(t, 2, {{"flags", 1}, {"linked", 1}, {"ref2", 1}, {"ref3", 1}});
    size_t at = BeginChunk(0x2000);
    m_body.U32(Ref(t[1]));
    m_body.U32(a.Has("flags") ? U(a.Get("flags")[0]) : 0);
    m_body.U32(a.Has("linked") ? Ref(a.Get("linked")[0]) : 0);
    m_body.U32(a.Has("ref2") ? Ref(a.Get("ref2")[0]) : 0);
    m_body.U32(a.Has("ref3") ? Ref(a.Get("ref3")[0]) : 0);
    EndChunk(at);
}

void Writer::StMaterial(const std::vector<Tok>& t)
{
    Need(t, 1);
    Args a(t, 2, {{"texture", 1}, {"value", 1}, {"base", 2}});
    size_t at = BeginChunk(0x0200);
    m_body.U32(Ref(t[1]));
    m_body.U32(a.Has("texture") ? Ref(a.Get("texture")[0]) : 0);
    // value defaults to 1.0 and the two base numbers to zero.
    m_body.F32(a.Has("value") ? F(a.Get("value")[0]) : 1.0f);
    m_body.U16(a.Has("base") ? U(a.Get("base")[0]) : 0);
    m_body.U16(a.Has("base") ? U(a.Get("base")[1]) : 0);
    EndChunk(at);
}

void Writer::StTexture(const std::vector<Tok>& t)
{
    Need(t, 1);
    Args a(t, 2, {{"palette", 1}, {"format", 2}, {"extra", 1}, {"levels", -1}});
    size_t at = BeginChunk(0x0300);
    m_body.U32(Ref(t[1]));
    m_body.U32(a.Has("palette") ? Ref(a.Get("palette")[0]) : 0);
    if (m_version >= 146)
        m_body.U32(a.Has("extra") ? U(a.Get("extra")[0]) : 0);
    m_body.U8(a.Has("format") ? U(a.Get("format")[0]) : 0);
    m_body.U8(a.Has("format") ? U(a.Get("format")[1]) : 0);
    // Without 'levels' the texture has one level of 0 by 0.
    std::vector<Tok> levels = a.Has("levels") ? a.Get("levels") : std::vector<Tok>{{"0"}, {"0"}};
    if (levels.empty() || levels.size() % 2)
        throw Error("'levels' takes width and height pairs");
    size_t count = levels.size() / 2;
    // From version 144 a count byte and three zero bytes precede the levels; earlier files have no
    // count, so exactly one level is allowed.
    if (m_version >= 144) {
        if (count > 256)
            throw Error("at most 256 levels");
        // The level count is stored minus one in a byte, which is why 256 is the limit: 256 levels
        // store 255, and two pairs such as 64 64 32 32 store 1.
        m_body.U8(uint32_t(count - 1));
        m_body.U8(0);
        m_body.U8(0);
        m_body.U8(0);
        m_body.Align4();
    } else if (count != 1) {
        throw Error("files before version 144 hold one level");
    }
    // Each level is width and height as 16-bit values followed by a zero word.
    for (size_t i = 0; i < count; ++i) {
        m_body.U16(U(levels[2 * i]));
        m_body.U16(U(levels[2 * i + 1]));
        m_body.U32(0);
    }
    EndChunk(at);
}

void Writer::StPalette(const std::vector<Tok>& t)
{
    Need(t, 1);
    Args a(t, 2, {{"colours", -1}});
    size_t at = BeginChunk(0x0400);
    m_body.U32(Ref(t[1]));
    // An extra zero word from version 146; from 144 on, eight zero bytes, a colour count and one
    // word per colour follow.
    if (m_version >= 146)
        m_body.U32(0);
    if (m_version >= 144) {
        for (int i = 0; i < 4; ++i)
            m_body.U8(0);
        m_body.U16(0);
        m_body.U16(0);
        std::vector<Tok> c = a.Has("colours") ? a.Get("colours") : std::vector<Tok>{};
        m_body.U32(uint32_t(c.size()));
        for (const Tok& x : c)
            m_body.U32(U(x));
    } else if (a.Has("colours")) {
        throw Error("files before version 144 hold no palette colours");
    }
    EndChunk(at);
}

void Writer::StCamera(const std::vector<Tok>& t)
{
    Need(t, 1);
    size_t at = BeginChunk(0x0500);
    m_body.U32(Ref(t[1]));
    EndChunk(at);
}

void Writer::StLight(const std::vector<Tok>& t)
{
    Need(t, 1);
    Args a(t, 2, {{"type", 1}});
    size_t at = BeginChunk(0x0600);
    m_body.U32(Ref(t[1]));
    // The light type is a 16-bit value padded to a word.
    m_body.U16(U(a.Get("type")[0]));
    m_body.Align4();
    EndChunk(at);
}

void Writer::StModel(const std::vector<Tok>& t)
{
    Need(t, 1);
    Args a(t, 2, {{"value", 1}, {"flags", 1}, {"meshes", 1}, {"mode", 1}, {"value2", 1}});
    size_t at = BeginChunk(0x0800);
    m_body.U32(Ref(t[1]));
    m_body.F32(a.Has("value") ? F(a.Get("value")[0]) : 0.0f);
    m_body.U16(a.Has("flags") ? U(a.Get("flags")[0]) : 0);
    // meshes defaults to 1 and the other fields to zero; a zero byte and padding then end the
    // chunk on a word boundary.
    m_body.U16(a.Has("meshes") ? U(a.Get("meshes")[0]) : 1);
    m_body.U16(a.Has("mode") ? U(a.Get("mode")[0]) : 0);
    m_body.U16(a.Has("value2") ? U(a.Get("value2")[0]) : 0);
    m_body.U8(0);
    m_body.Align4();
    EndChunk(at);
}

void Writer::StClump(const std::vector<Tok>& t)
{
    Need(t, 1);
    Args a(t, 2, {{"children", -1}});
    std::vector<Tok> c = a.Has("children") ? a.Get("children") : std::vector<Tok>{};
    size_t at = BeginChunk(0x0900);
    m_body.U32(Ref(t[1]));
    // The child count is stored in 16 bits and padded before the child references.
    m_body.U16(uint32_t(c.size()));
    m_body.Align4();
    for (const Tok& x : c)
        m_body.U32(Ref(x));
    EndChunk(at);
}

void Writer::StBounds(const std::vector<Tok>& t)
{
    Need(t, 1);
    Args a(t, 2, {{"target", 1}, {"min", 3}, {"max", 3}});
    size_t at = BeginChunk(0x0C00);
    m_body.U32(Ref(t[1]));
    m_body.U32(a.Has("target") ? Ref(a.Get("target")[0]) : 0);
    // min and max become six floats, read with no default values.
    for (const char* key : {"min", "max"})
        for (int i = 0; i < 3; ++i)
            m_body.F32(F(a.Get(key)[i]));
    EndChunk(at);
}

void Writer::StDummy(const std::vector<Tok>& t)
{
    Need(t, 1);
    Args a(t, 2, {{"ref", 1}, {"extra", 1}});
    size_t at = BeginChunk(0x0D00);
    m_body.U32(Ref(t[1]));
    m_body.U32(a.Has("ref") ? Ref(a.Get("ref")[0]) : 0);
    m_body.U32(a.Has("extra") ? U(a.Get("extra")[0]) : 0);
    EndChunk(at);
}

// Layout: name, ref, a and b as 16-bit values, a zero 16-bit value, the triple count, five words c
// to g, then each triple as three 16-bit values padded to a word.
void Writer::StSequence(const std::vector<Tok>& t)
{
    Need(t, 1);
    Args a(t, 2, {{"ref", 1}, {"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}, {"e", 1}, {"f", 1}, {"g", 1},
                  {"triples", -1}});
    std::vector<Tok> tr = a.Has("triples") ? a.Get("triples") : std::vector<Tok>{};
    if (tr.size() % 3)
        throw Error("'triples' takes groups of three");
    auto num = [&](const char* key) { return a.Has(key) ? U(a.Get(key)[0]) : 0; };
    size_t at = BeginChunk(0x0E00);
    m_body.U32(Ref(t[1]));
    m_body.U32(a.Has("ref") ? Ref(a.Get("ref")[0]) : 0);
    m_body.U16(num("a"));
    m_body.U16(num("b"));
    m_body.U16(0);
    m_body.U16(uint32_t(tr.size() / 3));
    for (const char* key : {"c", "d", "e", "f", "g"})
        m_body.U32(num(key));
    for (size_t i = 0; i < tr.size(); i += 3) {
        for (int j = 0; j < 3; ++j)
            m_body.U16(U(tr[i + j]));
        m_body.Align4();
    }
    EndChunk(at);
}

void Writer::StValueList(const std::vector<Tok>& t)
{
    Need(t, 1);
    Args a(t, 2, {{"values", -1}});
    std::vector<Tok> v = a.Has("values") ? a.Get("values") : std::vector<Tok>{};
    // chunk1200 counts pairs but writes every value: values 1 2 3 4 give a count of 2 and four
    // words; chunk1000 counts each value.
    bool pairs = t[0].text == "chunk1200";
    if (pairs && v.size() % 2)
        throw Error("'values' of chunk1200 come in pairs");
    size_t at = BeginChunk(pairs ? 0x1200 : 0x1000);
    m_body.U32(Ref(t[1]));
    m_body.U32(uint32_t(pairs ? v.size() / 2 : v.size()));
    for (const Tok& x : v)
        m_body.U32(U(x));
    EndChunk(at);
}

void Writer::StChunk1100(const std::vector<Tok>& t)
{
    Need(t, 1);
    Args a(t, 2, {{"values", 3}});
    size_t at = BeginChunk(0x1100);
    m_body.U32(Ref(t[1]));
    for (int i = 0; i < 3; ++i)
        m_body.U32(a.Has("values") ? U(a.Get("values")[i]) : 0);
    EndChunk(at);
}

void Writer::StPoint(const std::vector<Tok>& t)
{
    // A name then three floats given by position.
    Need(t, 4);
    size_t at = BeginChunk(0x1300);
    m_body.U32(Ref(t[1]));
    for (int i = 0; i < 3; ++i)
        m_body.F32(F(t[2 + i]));
    EndChunk(at);
}

void Writer::StPlacement(const std::vector<Tok>& t)
{
    // A name then six floats given by position.
    Need(t, 7);
    size_t at = BeginChunk(0x1400);
    m_body.U32(Ref(t[1]));
    for (int i = 0; i < 6; ++i)
        m_body.F32(F(t[2 + i]));
    EndChunk(at);
}

void Writer::StSlots(const std::vector<Tok>& t)
{
    // Each slot is KIND:REF, for example 0:- or 1:GLOW.
    size_t at = BeginChunk(0x1700);
    // The slot count is a 16-bit value; each slot then takes a kind byte padded to a word and a
    // reference word.
    m_body.U16(uint32_t(t.size() - 1));
    m_body.Align4();
    for (size_t i = 1; i < t.size(); ++i) {
        size_t colon = t[i].text.find(':');
        if (colon == std::string::npos)
            throw Error("a slot is KIND:REF");
        // The kind is parsed as a number; the reference keeps the quoted flag of the whole token,
        // so a quoted slot makes '-' or '@N' a name.
        m_body.U8(U(Tok{t[i].text.substr(0, colon)}));
        m_body.Align4();
        m_body.U32(Ref(Tok{t[i].text.substr(colon + 1), t[i].quoted}));
    }
    EndChunk(at);
}

void Writer::StSlotvalues(const std::vector<Tok>& t)
{
    Need(t, 1);
    // values takes six 16-bit numbers, bytes two bytes and word one word; a zero 16-bit value sits
    // between the bytes and the word.
    Args a(t, 2, {{"values", 6}, {"bytes", 2}, {"word", 1}});
    size_t at = BeginChunk(0x1800);
    m_body.U32(Ref(t[1]));
    for (int i = 0; i < 6; ++i)
        m_body.U16(a.Has("values") ? U(a.Get("values")[i]) : 0);
    m_body.U8(a.Has("bytes") ? U(a.Get("bytes")[0]) : 0);
    m_body.U8(a.Has("bytes") ? U(a.Get("bytes")[1]) : 0);
    m_body.U16(0);
    m_body.U32(a.Has("word") ? U(a.Get("word")[0]) : 0);
    EndChunk(at);
}

void Writer::StLink(const std::vector<Tok>& t)
{
    Need(t, 1);
    Args a(t, 2, {{"ref", 1}});
    size_t at = BeginChunk(0x1900);
    m_body.U32(Ref(t[1]));
    m_body.U32(a.Has("ref") ? Ref(a.Get("ref")[0]) : 0);
    EndChunk(at);
}

void Writer::StChunk2200(const std::vector<Tok>& t)
{
    Need(t, 4);
    // The first two arguments are plain numbers, not references. The product of the two dimensions
    // is taken in 64 bits so it does not wrap; 3 by 4 writes twelve zero words.
    uint32_t k1 = U(t[3]), k2 = U(t[4]);
    size_t at = BeginChunk(0x2200);
    m_body.U32(U(t[1]));
    m_body.U32(U(t[2]));
    m_body.U32(k1);
    m_body.U32(k2);
    for (uint64_t i = 0; i < uint64_t(k1) * k2; ++i)
        m_body.U32(0);
    EndChunk(at);
}

void Writer::StRaw(const std::vector<Tok>& t)
{
    // A chunk of any type with the given words: for files that break the format on purpose.
    Need(t, 1);
    // Any chunk type given, cut to 16 bits, with each further token as a word.
    size_t at = BeginChunk(uint16_t(U(t[1])));
    for (size_t i = 2; i < t.size(); ++i)
        m_body.U32(U(t[i]));
    EndChunk(at);
}

// Reads 'group ATTR' and 'tri' lines of nine floats, three corners of x y z, up to 'endmesh', then
// writes one chunk. The per-group count is corners, not triangles: one tri gives 9 floats and a
// count of 3.
void Writer::HitMesh(const std::vector<Tok>& head)
{
    if (head.size() < 2)
        throw Error("'hitmesh' needs a name");
    Args a(head, 2, {{"target", 1}, {"total", 1}});
    struct Group {
        uint32_t attribute;
        std::vector<float> corners;
    };
    std::vector<Group> groups;
    for (;;) {
        if (AtEnd())
            throw Error("'hitmesh' without 'endmesh'");
        std::vector<Tok> t = Next();
        if (t[0].text == "endmesh")
            break;
        if (t[0].text == "group") {
            // A group without an attribute uses 0.
            groups.push_back({t.size() > 1 ? U(t[1]) : 0, {}});
        } else if (t[0].text == "tri") {
            if (groups.empty() || t.size() != 10)
                throw Error("'tri' takes nine numbers inside a 'group'");
            for (size_t i = 1; i < 10; ++i)
                groups.back().corners.push_back(F(t[i]));
        } else {
            throw Error("unknown word in 'hitmesh': '" + t[0].text + "'");
        }
    }
    uint32_t total = 0;
    for (const Group& g : groups)
        total += uint32_t(g.corners.size() / 3);
    size_t at = BeginChunk(0x0B00);
    m_body.U32(Ref(head[1]));
    m_body.U32(a.Has("target") ? Ref(a.Get("target")[0]) : 0);
    m_body.U16(uint32_t(groups.size()));
    m_body.U16(0);
    // 'total' overrides the sum of all group counts.
    m_body.U32(a.Has("total") ? U(a.Get("total")[0]) : total);
    for (const Group& g : groups) {
        m_body.U32(uint32_t(g.corners.size() / 3));
        m_body.U32(g.attribute);
        for (float f : g.corners)
            m_body.F32(f);
        // The drawing set of the same corners.
        for (float f : g.corners)
            m_body.F32(f);
    }
    EndChunk(at);
}

// Builds the file: three lead words, the 32-byte file name, the version padded to a word, the
// frame bound, header words with their count, a type 1 directory chunk of sub-file and entry
// names, then a type 2 chunk wrapping every body chunk. Call it once after Run, since it may add a
// sub-file.
std::vector<uint8_t> Writer::Finish()
{
    Bytes out;
    for (uint32_t w : m_lead)
        out.U32(w);
    out.Name(m_fileName, 32);
    out.U16(m_version);
    out.Align4();
    out.U32(m_frameBound);
    out.U32(uint32_t(m_headerWords.size()));
    for (uint32_t w : m_headerWords)
        out.U32(w);
    // With no subfile statement one sub-file with an empty name is written, so the directory holds
    // at least one.
    if (m_subFiles.empty())
        m_subFiles.push_back("");
    out.U16(0x0001);
    out.U16(0);
    // 8 bytes of counts plus 32 per name: sub-file names fill 32 bytes, entries 30 for the name
    // and 2 for sub. One sub-file and two entries give 8 + 96 = 104.
    out.U32(uint32_t(8 + 32 * (m_subFiles.size() + m_entries.size())));
    out.U32(uint32_t(m_subFiles.size()));
    out.U32(uint32_t(m_entries.size()));
    for (const std::string& s : m_subFiles)
        out.Name(s, 32);
    for (const EntryDef& e : m_entries) {
        out.Name(e.name, 30);
        out.U16(e.sub);
    }
    out.U16(0x0002);
    out.U16(0);
    out.U32(uint32_t(m_body.Size()));
    out.b.insert(out.b.end(), m_body.b.begin(), m_body.b.end());
    return out.b;
}

} // namespace qms::detail

namespace qms {

using namespace detail;

// Any error text goes to error and out is left untouched on failure. error should be empty on
// entry, since a non-empty value is taken as a split failure.
bool WriteQms(const std::string& description, std::vector<uint8_t>& out, std::string& error)
{
    std::vector<Line> lines = SplitLines(description, error);
    if (!error.empty())
        return false;
    try {
        Writer w;
        w.Run(lines);
        out = w.Finish();
        return true;
    } catch (const Error& e) {
        error = e.what();
        return false;
    }
}

} // namespace qms
